// Shared by the end-to-end driver's groups (driver.cpp and the files beside
// it): failure reporting, bounded waits, window text, real keyboard and
// mouse input, one run of Tovel.exe, and the probe DLL.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "res/form.h"
#include "tests/wine_run/wine_start.h"

namespace e2e {

// Bounds for waits, in milliseconds.
constexpr DWORD kStartTimeout = 20000;
constexpr DWORD kStepTimeout = 5000;

inline int g_failures = 0;

inline void Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::printf("FAIL: ");
  std::vprintf(format, args);
  std::printf("\n");
  std::fflush(stdout);
  va_end(args);
  ++g_failures;
}

#define CHECK(condition, ...) \
  do {                        \
    if (!(condition))         \
      Fail(__VA_ARGS__);      \
  } while (0)

struct Paths {
  std::string tovel;
  std::string viewer_dir;
  std::string work_dir;
};
inline Paths g_paths;

// Polls until done() holds or timeout ms have passed.
inline bool WaitUntil(const std::function<bool()>& done, DWORD timeout = kStepTimeout) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout) {
      return false;
    }
    Sleep(20);
  }
  return true;
}

// The window's text, at most capacity - 1 bytes of it.
inline std::string Text(HWND hwnd, size_t capacity = 1100) {
  std::vector<char> buffer(capacity, '\0');
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(hwnd, WM_GETTEXT, capacity, reinterpret_cast<LPARAM>(buffer.data()),
                      SMTO_ABORTIFHUNG, kStepTimeout, &ignored);
  return buffer.data();
}

inline void SetText(HWND hwnd, const char* text) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      kStepTimeout, &ignored);
}

// UTF-8 text (as the shared cases hold it) in the system's ANSI code page,
// as the program's fields hold it.
inline std::string Ansi(const char* utf8) {
  wchar_t wide[256] = {};
  char text[512] = {};
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 256);
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, 512, nullptr, nullptr);
  return text;
}

inline std::string ClassOf(HWND hwnd) {
  char name[64] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// Real keyboard input.
inline void Key(WORD vk, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

inline void Press(WORD vk) {
  Key(vk, false);
  Key(vk, true);
}

// Types one UTF-16 unit as a character.
inline void TypeUnit(wchar_t unit) {
  INPUT input[2] = {};
  for (int i = 0; i < 2; ++i) {
    input[i].type = INPUT_KEYBOARD;
    input[i].ki.wScan = static_cast<WORD>(unit);
    input[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
  }
  SendInput(2, input, sizeof input[0]);
}

// Types text as characters (ASCII only).
inline void Type(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    TypeUnit(static_cast<unsigned char>(*p));
  }
}

// A real left click at a screen point. Each event carries the point itself
// (absolute coordinates, in 65536ths of the screen), so that a pointer
// motion Wine reports late from X cannot move the click elsewhere.
inline void ClickAt(POINT point) {
  const LONG width = GetSystemMetrics(SM_CXSCREEN);
  const LONG height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input[3] = {};
  const DWORD flags[] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
  for (int i = 0; i < 3; ++i) {
    input[i].type = INPUT_MOUSE;
    input[i].mi.dx = (point.x * 65536 + width - 1) / width;
    input[i].mi.dy = (point.y * 65536 + height - 1) / height;
    input[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags[i];
  }
  SendInput(3, input, sizeof input[0]);
}

inline void Click(HWND hwnd) {
  RECT rect;
  GetWindowRect(hwnd, &rect);
  ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

// One run of Tovel.exe, ended when the object goes.
class Tovel {
 public:
  // Starts Tovel.exe with args after its name; the environment variables in
  // env ("NAME=value") are added to the driver's for it and its children.
  bool Start(const char* args = "", const std::vector<std::string>& env = {}) {
    job_ = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);

    for (const std::string& setting : env) {
      const size_t eq = setting.find('=');
      SetEnvironmentVariableA(setting.substr(0, eq).c_str(), setting.substr(eq + 1).c_str());
    }
    std::string command_line = "\"" + g_paths.tovel + "\"" + (*args ? " " : "") + args;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // The help viewer stand-in is found in the current directory.
    const BOOL created =
        CreateProcessA(g_paths.tovel.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                       CREATE_SUSPENDED, nullptr, g_paths.viewer_dir.c_str(), &startup, &process_);
    for (const std::string& setting : env) {
      SetEnvironmentVariableA(setting.substr(0, setting.find('=')).c_str(), nullptr);
    }
    if (!created) {
      const DWORD error = GetLastError();
      tovel::test::EndIfWineCouldNotStart(error);
      Fail("cannot start %s (error %lu)", g_paths.tovel.c_str(), error);
      return false;
    }
    AssignProcessToJobObject(job_, process_.hProcess);
    ResumeThread(process_.hThread);
    if (!WaitUntil([this] { return (dialog_ = FindDialog()) != nullptr; }, kStartTimeout)) {
      Fail("no visible dialog within %lu ms", kStartTimeout);
      return false;
    }
    WaitForInputIdle(process_.hProcess, kStepTimeout);
    SetForegroundWindow(dialog_);
    return true;
  }

  ~Tovel() {
    if (process_.hProcess != nullptr) {
      TerminateProcess(process_.hProcess, 1);
      WaitForSingleObject(process_.hProcess, kStepTimeout);
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    if (job_ != nullptr) {
      TerminateJobObject(job_, 1);
      CloseHandle(job_);
    }
  }

  HWND Dialog() const { return dialog_; }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }
  DWORD ThreadId() const { return process_.dwThreadId; }

  bool Ended(DWORD timeout = kStepTimeout) const {
    return WaitForSingleObject(process_.hProcess, timeout) == WAIT_OBJECT_0;
  }

  // The control id of the window with the keyboard focus in Tovel, or -2.
  int FocusId() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(process_.dwThreadId, &info) || info.hwndFocus == nullptr) {
      return -2;
    }
    return GetDlgCtrlID(info.hwndFocus);
  }

  bool WaitForFocus(int id) const {
    return WaitUntil([&] { return FocusId() == id; });
  }

  // A visible top-level dialog of Tovel's other than its main one, or null.
  HWND FindOtherDialog() const { return FindWindowOf(process_.dwProcessId, dialog_); }

 private:
  HWND FindDialog() const { return FindWindowOf(process_.dwProcessId, nullptr); }

  struct Search {
    DWORD process_id;
    HWND except;
    HWND found;
  };

  static BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search->process_id && hwnd != search->except && IsWindowVisible(hwnd) &&
        ClassOf(hwnd) == "#32770") {
      search->found = hwnd;
      return FALSE;
    }
    return TRUE;
  }

  static HWND FindWindowOf(DWORD process_id, HWND except) {
    Search search = {process_id, except, nullptr};
    EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HANDLE job_ = nullptr;
  PROCESS_INFORMATION process_ = {};
  HWND dialog_ = nullptr;
};

// Control ids of the form, short names for the tables below.
constexpr int kPrincipal = IDC_PRINCIPAL;
constexpr int kRate = IDC_ANNUAL_RATE;
constexpr int kPerYear = IDC_PAYMENTS_PER_YEAR;
constexpr int kCount = IDC_PAYMENT_COUNT;
constexpr int kInstallment = IDC_PAYMENT_AMOUNT;
constexpr int kCalcPayment = IDC_CALC_PAYMENT;
constexpr int kCalcPrincipal = IDC_CALC_PRINCIPAL;
constexpr int kTotal = IDC_TOTAL_REPAYMENT;

// Hooks a procedure of the probe DLL (found beside the driver) into Tovel's
// thread; null after reporting the failure.
inline HHOOK HookProbe(const Tovel& tovel, int type, const char* procedure) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string probe_path = self;
  probe_path = probe_path.substr(0, probe_path.rfind('\\') + 1) + "tovel_e2e_probe.dll";
  HMODULE probe = LoadLibraryA(probe_path.c_str());
  auto hook_proc = probe != nullptr ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(
                                          GetProcAddress(probe, procedure)))
                                    : nullptr;
  HHOOK hook =
      hook_proc != nullptr ? SetWindowsHookExA(type, hook_proc, probe, tovel.ThreadId()) : nullptr;
  if (hook == nullptr) {
    Fail("cannot hook %s of %s into Tovel (error %lu)", procedure, probe_path.c_str(),
         GetLastError());
  }
  return hook;
}

inline std::string ReadFile(const std::string& path) {
  std::string content;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      content.append(buffer, n);
    }
    std::fclose(file);
  }
  return content;
}

// Groups defined in the files beside driver.cpp.
void ManifestGroup();  // display.cpp
void LayoutGroup();    // display.cpp
void StormGroup();     // storm.cpp

}  // namespace e2e

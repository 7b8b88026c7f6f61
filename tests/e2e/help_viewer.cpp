// A stand-in for the system's help viewer, for the end-to-end tests. Wine's
// WinHelpA looks for a window of class "MS_WINHELP", starting
// "winhlp32.exe -x" when there is none, and hands the request to that window
// as WM_COPYDATA tagged 0xA1DE505, whose data starts with this header:
//   WORD size, WORD command, LONG data, LONG reserved,
//   WORD offset of the file name, WORD offset of extra data.
// Built as winhlp32.exe and found in the calculator's current directory.
//
// TOVEL_E2E_HELP_LOG names the file where each request is recorded as lines
// "command=<n>", "data=<hex>", "file=<path>". With
// TOVEL_E2E_HELP_REFUSE=1 the viewer answers that it failed. Either way it
// ends after the first request.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr ULONG_PTR kWinHelpMagic = 0xA1DE505;

struct WinHelpHeader {
  WORD size;
  WORD command;
  LONG data;
  LONG reserved;
  WORD file_offset;
  WORD data_offset;
};

bool EnvironmentFlag(const char* name) {
  char value[8] = {};
  return GetEnvironmentVariableA(name, value, sizeof value) > 0 && value[0] == '1';
}

void Record(const COPYDATASTRUCT& copy) {
  char log_path[MAX_PATH] = {};
  if (GetEnvironmentVariableA("TOVEL_E2E_HELP_LOG", log_path, MAX_PATH) == 0) {
    return;
  }
  FILE* log = std::fopen(log_path, "ab");
  if (log == nullptr) {
    return;
  }
  WinHelpHeader header = {};
  std::memcpy(&header, copy.lpData, copy.cbData < sizeof header ? copy.cbData : sizeof header);
  const char* file = "";
  if (header.file_offset != 0 && header.file_offset < copy.cbData) {
    file = static_cast<const char*>(copy.lpData) + header.file_offset;
  }
  std::fprintf(log, "command=%u\ndata=0x%lx\nfile=%s\n", header.command,
               static_cast<unsigned long>(header.data), file);
  std::fclose(log);
}

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (copy->dwData != kWinHelpMagic) {
      return FALSE;
    }
    Record(*copy);
    PostQuitMessage(0);
    return EnvironmentFlag("TOVEL_E2E_HELP_REFUSE") ? FALSE : TRUE;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = ViewerProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = "MS_WINHELP";
  if (!RegisterClassA(&window_class)) {
    return 1;
  }
  // Hidden: the caller only needs to find the window and send to it.
  if (!CreateWindowA("MS_WINHELP", "Help", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance,
                     nullptr)) {
    return 1;
  }
  MSG msg;
  // Bounded: a viewer nobody talks to goes away by itself.
  SetTimer(nullptr, 0, 20000, nullptr);
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER) {
      break;
    }
    DispatchMessageA(&msg);
  }
  return 0;
}

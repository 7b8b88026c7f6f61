#include <windows.h>

#include <thread>

#include "run_program.h"
#include "tests/wine_run/wine_start.h"

namespace tovel::test {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) {
    return {};
  }
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
  return text;
}

// One argument quoted the way CommandLineToArgvW and the C runtime read it.
std::wstring Quote(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// The environment block: ours with the given changes.
std::wstring EnvironmentBlock(const RunOptions& options) {
  std::wstring block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* e = strings; *e != L'\0'; e += wcslen(e) + 1) {
    const std::wstring entry = e;
    bool changed = false;
    for (const auto& change : options.environment) {
      const std::wstring prefix = Wide(change.first) + L"=";
      changed = changed || _wcsnicmp(entry.c_str(), prefix.c_str(), prefix.size()) == 0;
    }
    if (!changed) {
      block += entry + L'\0';
    }
  }
  FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : options.environment) {
    if (value) {
      block += Wide(name) + L"=" + Wide(*value) + L'\0';
    }
  }
  return block + L'\0';
}

// CreateProcessW; a start that Wine itself failed ends the test program
// (wine_start.h). Returns the error (0 when it started).
DWORD StartProcess(std::wstring& command_line, BOOL inherit_handles, DWORD flags, void* environment,
                   STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
  if (CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, inherit_handles, flags,
                     environment, nullptr, &startup, &process)) {
    return 0;
  }
  const DWORD error = GetLastError();
  EndIfWineCouldNotStart(error);
  return error;
}

void ReadAll(HANDLE pipe, std::string* sink, std::size_t close_after, int delay_ms) {
  Sleep(static_cast<DWORD>(delay_ms));
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    sink->append(buffer, n);
    if (close_after > 0 && sink->size() >= close_after) {
      break;
    }
  }
  CloseHandle(pipe);
}

}  // namespace

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE out_read = nullptr;
  HANDLE out_write = nullptr;
  HANDLE err_read = nullptr;
  HANDLE err_write = nullptr;
  CreatePipe(&out_read, &out_write, &inherit, 0);
  CreatePipe(&err_read, &err_write, &inherit, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);

  std::wstring command_line = Quote(Wide(program));
  for (const std::string& a : args) {
    command_line += L" " + Quote(Wide(a));
  }
  std::wstring environment = EnvironmentBlock(options);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = out_write;
  startup.hStdError = err_write;
  PROCESS_INFORMATION process{};
  const DWORD error =
      StartProcess(command_line, TRUE, CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW,
                   environment.data(), startup, process);
  CloseHandle(out_write);
  CloseHandle(err_write);
  CloseHandle(input);
  RunResult result;
  if (error != 0) {
    CloseHandle(out_read);
    CloseHandle(err_read);
    result.err = "CreateProcessW failed: " + std::to_string(error);
    return result;
  }
  std::thread out_reader(ReadAll, out_read, &result.out, options.close_output_after,
                         options.read_delay_ms);
  std::thread err_reader(ReadAll, err_read, &result.err, 0, 0);
  const DWORD waited =
      WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.timeout_seconds) * 1000);
  if (waited != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 259);
    WaitForSingleObject(process.hProcess, INFINITE);
    result.timed_out = true;
  }
  out_reader.join();
  err_reader.join();
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.exited = !result.timed_out;
  result.status = static_cast<int>(code);
  return result;
}

RunResult RunOnConsole(const std::string& program, const std::vector<std::string>& args) {
  RunResult result;
  // AllocConsole points our standard handles at the console: keep ours.
  const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE saved[3];
  for (int k = 0; k < 3; ++k) {
    saved[k] = GetStdHandle(ids[k]);
  }
  FreeConsole();
  if (!AllocConsole()) {
    result.err = "AllocConsole failed: " + std::to_string(GetLastError());
    return result;
  }
  std::wstring command_line = Quote(Wide(program));
  for (const std::string& a : args) {
    command_line += L" " + Quote(Wide(a));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const DWORD error = StartProcess(command_line, FALSE, 0, nullptr, startup, process);
  if (error == 0) {
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.exited = true;
    result.status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen, &info);
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
      std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterW(screen, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                  &read);
      row.resize(read);
      while (!row.empty() && row.back() == L' ') {
        row.pop_back();
      }
      const int size = WideCharToMultiByte(CP_UTF8, 0, row.data(), static_cast<int>(row.size()),
                                           nullptr, 0, nullptr, nullptr);
      std::string line(static_cast<std::size_t>(size), '\0');
      WideCharToMultiByte(CP_UTF8, 0, row.data(), static_cast<int>(row.size()), line.data(), size,
                          nullptr, nullptr);
      result.out += line + "\n";
    }
    CloseHandle(screen);
  } else {
    result.err = "CreateProcessW failed: " + std::to_string(error);
  }
  FreeConsole();
  for (int k = 0; k < 3; ++k) {
    SetStdHandle(ids[k], saved[k]);
  }
  return result;
}

}  // namespace tovel::test

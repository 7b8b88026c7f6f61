// Times Tovel.exe's own calculation under Wine: starts the program, and for
// each line of standard input ("payment|principal AMOUNT RATE PER-YEAR
// COUNT") types the four fields of that command into its dialog (the
// principal, or the instalment for "principal") and presses the button with
// BM_CLICK, which returns once the dialog's handler has written its results.
// Prints the milliseconds each press took, one line per input line; the
// dialog's own time, without any program start.
//
// Usage: tovel_click TOVEL.EXE < cases
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "res/resource.h"

namespace {

struct Search {
  DWORD process_id;
  HWND found;
};

BOOL CALLBACK MatchDialog(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  char name[16] = {};
  GetClassNameA(hwnd, name, sizeof name);
  if (owner == search->process_id && IsWindowVisible(hwnd) && std::strcmp(name, "#32770") == 0) {
    search->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForDialog(DWORD process_id) {
  for (int i = 0; i < 1500; ++i) {
    Search search = {process_id, nullptr};
    EnumWindows(&MatchDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      return search.found;
    }
    Sleep(20);
  }
  return nullptr;
}

void SetField(HWND dialog, int id, const char* text) {
  SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tovel_click TOVEL.EXE < cases\n");
    return 2;
  }
  char command_line[MAX_PATH + 3];
  std::snprintf(command_line, sizeof command_line, "\"%s\"", argv[1]);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(argv[1], command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "tovel_click: cannot start %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  const HWND dialog = WaitForDialog(process.dwProcessId);
  int status = 0;
  if (dialog == nullptr) {
    std::fprintf(stderr, "tovel_click: no dialog of %s\n", argv[1]);
    status = 1;
  }
  char command[16];
  char amount[64];
  char rate[64];
  char per_year[64];
  char count[64];
  while (status == 0 &&
         std::scanf("%15s %63s %63s %63s %63s", command, amount, rate, per_year, count) == 5) {
    const bool payment = std::strcmp(command, "payment") == 0;
    SetField(dialog, payment ? IDC_PRINCIPAL : IDC_PAYMENT_AMOUNT, amount);
    SetField(dialog, IDC_ANNUAL_RATE, rate);
    SetField(dialog, IDC_PAYMENTS_PER_YEAR, per_year);
    SetField(dialog, IDC_PAYMENT_COUNT, count);
    const HWND button = GetDlgItem(dialog, payment ? IDC_CALC_PAYMENT : IDC_CALC_PRINCIPAL);
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&start);
    SendMessageA(button, BM_CLICK, 0, 0);
    QueryPerformanceCounter(&end);
    std::printf("%.3f\n", Seconds(start, end) * 1e3);
    std::fflush(stdout);
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 5000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

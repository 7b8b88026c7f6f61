// A look from inside Tovel.exe for the end-to-end tests: a DLL the driver
// hooks into the program's thread (WH_GETMESSAGE), because some answers are
// given only to the window's own process (Wine answers WM_GETICON from
// another process with 0).
//
// When the dialog retrieves the registered message "tovel.e2e.probe", the
// hook writes to the file named by TOVEL_E2E_PROBE_LOG (inherited from the
// driver) the lines
//   big=<handle> small=<handle> drag=<handle> resource=<handle>
//   bigsize=<width>x<height> errormode=<hex>
// where resource is LoadIcon(module, IDR_MAINFRAME), the shared application
// icon.
//
// As a WH_CALLWNDPROC hook, it appends a line "settext <id> <text>" to the
// file named by TOVEL_E2E_TRACE_LOG for every WM_SETTEXT that reaches one
// of the result fields (1000, 1004, 1007): the trace of a calculation; and a
// line "cancelmode" for every WM_CANCELMODE and "iconerase" for every
// WM_ICONERASEBKGND that reaches a top-level window.
//
// When the dialog retrieves "tovel.e2e.repaint", the hook minimises the
// window first if wParam is 1, repaints it at once (and sends it WM_PAINT)
// and appends
// "repainted iconic=<0|1>" to that file.
#include <windows.h>

#include <cstdio>

#include "res/form.h"

namespace {

UINT ProbeMessage() {
  static const UINT message = RegisterWindowMessageA("tovel.e2e.probe");
  return message;
}

void Report(HWND dialog) {
  char path[MAX_PATH] = {};
  if (GetEnvironmentVariableA("TOVEL_E2E_PROBE_LOG", path, MAX_PATH) == 0) {
    return;
  }
  const auto big = SendMessageA(dialog, WM_GETICON, ICON_BIG, 0);
  const auto small = SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0);
  const auto drag = SendMessageA(dialog, WM_QUERYDRAGICON, 0, 0);
  HICON resource = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
  int width = 0;
  int height = 0;
  ICONINFO info = {};
  if (GetIconInfo(reinterpret_cast<HICON>(big), &info)) {
    BITMAP bitmap = {};
    GetObjectA(info.hbmMask, sizeof bitmap, &bitmap);
    width = bitmap.bmWidth;
    height = info.hbmColor != nullptr ? bitmap.bmHeight : bitmap.bmHeight / 2;
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
  }
  const UINT error_mode = SetErrorMode(0);
  SetErrorMode(error_mode);
  if (FILE* log = std::fopen(path, "wb")) {
    std::fprintf(log, "big=%p small=%p drag=%p resource=%p\nbigsize=%dx%d errormode=0x%x\n",
                 reinterpret_cast<void*>(big), reinterpret_cast<void*>(small),
                 reinterpret_cast<void*>(drag), static_cast<void*>(resource), width, height,
                 error_mode);
    std::fclose(log);
  }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    TraceHook(int code, WPARAM wparam, LPARAM lparam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
  char path[MAX_PATH] = {};
  if (code != HC_ACTION || GetEnvironmentVariableA("TOVEL_E2E_TRACE_LOG", path, MAX_PATH) == 0) {
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }
  const bool top_level = GetParent(call->hwnd) == nullptr;
  if (top_level && (call->message == WM_CANCELMODE || call->message == WM_ICONERASEBKGND)) {
    if (FILE* log = std::fopen(path, "ab")) {
      std::fprintf(log, call->message == WM_CANCELMODE ? "cancelmode\n" : "iconerase\n");
      std::fclose(log);
    }
  }
  if (call->message == WM_SETTEXT) {
    const int id = GetDlgCtrlID(call->hwnd);
    if (id == IDC_PRINCIPAL || id == IDC_PAYMENT_AMOUNT || id == IDC_TOTAL_REPAYMENT) {
      if (FILE* log = std::fopen(path, "ab")) {
        std::fprintf(log, "settext %d %s\n", id, reinterpret_cast<const char*>(call->lParam));
        std::fclose(log);
      }
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ProbeHook(int code, WPARAM wparam, LPARAM lparam) {
  const auto* msg = reinterpret_cast<const MSG*>(lparam);
  if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == ProbeMessage()) {
    Report(msg->hwnd);
  }
  static const UINT repaint = RegisterWindowMessageA("tovel.e2e.repaint");
  if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == repaint) {
    if (msg->wParam == 1) {
      ShowWindow(msg->hwnd, SW_MINIMIZE);
    }
    // Wine gives a minimised window no client area and so never paints it;
    // the window procedure is handed a WM_PAINT directly instead.
    RedrawWindow(msg->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    SendMessageA(msg->hwnd, WM_PAINT, 0, 0);
    char path[MAX_PATH] = {};
    if (GetEnvironmentVariableA("TOVEL_E2E_TRACE_LOG", path, MAX_PATH) > 0) {
      if (FILE* log = std::fopen(path, "ab")) {
        std::fprintf(log, "repainted iconic=%d\n", IsIconic(msg->hwnd) ? 1 : 0);
        std::fclose(log);
      }
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

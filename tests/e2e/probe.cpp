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
// WM_ICONERASEBKGND that reaches a top-level window. A WM_SETTEXT from
// another process is skipped: Wine hands the hook the sender's pointer,
// which is no memory of the program's (reading it crashed the hook, and the
// log it had open stayed open until the program ended).
//
// When the dialog retrieves "tovel.e2e.repaint", the hook minimises the
// window first if wparam is 1, repaints it at once (and sends it WM_PAINT)
// and appends
// "repainted iconic=<0|1>" to that file.
//
// "tovel.e2e.manifest" writes to the probe log what the application manifest
// made of the process, one "name=value" line each:
//   dpiAware=<text> dpiAwareness=<text> (the two display scaling settings)
//   button=<file>, edit=<file> (the module whose window procedure runs the
//     exit button and the principal field)
//   supportedOS=<GUID>,... runlevel=<ACTCTX_REQUESTED_RUN_LEVEL>
//   uiaccess=<0|1> (from the process's default activation context)
//   acp=<GetACP()>
//
// As a WH_GETMESSAGE hook it also signals the event "tovel.e2e.input" each
// time the program takes the key-up of F24 from its queue: the driver sends
// that key after other input as a marker, and when the program asks for it,
// everything queued before it, and everything that posted, has been handled.
//
// "tovel.e2e.layout" writes the dialog's layout in pixels:
//   dpi=<dialog> system=<system> font=<lfHeight of the dialog's font>
//   window=<w>x<h> client=<w>x<h> template=<w>x<h>
// (template: the template's 291 x 145 dialog units in the dialog's own
// units), then for every static and button, in creation order,
//   control <id> <class> client=<w>x<h> text=<w>x<h>
// with the extent of its text in its own font.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "res/form.h"

namespace {

UINT ProbeMessage() {
  static const UINT message = RegisterWindowMessageA("tovel.e2e.probe");
  return message;
}

void ReportIcons(HWND dialog, FILE* log) {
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
  std::fprintf(log, "big=%p small=%p drag=%p resource=%p\nbigsize=%dx%d errormode=0x%x\n",
               reinterpret_cast<void*>(big), reinterpret_cast<void*>(small),
               reinterpret_cast<void*>(drag), static_cast<void*>(resource), width, height,
               error_mode);
}

// The file name (without folder) of the module holding hwnd's window
// procedure.
std::string ProcedureModule(HWND hwnd) {
  const LONG_PTR procedure = IsWindowUnicode(hwnd) ? GetWindowLongPtrW(hwnd, GWLP_WNDPROC)
                                                   : GetWindowLongPtrA(hwnd, GWLP_WNDPROC);
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<const char*>(procedure), &module)) {
    return "unknown";
  }
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, MAX_PATH);
  const std::string name = path;
  return name.substr(name.find_last_of('\\') + 1);
}

// Each of the settings below is read from the process's default activation
// context, the one the program's manifest made (a null handle).

// A windowsSettings value of the manifest, as UTF-8.
std::string WindowsSetting(const wchar_t* schema, const wchar_t* name) {
  wchar_t value[128] = {};
  SIZE_T written = 0;
  if (!QueryActCtxSettingsW(0, nullptr, schema, name, value, std::size(value) - 1, &written)) {
    return "";
  }
  char utf8[256] = {};
  WideCharToMultiByte(CP_UTF8, 0, value, -1, utf8, sizeof utf8 - 1, nullptr, nullptr);
  return utf8;
}

// The supportedOS GUIDs, comma-separated. The entries are GUID, type and, in the newer
// layout, the highest version tested, 8-byte aligned after a count.
std::string SupportedOs() {
  unsigned char buffer[512] = {};
  SIZE_T size = 0;
  if (!QueryActCtxW(0, nullptr, nullptr, CompatibilityInformationInActivationContext, buffer,
                    sizeof buffer, &size)) {
    return "";
  }
  DWORD count = 0;
  std::memcpy(&count, buffer, sizeof count);
  const size_t old_entry = sizeof(GUID) + sizeof(DWORD);
  const bool old_layout = count != 0 && size == sizeof(DWORD) + count * old_entry;
  const size_t header = old_layout ? sizeof(DWORD) : 8;
  const size_t entry = old_layout ? old_entry : 32;
  std::string list;
  for (DWORD i = 0; i < count && header + (i + 1) * entry <= size; ++i) {
    GUID id;
    std::memcpy(&id, buffer + header + i * entry, sizeof id);
    char text[40];
    std::snprintf(text, sizeof text, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                  id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    list += (i == 0 ? "" : ",") + std::string(text);
  }
  return list;
}

void ReportManifest(HWND dialog, FILE* log) {
  std::fprintf(
      log, "dpiAware=%s\ndpiAwareness=%s\n",
      WindowsSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware").c_str(),
      WindowsSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness")
          .c_str());
  std::fprintf(log, "button=%s\nedit=%s\n", ProcedureModule(GetDlgItem(dialog, IDOK)).c_str(),
               ProcedureModule(GetDlgItem(dialog, IDC_PRINCIPAL)).c_str());
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION run_level = {};
  if (!QueryActCtxW(0, nullptr, nullptr, RunlevelInformationInActivationContext, &run_level,
                    sizeof run_level, nullptr)) {
    run_level.RunLevel = ACTCTX_RUN_LEVEL_UNSPECIFIED;
  }
  std::fprintf(log, "supportedOS=%s\nrunlevel=%d uiaccess=%lu\nacp=%u\n", SupportedOs().c_str(),
               static_cast<int>(run_level.RunLevel), run_level.UiAccess, GetACP());
}

void ReportLayout(HWND dialog, FILE* log) {
  LOGFONTW font = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
  RECT window;
  RECT client;
  RECT units = {0, 0, 291, 145};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  MapDialogRect(dialog, &units);
  std::fprintf(log, "dpi=%u system=%u font=%ld\nwindow=%ldx%ld client=%ldx%ld template=%ldx%ld\n",
               GetDpiForWindow(dialog), GetDpiForSystem(), font.lfHeight,
               window.right - window.left, window.bottom - window.top, client.right, client.bottom,
               units.right, units.bottom);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char class_name[32] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    if (lstrcmpiA(class_name, "Static") != 0 && lstrcmpiA(class_name, "Button") != 0) {
      continue;
    }
    wchar_t text[64] = {};
    const int length = GetWindowTextW(child, text, 64);
    HDC dc = GetDC(child);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text, length, &extent);
    SelectObject(dc, old);
    ReleaseDC(child, dc);
    GetClientRect(child, &client);
    std::fprintf(log, "control %d %s client=%ldx%ld text=%ldx%ld\n", GetDlgCtrlID(child),
                 class_name, client.right, client.bottom, extent.cx, extent.cy);
  }
}

// The zero-terminated text at address, or kNotHere when the address is not
// in readable memory of this process or its text runs past that memory.
constexpr char kNotHere[] = "\x01not here";
std::string TextAt(LPARAM address) {
  const char* text = reinterpret_cast<const char*>(address);
  MEMORY_BASIC_INFORMATION memory = {};
  if (VirtualQuery(text, &memory, sizeof memory) == 0 || memory.State != MEM_COMMIT ||
      (memory.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0) {
    return kNotHere;
  }
  const size_t room =
      static_cast<size_t>(static_cast<const char*>(memory.BaseAddress) + memory.RegionSize - text);
  const size_t length = strnlen(text, room);
  return length < room ? std::string(text, length) : kNotHere;
}

// Writes one of the reports to the probe log.
void WriteReport(HWND dialog, void (*report)(HWND, FILE*)) {
  char path[MAX_PATH] = {};
  if (GetEnvironmentVariableA("TOVEL_E2E_PROBE_LOG", path, MAX_PATH) == 0) {
    return;
  }
  // Written aside and then renamed, so that the driver, which waits for the
  // file to appear, never reads half a report.
  const std::string part = std::string(path) + ".part";
  if (FILE* log = std::fopen(part.c_str(), "wb")) {
    report(dialog, log);
    std::fclose(log);
    MoveFileExA(part.c_str(), path, MOVEFILE_REPLACE_EXISTING);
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
    const bool result =
        id == IDC_PRINCIPAL || id == IDC_PAYMENT_AMOUNT || id == IDC_TOTAL_REPAYMENT;
    const std::string text = result ? TextAt(call->lParam) : kNotHere;
    if (text != kNotHere) {
      if (FILE* log = std::fopen(path, "ab")) {
        std::fprintf(log, "settext %d %s\n", id, text.c_str());
        std::fclose(log);
      }
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ProbeHook(int code, WPARAM wparam, LPARAM lparam) {
  const auto* msg = reinterpret_cast<const MSG*>(lparam);
  if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == WM_KEYUP &&
      msg->wParam == VK_F24) {
    if (HANDLE marker = OpenEventA(EVENT_MODIFY_STATE, FALSE, "tovel.e2e.input")) {
      SetEvent(marker);
      CloseHandle(marker);
    }
  }
  if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == ProbeMessage()) {
    WriteReport(msg->hwnd, ReportIcons);
  }
  static const UINT manifest = RegisterWindowMessageA("tovel.e2e.manifest");
  static const UINT layout = RegisterWindowMessageA("tovel.e2e.layout");
  if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == manifest) {
    WriteReport(msg->hwnd, ReportManifest);
  }
  if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == layout) {
    WriteReport(msg->hwnd, ReportLayout);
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

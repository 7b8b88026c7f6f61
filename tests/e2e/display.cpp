// End-to-end groups about Tovel.exe on a current Windows desktop: what its
// application manifest does to the running program, and the dialog's layout
// at the display scaling of the Wine prefix (its LogPixels).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver_support.h"

namespace e2e {

namespace {

// Starts Tovel with the probe hooked in, has it write the report that the
// registered message names, and returns the report (empty after a failure).
std::string ReportFromInside(const char* message) {
  const std::string log = g_paths.work_dir + "\\" + message + ".log";
  DeleteFileA(log.c_str());
  Tovel tovel;
  if (!tovel.Start("", {"TOVEL_E2E_PROBE_LOG=" + log})) {
    return "";
  }
  HHOOK hook = HookProbe(tovel, WH_GETMESSAGE, "ProbeHook");
  if (hook == nullptr) {
    return "";
  }
  PostMessageA(tovel.Dialog(), RegisterWindowMessageA(message), 0, 0);
  const bool written = WaitUntil([&] { return !ReadFile(log).empty(); });
  UnhookWindowsHookEx(hook);
  CHECK(written, "no %s report from inside the program", message);
  return ReadFile(log);
}

// The value after "name=" in a report, up to the end of its line.
std::string Field(const std::string& report, const std::string& name) {
  const size_t at = report.find(name + "=");
  if (at == std::string::npos) {
    return "";
  }
  const size_t start = at + name.size() + 1;
  return report.substr(start, report.find_first_of(" \n", start) - start);
}

}  // namespace

// The manifest is in Tovel.exe as the loader looks for it, byte for byte the
// one in res/, and the running program shows each of its settings: the
// dialog's controls are the common controls 6 ones; the display scaling
// settings, the supported systems and the run level (as invoker, no UI
// access) are in its activation context; and its ANSI code page is the
// system's (no activeCodePage).
void ManifestGroup() {
  HMODULE file = LoadLibraryExA(g_paths.tovel.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  HRSRC found = file != nullptr
                    ? FindResourceExA(file, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID,
                                      MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))
                    : nullptr;
  CHECK(found != nullptr, "no language-neutral manifest (type 24, id 1) in %s",
        g_paths.tovel.c_str());
  if (found != nullptr) {
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(file, found)));
    const std::string embedded(bytes, SizeofResource(file, found));
    CHECK(embedded == ReadFile(TOVEL_MANIFEST_PATH),
          "the embedded manifest (%zu bytes) differs from %s", embedded.size(),
          TOVEL_MANIFEST_PATH);
  }
  if (file != nullptr) {
    FreeLibrary(file);
  }

  const std::string report = ReportFromInside("tovel.e2e.manifest");
  if (report.empty()) {
    return;
  }
  std::printf("%s", report.c_str());
  // Wine makes every program per-monitor aware and scales none, so the
  // settings are checked as the loader read them.
  CHECK(report.find("dpiAware=true\ndpiAwareness=PerMonitorV2, System\n") != std::string::npos,
        "the loader did not take the display scaling settings:\n%s", report.c_str());
  for (const char* control : {"button", "edit"}) {
    CHECK(_stricmp(Field(report, control).c_str(), "comctl32.dll") == 0,
          "the %s is not one of the common controls 6:\n%s", control, report.c_str());
  }
  // Windows 7, 8, 8.1, 10/11.
  CHECK(Field(report, "supportedOS") ==
            "{35138b9a-5d96-4fbd-8e2d-a2440225f93a},{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38},"
            "{1f676c76-80e1-4239-95bb-83d0f6d0da78},{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
        "the loader did not take the four supported systems:\n%s", report.c_str());
  CHECK(Field(report, "runlevel") == std::to_string(ACTCTX_RUN_LEVEL_AS_INVOKER) &&
            Field(report, "uiaccess") == "0",
        "the requested run level is not asInvoker without UI access:\n%s", report.c_str());
  CHECK(Field(report, "acp") == std::to_string(GetACP()),
        "the program's ANSI code page is not the system's %u:\n%s", GetACP(), report.c_str());
}

// At the prefix's display scaling: the dialog is laid out in the units of
// its template's font at that DPI, and every label's and button's text fits
// inside the control. Prints the sizes.
void LayoutGroup() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  const std::string report = ReportFromInside("tovel.e2e.layout");
  if (report.empty()) {
    return;
  }
  std::printf("at %d DPI:\n%s", dpi, report.c_str());
  CHECK(
      Field(report, "dpi") == std::to_string(dpi) && Field(report, "system") == std::to_string(dpi),
      "the dialog is not at the display's %d DPI", dpi);
  // 9 points at the display's DPI.
  CHECK(Field(report, "font") == std::to_string(-MulDiv(9, dpi, 72)),
        "the dialog's font is not 9 points at %d DPI", dpi);
  CHECK(Field(report, "client") == Field(report, "template"),
        "the client area is not the template's size in its font's dialog units");

  int controls = 0;
  for (size_t at = report.find("control "); at != std::string::npos;
       at = report.find("control ", at + 1)) {
    int id = 0;
    char class_name[32] = {};
    long width = 0, height = 0, text_width = 0, text_height = 0;
    if (std::sscanf(report.c_str() + at, "control %d %31s client=%ldx%ld text=%ldx%ld", &id,
                    class_name, &width, &height, &text_width, &text_height) != 6) {
      Fail("unreadable line in the layout report: %s", report.c_str() + at);
      break;
    }
    ++controls;
    // A push button draws a frame of two pixels and keeps one more inside.
    const long margin = std::strcmp(class_name, "Button") == 0 ? 3 : 0;
    CHECK(text_width + 2 * margin <= width && text_height + 2 * margin <= height,
          "control %d (%s, %ldx%ld) clips its text of %ldx%ld", id, class_name, width, height,
          text_width, text_height);
  }
  CHECK(controls == 9, "%d labels and buttons, expected 9", controls);
}

}  // namespace e2e

// End-to-end driver for Tovel.exe under Wine: starts the real program, finds
// its window and works it from outside with window messages and real
// keyboard and mouse input (SendInput), as a person would.
//
// Usage: tovel_e2e <group> <Tovel.exe> <help viewer directory> <work directory>
// Each group is one CTest test and prints one line per failed check; the
// exit code is 0 when every check passed. Every wait is bounded, and the
// programs started here are ended before the driver returns, also on
// failure (they run in a job object that is killed when the driver goes).
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "calculator_cases.h"
#include "driver_support.h"
#include "res/form.h"

namespace {

using namespace e2e;
namespace cases = tovel::cases;

// Puts each field's text (in the ANSI code page) into the running program.
void SetFields(const Tovel& tovel, const cases::Fields& fields) {
  for (const cases::FieldId& field : cases::kFieldIds) {
    SetText(tovel.Item(field.id), Ansi(fields.*field.text).c_str());
  }
}

// The window as it first appears: caption, centred on the work area, focus
// in the principal field, every field empty. Arguments on the command line
// change none of it, nor a calculation.
void StartupGroup() {
  const char* command_lines[] = {"", "/x extra.txt --help 12"};
  RECT first_rect = {};
  for (const char* args : command_lines) {
    Tovel tovel;
    if (!tovel.Start(args)) {
      continue;
    }
    HWND dialog = tovel.Dialog();
    CHECK(Text(dialog) == "Tovel", "[%s] caption '%s'", args, Text(dialog).c_str());

    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT rect;
    GetWindowRect(dialog, &rect);
    const LONG dx = (rect.left - work.left) - (work.right - rect.right);
    const LONG dy = (rect.top - work.top) - (work.bottom - rect.bottom);
    CHECK(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1,
          "[%s] window %ld,%ld-%ld,%ld not centred on work area %ld,%ld-%ld,%ld", args, rect.left,
          rect.top, rect.right, rect.bottom, work.left, work.top, work.right, work.bottom);
    if (*args == '\0') {
      first_rect = rect;
    } else {
      CHECK(EqualRect(&rect, &first_rect), "[%s] placed differently from a start without arguments",
            args);
    }
    CHECK(tovel.WaitForFocus(kPrincipal), "[%s] focus in %d, not the principal field", args,
          tovel.FocusId());
    for (const cases::FieldId& field : cases::kFieldIds) {
      CHECK(Text(tovel.Item(field.id)).empty(), "[%s] field %d starts with '%s'", args, field.id,
            Text(tovel.Item(field.id)).c_str());
    }
    const cases::CommandCase& c = cases::Case("payment_two_monthly_repayments");
    SetFields(tovel, c.before);
    SendMessageA(tovel.Item(kCalcPayment), BM_CLICK, 0, 0);
    CHECK(Text(tovel.Item(kInstallment)) == c.first.want.installment, "[%s] instalment '%s'", args,
          Text(tovel.Item(kInstallment)).c_str());
  }
}

// Typing and clicking each button.
void CalculateGroup() {
  Tovel tovel;
  if (!tovel.Start()) {
    return;
  }
  auto field = [&](int id) { return Text(tovel.Item(id)); };

  // As a person: type into each field, Tab between them, click the button.
  const cases::CommandCase& typed = cases::Case("principal_reads_displayed_instalment");
  tovel.WaitForFocus(kPrincipal);
  for (const char* text :
       {typed.before.principal, typed.before.rate, typed.before.per_year, typed.before.count}) {
    Type(text);
    Press(VK_TAB);
  }
  CHECK(WaitUntil(
            [&] { return field(kCount) == typed.before.count && tovel.FocusId() == kInstallment; }),
        "typed fields read '%s' '%s' '%s' '%s', focus %d", field(kPrincipal).c_str(),
        field(kRate).c_str(), field(kPerYear).c_str(), field(kCount).c_str(), tovel.FocusId());
  // The principal is computed back from the instalment as displayed.
  for (const cases::Step& step : {typed.first, typed.then}) {
    const bool payment = step.command == cases::Command::kPayment;
    Click(tovel.Item(payment ? kCalcPayment : kCalcPrincipal));
    CHECK(WaitUntil([&] { return field(kTotal) == step.want.total; }), "clicked %s: '%s' '%s'",
          payment ? "payment" : "principal", field(payment ? kInstallment : kPrincipal).c_str(),
          field(kTotal).c_str());
    CHECK(field(kPrincipal) == step.want.principal && field(kInstallment) == step.want.installment,
          "clicked %s: principal '%s' instalment '%s'", payment ? "payment" : "principal",
          field(kPrincipal).c_str(), field(kInstallment).c_str());
  }

  // The shared command cases, the texts put in and the buttons pressed
  // through window messages.
  for (const cases::CommandCase& c : cases::kCommandCases) {
    SetFields(tovel, c.before);
    for (const cases::Step& step : {c.first, c.then}) {
      if (step.command == cases::Command::kNone) {
        continue;
      }
      const int button = step.command == cases::Command::kPayment ? kCalcPayment : kCalcPrincipal;
      SendMessageA(tovel.Item(button), BM_CLICK, 0, 0);
      for (const cases::FieldId& id : cases::kFieldIds) {
        const std::string got = field(id.id);
        CHECK(got == Ansi(step.want.*id.text), "[%s] field %d holds '%s', not '%s'", c.name, id.id,
              got.c_str(), step.want.*id.text);
      }
    }
  }
}

// Tab walks the controls in template order and wraps; the read-only total
// field takes the focus but not typing; Enter on a focused calculation
// button presses it.
void KeyboardGroup() {
  Tovel tovel;
  if (!tovel.Start()) {
    return;
  }
  CHECK(tovel.WaitForFocus(kPrincipal), "focus starts in %d", tovel.FocusId());
  const std::size_t stops = std::size(cases::kTabOrder);
  for (std::size_t i = 1; i <= stops; ++i) {
    const int id = cases::kTabOrder[i % stops];
    Press(VK_TAB);
    if (!tovel.WaitForFocus(id)) {
      Fail("Tab: expected focus in %d, got %d", id, tovel.FocusId());
      break;
    }
  }

  // Shift+Tab back into the total field, then type into it.
  Key(VK_SHIFT, false);
  for (int i = 0; i < 4; ++i) {
    Press(VK_TAB);
  }
  Key(VK_SHIFT, true);
  CHECK(tovel.WaitForFocus(kTotal), "Shift+Tab: focus %d, not the total field", tovel.FocusId());
  SetText(tovel.Item(kTotal), "7.00");
  Type("123");
  Press(VK_BACK);
  Sleep(300);
  CHECK(Text(tovel.Item(kTotal)) == "7.00", "the total field was edited: '%s'",
        Text(tovel.Item(kTotal)).c_str());
  CHECK((GetWindowLongA(tovel.Item(kTotal), GWL_STYLE) & ES_READONLY) != 0,
        "the total field is not read-only");

  // Enter on a focused button presses it and does not end the dialog.
  const cases::CommandCase& c = cases::Case("payment_two_monthly_repayments");
  SetFields(tovel, c.before);
  Press(VK_TAB);  // 1005
  CHECK(tovel.WaitForFocus(kCalcPayment), "focus %d, not the payment button", tovel.FocusId());
  Press(VK_RETURN);
  CHECK(WaitUntil([&] { return Text(tovel.Item(kInstallment)) == c.first.want.installment; }),
        "Enter on the payment button: instalment '%s'", Text(tovel.Item(kInstallment)).c_str());
  SetText(tovel.Item(kPrincipal), "");
  Press(VK_TAB);  // 1006
  CHECK(tovel.WaitForFocus(kCalcPrincipal), "focus %d, not the principal button", tovel.FocusId());
  Press(VK_RETURN);
  CHECK(WaitUntil([&] { return Text(tovel.Item(kPrincipal)) == "100.00"; }),
        "Enter on the principal button: principal '%s'", Text(tovel.Item(kPrincipal)).c_str());
  CHECK(!tovel.Ended(200), "Enter on a calculation button ended the program");
}

// While it exists, Tovel.exe started anew gets its window frame drawn by Wine
// rather than left to a window manager (Wine's per-program "Managed" = "N").
class WineDrawsFrame {
 public:
  explicit WineDrawsFrame(bool on) {
    if (on && RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_,
                              nullptr) == ERROR_SUCCESS) {
      RegSetValueExA(key_, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    }
  }
  ~WineDrawsFrame() {
    if (key_ != nullptr) {
      RegDeleteValueA(key_, "Managed");
      RegCloseKey(key_);
    }
  }
  WineDrawsFrame(const WineDrawsFrame&) = delete;
  WineDrawsFrame& operator=(const WineDrawsFrame&) = delete;

 private:
  static constexpr char kKey[] = "Software\\Wine\\AppDefaults\\Tovel.exe\\X11 Driver";
  HKEY key_ = nullptr;
};

// Each way of ending the dialog ends the process at once.
void EndingGroup() {
  struct Way {
    const char* name;
    std::function<void(Tovel&)> act;
    bool needs_frame = false;
  };
  const Way ways[] = {
      {"enter_in_total",
       [](Tovel& t) {
         SendMessageA(t.Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(t.Item(kTotal)), TRUE);
         t.WaitForFocus(kTotal);
         Press(VK_RETURN);
       }},
      {"click_exit", [](Tovel& t) { Click(t.Item(tovel::form::kIdOk)); }},
      {"escape", [](Tovel&) { Press(VK_ESCAPE); }},
      {"alt_f4",
       [](Tovel&) {
         Key(VK_MENU, false);
         Press(VK_F4);
         Key(VK_MENU, true);
       }},
      {"close_box",
       [](Tovel& t) {
         // A click on the caption's close box, wherever the frame puts it.
         RECT rect;
         GetWindowRect(t.Dialog(), &rect);
         const int y =
             rect.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
         for (int x = rect.right - 1; x > (rect.left + rect.right) / 2; --x) {
           DWORD_PTR hit = 0;
           SendMessageTimeoutA(t.Dialog(), WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG,
                               kStepTimeout, &hit);
           if (hit == HTCLOSE) {
             ClickAt({x, y});
             return;
           }
         }
         Fail("[close_box] no close box on the caption");
       },
       true},
  };
  for (const Way& way : ways) {
    // Without a window manager on the X display, the caption and its close
    // box exist only when Wine draws the frame itself.
    const WineDrawsFrame frame(way.needs_frame);
    Tovel tovel;
    if (!tovel.Start()) {
      continue;
    }
    tovel.WaitForFocus(kPrincipal);
    way.act(tovel);
    CHECK(tovel.Ended(), "[%s] the process did not end", way.name);
  }
}

// F1 asks the help engine for the help file named after the executable, at
// the dialog's help context, from any control; no message when it works.
void HelpGroup() {
  const std::string log = g_paths.work_dir + "\\help.log";
  const std::string trace = g_paths.work_dir + "\\help-trace.log";
  DeleteFileA(log.c_str());
  DeleteFileA(trace.c_str());
  Tovel tovel;
  if (!tovel.Start("", {"TOVEL_E2E_HELP_LOG=" + log, "TOVEL_E2E_TRACE_LOG=" + trace})) {
    return;
  }
  HHOOK hook = HookProbe(tovel, WH_CALLWNDPROC, "TraceHook");
  tovel.WaitForFocus(kPrincipal);
  Press(VK_F1);
  CHECK(WaitUntil([&] { return ReadFile(log).find("file=") != std::string::npos; }),
        "no help request reached the viewer");
  std::string help_file = g_paths.tovel.substr(0, g_paths.tovel.rfind('.')) + ".HLP";
  std::string expected = "command=1\ndata=0x20066\nfile=" + help_file + "\n";
  std::string got = ReadFile(log);
  CHECK(got.rfind(expected, 0) == 0, "help request:\n%s\nexpected:\n%s", got.c_str(),
        expected.c_str());
  // Any mode of the dialog is cancelled before the help engine is called.
  CHECK(ReadFile(trace) == "cancelmode\n", "the dialog saw '%s', not one WM_CANCELMODE",
        ReadFile(trace).c_str());
  if (hook != nullptr) {
    UnhookWindowsHookEx(hook);
  }
  Sleep(500);
  CHECK(tovel.FindOtherDialog() == nullptr, "a message box appeared although help started");

  // From a button as well.
  DeleteFileA(log.c_str());
  SendMessageA(tovel.Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tovel.Item(kCalcPrincipal)),
               TRUE);
  CHECK(tovel.WaitForFocus(kCalcPrincipal), "focus %d, not the principal button", tovel.FocusId());
  Press(VK_F1);
  CHECK(WaitUntil([&] { return ReadFile(log).find("file=") != std::string::npos; }),
        "no help request from a button");
  got = ReadFile(log);
  CHECK(got.rfind(expected, 0) == 0, "help request from a button:\n%s", got.c_str());
  CHECK(!tovel.Ended(100), "the program ended after help");
}

// How many pixels of the icon-sized square at the top left of window, as on
// the screen, differ from the system's exclamation icon drawn on the colour
// of that square's first pixel.
int PixelsDifferingFromExclamationIcon(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  const int cx = GetSystemMetrics(SM_CXICON);
  const int cy = GetSystemMetrics(SM_CYICON);
  HDC screen = GetDC(nullptr);
  HDC shown = CreateCompatibleDC(screen);
  HDC drawn = CreateCompatibleDC(screen);
  HBITMAP shown_bits = CreateCompatibleBitmap(screen, cx, cy);
  HBITMAP drawn_bits = CreateCompatibleBitmap(screen, cx, cy);
  SelectObject(shown, shown_bits);
  SelectObject(drawn, drawn_bits);
  BitBlt(shown, 0, 0, cx, cy, screen, rect.left, rect.top, SRCCOPY);
  HBRUSH brush = CreateSolidBrush(GetPixel(shown, 0, 0));
  RECT all = {0, 0, cx, cy};
  FillRect(drawn, &all, brush);
  DrawIcon(drawn, 0, 0, LoadIconA(nullptr, MAKEINTRESOURCEA(32515)));  // IDI_EXCLAMATION
  int differing = 0;
  for (int y = 0; y < cy; ++y) {
    for (int x = 0; x < cx; ++x) {
      differing += GetPixel(shown, x, y) != GetPixel(drawn, x, y);
    }
  }
  DeleteObject(brush);
  DeleteDC(shown);
  DeleteDC(drawn);
  DeleteObject(shown_bits);
  DeleteObject(drawn_bits);
  ReleaseDC(nullptr, screen);
  return differing;
}

// When the help engine reports failure, a message box says so.
void HelpFailureGroup() {
  const std::string log = g_paths.work_dir + "\\help-refused.log";
  DeleteFileA(log.c_str());
  Tovel tovel;
  if (!tovel.Start("", {"TOVEL_E2E_HELP_LOG=" + log, "TOVEL_E2E_HELP_REFUSE=1"})) {
    return;
  }
  tovel.WaitForFocus(kPrincipal);
  Press(VK_F1);
  HWND box = nullptr;
  CHECK(WaitUntil([&] { return (box = tovel.FindOtherDialog()) != nullptr; }),
        "no message box after the help engine failed");
  CHECK(ReadFile(log).find("data=0x20066") != std::string::npos, "the viewer was not asked");
  if (box == nullptr) {
    return;
  }
  CHECK(Text(box) == "Tovel", "message box caption '%s'", Text(box).c_str());
  CHECK(GetWindow(box, GW_OWNER) == tovel.Dialog(), "the message box is not owned by the dialog");

  // The text (in code page 932), the one OK button and the exclamation icon.
  const std::string message =
      "\xCD\xD9\xCC\xDF\x82\xCC\x8B\x4E\x93\xAE\x82\xC9\x8E\xB8\x94\x73"
      "\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";
  bool text_found = false;
  int buttons = 0;
  HWND ok = nullptr;
  HWND icon = nullptr;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) {
      continue;
    }
    const std::string cls = ClassOf(child);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (cls == "Button") {
      ++buttons;
      ok = child;
    } else if (cls == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
      icon = child;
    } else if (cls == "Static" && Text(child) == message) {
      text_found = true;
    }
  }
  CHECK(text_found, "the message box does not show the failure text");
  CHECK(buttons == 1 && ok != nullptr && GetDlgCtrlID(ok) == IDOK, "%d buttons, expected OK only",
        buttons);
  CHECK(icon != nullptr, "the message box has no icon");
  if (icon != nullptr) {
    // The icon shown is compared with the system's exclamation icon drawn on
    // the box's background, pixel by pixel, once the box has painted.
    int differing = -1;
    WaitUntil([&] { return (differing = PixelsDifferingFromExclamationIcon(icon)) == 0; });
    CHECK(differing == 0, "the icon differs from the exclamation icon in %d pixels", differing);
  }

  // OK closes the box and leaves the calculator running.
  if (ok != nullptr) {
    SendMessageA(ok, BM_CLICK, 0, 0);
  }
  CHECK(WaitUntil([&] { return !IsWindow(box); }), "OK did not close the message box");
  CHECK(!tovel.Ended(200), "the program ended with the message box");
  CHECK(IsWindowVisible(tovel.Dialog()), "the dialog is gone");
}

// Enter in an edit field ends the program without computing: watched from
// inside, no result field is written. A click on a button, for contrast, is.
void EnterGroup() {
  const std::string log = g_paths.work_dir + "\\settext.log";
  DeleteFileA(log.c_str());
  Tovel tovel;
  if (!tovel.Start("", {"TOVEL_E2E_TRACE_LOG=" + log})) {
    return;
  }
  HHOOK hook = HookProbe(tovel, WH_CALLWNDPROC, "TraceHook");
  if (hook == nullptr) {
    return;
  }
  const cases::CommandCase& c = cases::Case("payment_two_monthly_repayments");
  SetFields(tovel, c.before);
  SendMessageA(tovel.Item(kCalcPayment), BM_CLICK, 0, 0);
  std::string trace = ReadFile(log);
  const std::string written = std::string("settext 1004 ") + c.first.want.installment +
                              "\nsettext 1007 " + c.first.want.total + "\n";
  CHECK(trace.find(written) != std::string::npos, "the calculation was not seen from inside: '%s'",
        trace.c_str());

  SetText(tovel.Item(kInstallment), "");
  SetText(tovel.Item(kTotal), "");
  DeleteFileA(log.c_str());
  SendMessageA(tovel.Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tovel.Item(kCount)), TRUE);
  CHECK(tovel.WaitForFocus(kCount), "focus %d, not the count field", tovel.FocusId());
  Type("4");
  Press(VK_RETURN);
  CHECK(tovel.Ended(), "Enter in an edit field did not end the program");
  trace = ReadFile(log);
  CHECK(trace.empty(), "Enter computed: '%s'", trace.c_str());
  UnhookWindowsHookEx(hook);
}

// Painting: the application icon is drawn (after WM_ICONERASEBKGND) only
// while the window is minimised; otherwise the dialog paints as usual.
// Watched from inside; the program never minimises itself, so the probe
// does it, and hands the window WM_PAINT itself, since Wine does not paint
// minimised windows.
void MinimisedGroup() {
  const std::string trace = g_paths.work_dir + "\\paint-trace.log";
  DeleteFileA(trace.c_str());
  Tovel tovel;
  if (!tovel.Start("", {"TOVEL_E2E_TRACE_LOG=" + trace})) {
    return;
  }
  HHOOK calls = HookProbe(tovel, WH_CALLWNDPROC, "TraceHook");
  HHOOK messages = HookProbe(tovel, WH_GETMESSAGE, "ProbeHook");
  if (calls == nullptr || messages == nullptr) {
    return;
  }
  const UINT repaint = RegisterWindowMessageA("tovel.e2e.repaint");
  PostMessageA(tovel.Dialog(), repaint, 0, 0);
  CHECK(WaitUntil([&] { return ReadFile(trace).find("repainted") != std::string::npos; }),
        "no repaint seen from inside");
  CHECK(ReadFile(trace) == "repainted iconic=0\n", "shown normally: '%s'", ReadFile(trace).c_str());
  DeleteFileA(trace.c_str());
  PostMessageA(tovel.Dialog(), repaint, 1, 0);
  CHECK(WaitUntil([&] { return ReadFile(trace).find("repainted") != std::string::npos; }),
        "no repaint of the minimised window seen from inside");
  const std::string got = ReadFile(trace);
  CHECK(got.find("repainted iconic=1") != std::string::npos, "not minimised: '%s'", got.c_str());
  CHECK(got.find("iconerase\n") != std::string::npos, "minimised, no icon painted: '%s'",
        got.c_str());
  UnhookWindowsHookEx(messages);
  UnhookWindowsHookEx(calls);
}

// From inside the program (a hook DLL, see probe.cpp): the one application
// icon is set for both sizes and is the image dragged when minimised, and
// the process's error mode has the two flags the program adds.
void InsideGroup() {
  const std::string log = g_paths.work_dir + "\\probe.log";
  DeleteFileA(log.c_str());
  Tovel tovel;
  if (!tovel.Start("", {"TOVEL_E2E_PROBE_LOG=" + log})) {
    return;
  }
  HHOOK hook = HookProbe(tovel, WH_GETMESSAGE, "ProbeHook");
  if (hook == nullptr) {
    return;
  }
  PostMessageA(tovel.Dialog(), RegisterWindowMessageA("tovel.e2e.probe"), 0, 0);
  CHECK(WaitUntil([&] { return ReadFile(log).find("errormode=") != std::string::npos; }),
        "no report from inside the program");
  UnhookWindowsHookEx(hook);
  const std::string report = ReadFile(log);
  void* big = nullptr;
  void* small = nullptr;
  void* drag = nullptr;
  void* resource = nullptr;
  int width = 0;
  int height = 0;
  unsigned error_mode = 0;
  if (std::sscanf(report.c_str(), "big=%p small=%p drag=%p resource=%p bigsize=%dx%d errormode=%x",
                  &big, &small, &drag, &resource, &width, &height, &error_mode) != 7) {
    Fail("unreadable report '%s'", report.c_str());
    return;
  }
  CHECK(big != nullptr && big == resource, "big icon %p, the application icon is %p", big,
        resource);
  CHECK(small == big, "small icon %p, big icon %p", small, big);
  CHECK(drag == big, "drag icon %p, window icon %p", drag, big);
  CHECK(width == 32 && height == 32, "the icon is %dx%d, not 32x32", width, height);
  const unsigned flags = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
  CHECK((error_mode & flags) == flags, "error mode 0x%x lacks 0x%x", error_mode, flags);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <group> <Tovel.exe> <viewer dir> <work dir>\n", argv[0]);
    return 2;
  }
  const std::string group = argv[1];
  // A first line at once: the Wine runner tells a program that never got
  // here by its empty output.
  std::printf("%s: started\n", group.c_str());
  std::fflush(stdout);
  // Wine passes the Unix environment on; without an X display there are no
  // windows to drive. CI always provides one, so there a missing display is
  // a failure, never a quiet skip.
  if (GetEnvironmentVariableA("DISPLAY", nullptr, 0) == 0) {
    char ci[8] = "";
    if (GetEnvironmentVariableA("CI", ci, sizeof ci) > 0 && std::string(ci) == "true") {
      std::printf("FAIL: no X display in CI (scripts/test.sh runs these under xvfb-run)\n");
      return 1;
    }
    std::printf("SKIP: no X display (run under xvfb-run)\n");
    return 77;
  }
  char full[MAX_PATH];
  GetFullPathNameA(argv[2], MAX_PATH, full, nullptr);
  g_paths.tovel = full;
  GetFullPathNameA(argv[3], MAX_PATH, full, nullptr);
  g_paths.viewer_dir = full;
  GetFullPathNameA(argv[4], MAX_PATH, full, nullptr);
  g_paths.work_dir = full;
  CreateDirectoryA(g_paths.work_dir.c_str(), nullptr);

  const struct {
    const char* name;
    void (*run)();
  } groups[] = {
      {"startup", StartupGroup},     {"calculate", CalculateGroup},
      {"keyboard", KeyboardGroup},   {"ending", EndingGroup},
      {"help", HelpGroup},           {"help_failure", HelpFailureGroup},
      {"inside", InsideGroup},       {"enter", EnterGroup},
      {"minimised", MinimisedGroup}, {"manifest", ManifestGroup},
      {"layout", LayoutGroup},       {"storm", StormGroup},
  };
  for (const auto& g : groups) {
    if (group == g.name) {
      g.run();
      std::printf("%s: %d failed check(s)\n", g.name, g_failures);
      return g_failures == 0 ? 0 : 1;
    }
  }
  std::fprintf(stderr, "unknown group %s\n", group.c_str());
  return 2;
}

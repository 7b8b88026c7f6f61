// The key storm: a seeded run of a few thousand random keys and clicks, with
// now and then a field text set by message, thrown at Tovel.exe within a
// time bound. Before each event the driver predicts its effect from the
// dialog manager's rules and the program's, from where the focus is:
//  - a calculation button pressed (Space while it has the focus, Enter
//    while it has the focus and is the default button, or a click) runs its
//    command, and the result fields must then hold exactly what
//    tovel::CalcPayment / CalcPrincipal, run here on the field texts as they
//    stood, write;
//  - the dialog ends when the exit button is pressed (Enter anywhere else,
//    Space on it, a click on it), on Escape (also with Shift or Ctrl),
//    Alt+F4 and Close on the system menu, and on nothing else: each end is
//    counted by the event that caused it, and the program is started again;
//  - nothing else changes any field but the focused editable one;
//  - F1 (under Wine also with Shift or Ctrl) asks the help viewer once;
//  - the program takes every event in time (no hang), its process ends
//    after its dialog, and it keeps the keyboard focus and leaves no menu
//    mode or other window open.
// The first failure stops the storm and prints the seed, the event and the
// events before it. TOVEL_E2E_STORM_SEED replays a run;
// TOVEL_E2E_STORM_KEYS and TOVEL_E2E_STORM_SECONDS change its bounds;
// TOVEL_E2E_STORM_TRACE=1 prints every event, so that two runs can be
// compared line by line.
//
// A run is a function of its seed: the draws never depend on the program,
// and where the window system's timing could decide what an event does, the
// driver waits for the state the event needs instead (the focus back on the
// program after each event and each start, a second click on a control only
// once it cannot be a double click). The key bound ends a run; the time
// bound is a guard against a machine too slow for it, and a run it stops
// says so, with the keys to replay it by.
//
// Around Wine's own ways: a process lives on for about 2 s after its dialog
// ended, so the next run starts meanwhile and ending events are rare;
// Wine's edit control is slow on long runs of digits, so typed and pasted
// texts are short and the long ones (up to 1,100 bytes, mostly with a number
// across the end of the program's 1,024-byte buffer) are set by message; F1 reaches the help viewer
// stand-in beside the program instead of Wine's help engine, which would
// stop to ask about the missing file; the system menu is opened only with
// Alt+Space and at once closed again or used to close the dialog, so that
// its keyboard move mode, whose pointer grab lasts until a click, is never
// entered, and no other menu mode is (a lone Alt, F10, Shift+F10).
#include <windows.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "arith/field_value.h"
#include "commands/calc_commands.h"
#include "driver_support.h"
#include "memory_fields.h"

namespace e2e {

namespace {

constexpr int kFields[] = {kPrincipal, kRate, kPerYear, kCount, kInstallment, kTotal};
constexpr size_t kFieldCount = std::size(kFields);
// Longer than any text the storm makes, so that every change is seen.
constexpr size_t kReadCapacity = 8192;
// Bound of one event's processing; F1 waits for the help viewer to start.
constexpr DWORD kAnswerTimeout = 15000;
// From the end of the dialog to the end of the process.
constexpr DWORD kExitTimeout = 15000;

enum class Event {
  kChar,
  kNumber,
  kTab,
  kShiftTab,
  kEditKey,
  kArrow,
  kClipboard,
  kSpace,
  kEnter,
  kEscape,
  kAltF4,
  kAltKey,
  kF1,
  kClick,
  kCalcClick,
  kMenuEscape,
  kMenuClose,
  kSetText,
  kSetLoan,
};

// Columns: the event, its weight in the draw, its name.
// Ending events are rare, since each end costs a new start.
struct Weighted {
  Event event;
  int weight;
  const char* name;
};
constexpr Weighted kEvents[] = {
    {Event::kChar, 330, "a character"},
    {Event::kNumber, 110, "a number typed"},
    {Event::kTab, 100, "Tab"},
    {Event::kShiftTab, 45, "Shift+Tab"},
    {Event::kEditKey, 90, "an editing key"},
    {Event::kArrow, 20, "an arrow key"},
    {Event::kClipboard, 45, "a clipboard key"},
    {Event::kSpace, 40, "Space"},
    {Event::kEnter, 12, "Enter"},
    {Event::kEscape, 5, "Escape"},
    {Event::kAltF4, 2, "Alt+F4"},
    {Event::kAltKey, 13, "Alt with a letter or digit"},
    {Event::kF1, 8, "F1"},
    {Event::kClick, 45, "a click"},
    {Event::kCalcClick, 35, "a click on a calculation button"},
    {Event::kMenuEscape, 6, "the system menu, closed again"},
    {Event::kMenuClose, 2, "Close on the system menu"},
    {Event::kSetText, 40, "a field text set by message"},
    {Event::kSetLoan, 10, "a whole loan set by message"},
};

using Rng = std::mt19937_64;

int Uniform(Rng& rng, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

template <class T, size_t n>
const T& Pick(Rng& rng, const T (&items)[n]) {
  return items[Uniform(rng, 0, static_cast<int>(n) - 1)];
}

std::string Digits(Rng& rng, int length) {
  std::string digits;
  for (int i = 0; i < length; ++i) {
    digits += static_cast<char>('0' + Uniform(rng, i == 0 ? 1 : 0, 9));
  }
  return digits;
}

// A field text from one of the classes where readers go wrong: ordinary
// amounts, rates and counts, grouping commas, exponents (also 'd' and out
// of range), blanks, signs, full-width digits (code page 932, two bytes
// each), counts at and past the 32-bit range, rates that make the
// repayment loop leave early, tiny amounts and non-numbers. As UTF-16
// units when typed, as code page 932 bytes when set by message.
std::wstring NumberText(Rng& rng) {
  std::string ascii;
  switch (Uniform(rng, 0, 11)) {
    case 0:
      ascii = Digits(rng, Uniform(rng, 1, 9));
      if (Uniform(rng, 0, 1) != 0) {
        ascii += "." + Digits(rng, Uniform(rng, 1, 3));
      }
      break;
    case 1:
      ascii = std::to_string(Uniform(rng, 0, 20)) + "." + std::to_string(Uniform(rng, 0, 99));
      break;
    case 2: {
      const char* counts[] = {"1", "2", "4", "12", "24", "52", "365", "360", "600", "0"};
      ascii = Pick(rng, counts);
      break;
    }
    case 3:
      ascii = std::to_string(Uniform(rng, 1, 999)) + "," + Digits(rng, 3) + "," + Digits(rng, 3);
      break;
    case 4: {
      const char letters[] = {'e', 'E', 'd', 'D'};
      const char* signs[] = {"", "+", "-"};
      ascii =
          Digits(rng, Uniform(rng, 1, 3)) + Pick(rng, letters) + Pick(rng, signs) +
          std::to_string(Uniform(rng, 0, 1) != 0 ? Uniform(rng, 0, 12) : Uniform(rng, 300, 400));
      break;
    }
    case 5:
      ascii = std::string(static_cast<size_t>(Uniform(rng, 1, 3)), ' ') +
              Digits(rng, Uniform(rng, 1, 4)) +
              std::string(static_cast<size_t>(Uniform(rng, 0, 2)), ' ');
      break;
    case 6:
      ascii = std::string(Uniform(rng, 0, 1) != 0 ? "-" : "+") + Digits(rng, Uniform(rng, 1, 5));
      break;
    case 7: {
      std::wstring wide;  // full-width digits U+FF10...
      for (int i = Uniform(rng, 1, 4); i > 0; --i) {
        wide += static_cast<wchar_t>(0xFF10 + Uniform(rng, 0, 9));
      }
      return wide;
    }
    case 8: {
      const char* huge[] = {"2147483647", "2147483648", "-2147483648", "99999999999", "1000000"};
      ascii = Pick(rng, huge);
      break;
    }
    case 9: {
      const char* fast[] = {"1e6", "1000000", "1e300", "-99.9", "-100", "1e-300"};
      ascii = Pick(rng, fast);
      break;
    }
    case 10: {
      const char* tiny[] = {"0", "0.01", "0.005", "0.015", "1.125", "-0", ".5", "5."};
      ascii = Pick(rng, tiny);
      break;
    }
    default: {
      const char* junk[] = {"", "abc", ".", "-", "e5", "0x10", "1.2.3", "--1", "x12"};
      ascii = Pick(rng, junk);
      break;
    }
  }
  return std::wstring(ascii.begin(), ascii.end());
}

std::string ToAnsi(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(), size,
                      nullptr, nullptr);
  return ansi;
}

// A text set by message: a number text, or a long one, mostly with its
// number across the end of what the program's 1,024-byte buffer holds (1,023
// bytes and the zero), where a buffer a little too short or too long reads a
// different number.
std::string SetTextFor(Rng& rng) {
  if (Uniform(rng, 0, 1) != 0) {
    return ToAnsi(NumberText(rng));
  }
  const size_t edge = tovel::kFieldTextCapacity - 1;
  switch (Uniform(rng, 0, 4)) {
    case 0:
    case 1:  // blanks, then digits that start up to 8 bytes before the edge
      return std::string(edge - static_cast<size_t>(Uniform(rng, 0, 8)), ' ') +
             Digits(rng, Uniform(rng, 2, 10));
    case 2:  // blanks, then a full-width digit (two bytes) on the edge
      return std::string(edge - 1, ' ') + "\x82\x50\x82\x51";
    case 3:  // a long fraction
      return "0." + std::string(static_cast<size_t>(Uniform(rng, 990, 1090)), '0') + "1";
    default:  // a long integer, far past the range of a double
      return "1" + std::string(static_cast<size_t>(Uniform(rng, 999, 1099)), '0');
  }
}

// The five input texts of an ordinary loan, for fields 1000 to 1004: after
// them, a calculation has a result that any misread field would change.
std::vector<std::string> LoanTexts(Rng& rng) {
  const char* per_year[] = {"1", "2", "4", "12", "52"};
  return {Digits(rng, Uniform(rng, 1, 8)),
          std::to_string(Uniform(rng, 0, 15)) + "." + std::to_string(Uniform(rng, 0, 9)),
          Pick(rng, per_year), std::to_string(Uniform(rng, 1, 600)),
          Digits(rng, Uniform(rng, 1, 6))};
}

// Keys held down around one key.
void Chord(std::initializer_list<WORD> modifiers, WORD vk) {
  for (WORD modifier : modifiers) {
    Key(modifier, false);
  }
  Press(vk);
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) {
    Key(*it, true);
  }
}

// Puts a short text on the clipboard, owned by no window (so that a copy in
// Tovel does not have to wait for the driver's answer to WM_DESTROYCLIPBOARD).
void SetClipboardText(const std::string& text) {
  if (!OpenClipboard(nullptr)) {
    return;
  }
  EmptyClipboard();
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    if (SetClipboardData(CF_TEXT, memory) == nullptr) {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

bool IsEditable(int id) {
  return id == kPrincipal || id == kRate || id == kPerYear || id == kCount || id == kInstallment;
}

std::string Quoted(const std::string& text) {
  std::string shown = text.size() > 60
                          ? text.substr(0, 40) + "...(" + std::to_string(text.size()) + " bytes)"
                          : text;
  return "'" + shown + "'";
}

enum class Outcome { kNothing, kEnds, kPayment, kPrincipal };

class Storm {
 public:
  Storm(uint64_t seed, long key_bound, DWORD time_bound)
      : seed_(seed), key_bound_(key_bound), time_bound_(time_bound), rng_(seed) {}
  ~Storm() { CloseHandle(marker_); }
  Storm(const Storm&) = delete;
  Storm& operator=(const Storm&) = delete;

  void Run();

 private:
  struct Snapshot {
    std::string text[kFieldCount];
    int focus = -2;
  };
  // A run whose dialog has ended, until its process has ended too (under
  // Wine that takes about 2 s, in which the next run already starts).
  struct Leaving {
    std::unique_ptr<Tovel> tovel;
    std::string cause;
    ULONGLONG since;
  };

  bool StartTovel();
  void EndTovel(const std::string& cause);
  bool CheckLeaving(bool wait);
  Snapshot Read() const;
  bool Answers() const;
  bool Settled() const;
  bool Alive() const;
  int EnterTarget(int focus) const;
  DWORD MenuFlags() const;
  void Perform(Event event, const char* name);
  void Report(const char* format, ...);

  const uint64_t seed_;
  const long key_bound_;
  const DWORD time_bound_;
  Rng rng_;
  std::unique_ptr<Tovel> tovel_;
  HHOOK probe_ = nullptr;
  HANDLE marker_ = CreateEventA(nullptr, FALSE, FALSE, "tovel.e2e.input");
  std::vector<Leaving> leaving_;
  std::vector<HWND> controls_;
  Snapshot before_;
  std::deque<std::string> recent_;
  const bool trace_ = std::getenv("TOVEL_E2E_STORM_TRACE") != nullptr;
  HWND last_click_target_ = nullptr;
  ULONGLONG last_click_time_ = 0;
  std::string help_log_;
  bool failed_ = false;
  long events_ = 0;
  long keys_ = 0;
  long clicks_ = 0;
  long sets_ = 0;
  long starts_ = 0;
  long payments_ = 0;
  long principals_ = 0;
  long help_presses_ = 0;
  std::map<std::string, int> ends_;
};

void Storm::Report(const char* format, ...) {
  char message[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  Fail("storm seed %" PRIu64 " (replay: TOVEL_E2E_STORM_SEED=%" PRIu64
       "), event %ld, after %ld keys: %s",
       seed_, seed_, events_, keys_, message);
  std::printf("the events before, oldest first:\n");
  for (const std::string& line : recent_) {
    std::printf("  %s\n", line.c_str());
  }
  failed_ = true;
}

bool Storm::StartTovel() {
  tovel_ = std::make_unique<Tovel>();
  ++starts_;
  if (!tovel_->Start("", {"TOVEL_E2E_HELP_LOG=" + help_log_})) {
    Report("start %ld failed", starts_);
    return false;
  }
  if (!tovel_->WaitForFocus(kPrincipal)) {
    Report("start %ld: focus in %d, not the principal field", starts_, tovel_->FocusId());
    return false;
  }
  probe_ = HookProbe(*tovel_, WH_GETMESSAGE, "ProbeHook");
  if (probe_ == nullptr || !Answers()) {
    Report("start %ld: the probe in the program does not answer", starts_);
    return false;
  }
  if (!Settled()) {
    Report("start %ld: the program does not hold the keyboard focus", starts_);
    return false;
  }
  controls_.clear();
  for (HWND child = GetWindow(tovel_->Dialog(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    controls_.push_back(child);
  }
  before_ = Read();
  return true;
}

void Storm::EndTovel(const std::string& cause) {
  UnhookWindowsHookEx(probe_);
  probe_ = nullptr;
  ++ends_[cause];
  leaving_.push_back({std::move(tovel_), cause, GetTickCount64()});
}

// Every process whose dialog ended has ended too, or still may within the
// bound; with wait, waits for each to the bound.
bool Storm::CheckLeaving(bool wait) {
  for (auto it = leaving_.begin(); it != leaving_.end();) {
    const ULONGLONG waited = GetTickCount64() - it->since;
    const DWORD left = waited < kExitTimeout ? static_cast<DWORD>(kExitTimeout - waited) : 0;
    if (it->tovel->Ended(wait ? left : 0)) {
      it = leaving_.erase(it);
    } else if (wait || left == 0) {
      Report("the process still runs %lu ms after its dialog ended (%s)", kExitTimeout,
             it->cause.c_str());
      return false;
    } else {
      ++it;
    }
  }
  return true;
}

Storm::Snapshot Storm::Read() const {
  Snapshot snapshot;
  for (size_t i = 0; i < kFieldCount; ++i) {
    snapshot.text[i] = Text(tovel_->Item(kFields[i]), kReadCapacity);
  }
  snapshot.focus = tovel_->FocusId();
  return snapshot;
}

// Whether the program has handled all the input sent so far (and what that
// input posted): a key-up of F24 follows it, which the probe hooked into the
// program reports when the program takes it from its queue (input comes out
// of the queue in order, posted messages before it). Also true when the
// dialog ends first; false when neither happens in time.
bool Storm::Answers() const {
  ResetEvent(marker_);
  Press(VK_F24);
  const ULONGLONG start = GetTickCount64();
  while (WaitForSingleObject(marker_, 50) != WAIT_OBJECT_0) {
    if (!Alive()) {
      return true;
    }
    if (GetTickCount64() - start > kAnswerTimeout) {
      return false;
    }
  }
  return true;
}

// Whether the program holds the keyboard focus again after an event, on one
// of its controls: activation and focus reach it from the window system in
// their own time (under Wine through X, after a help request or a new start
// while the last run's process still ends), and what the next event does
// depends on where the focus is. Waits for that state, then for the program
// to have handled what it brought; false when it does not come in time.
bool Storm::Settled() const {
  const auto holds_focus = [this] {
    return GetWindowThreadProcessId(GetForegroundWindow(), nullptr) == tovel_->ThreadId() &&
           tovel_->FocusId() != -2;
  };
  return WaitUntil(holds_focus) && Answers();
}

bool Storm::Alive() const {
  return !tovel_->Ended(0) && IsWindow(tovel_->Dialog()) && IsWindowVisible(tovel_->Dialog());
}

// The button that Enter presses: the focused button if it is the default
// push button at the moment, otherwise the dialog's default button. (The
// dialog manager makes a button the default one when the keyboard moves the
// focus to it, not when a click does.)
int Storm::EnterTarget(int focus) const {
  HWND focused = focus != -2 ? tovel_->Item(focus) : nullptr;
  if (focused != nullptr && ClassOf(focused) == "Button" &&
      (GetWindowLongA(focused, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    return focus;
  }
  DWORD_PTR def_id = 0;
  SendMessageTimeoutA(tovel_->Dialog(), DM_GETDEFID, 0, 0, SMTO_NORMAL, kStepTimeout, &def_id);
  return HIWORD(def_id) == DC_HASDEFID ? LOWORD(def_id) : IDOK;
}

DWORD Storm::MenuFlags() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(tovel_->ThreadId(), &info);
  return info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE | GUI_INMOVESIZE);
}

void Storm::Run() {
  help_log_ = g_paths.work_dir + "\\storm-help.log";
  DeleteFileA(help_log_.c_str());
  std::printf("storm: seed %" PRIu64 ", up to %ld keys in %lu s\n", seed_, key_bound_,
              time_bound_ / 1000);
  std::fflush(stdout);

  int total_weight = 0;
  for (const Weighted& w : kEvents) {
    total_weight += w.weight;
  }
  const ULONGLONG start = GetTickCount64();
  while (!failed_ && keys_ < key_bound_ && GetTickCount64() - start < time_bound_) {
    if (tovel_ == nullptr && (!CheckLeaving(false) || !StartTovel())) {
      break;
    }
    int draw = Uniform(rng_, 0, total_weight - 1);
    const Weighted* chosen = kEvents;
    while (draw >= chosen->weight) {
      draw -= chosen->weight;
      ++chosen;
    }
    ++events_;
    Perform(chosen->event, chosen->name);
  }
  const double seconds = static_cast<double>(GetTickCount64() - start) / 1000.0;
  if (!failed_ && keys_ < key_bound_) {
    std::printf(
        "storm: the time bound of %lu s stopped the run after %ld of %ld keys; it replays"
        " as TOVEL_E2E_STORM_SEED=%" PRIu64 " TOVEL_E2E_STORM_KEYS=%ld\n",
        time_bound_ / 1000, keys_, key_bound_, seed_, keys_);
  }
  if (tovel_ != nullptr) {
    UnhookWindowsHookEx(probe_);
    tovel_.reset();
  }
  if (failed_ || !CheckLeaving(true)) {
    return;
  }

  // Each F1 the program took reached the help viewer once.
  long help_requests = 0;
  const std::string help = ReadFile(help_log_);
  for (size_t at = help.find("file="); at != std::string::npos; at = help.find("file=", at + 1)) {
    ++help_requests;
  }
  CHECK(help_requests == help_presses_,
        "storm seed %" PRIu64 ": %ld presses of F1 for help, %ld help requests", seed_,
        help_presses_, help_requests);

  std::printf(
      "storm: seed %" PRIu64
      ": %ld events (%ld keys, %ld clicks, %ld texts set) in %.1f s;"
      " %ld starts; %ld payment and %ld principal calculations checked; %ld help requests\n",
      seed_, events_, keys_, clicks_, sets_, seconds, starts_, payments_, principals_,
      help_requests);
  std::printf("storm: ends:");
  for (const auto& [cause, count] : ends_) {
    std::printf(" %s %d;", cause.c_str(), count);
  }
  std::printf("\n");
}

void Storm::Perform(Event event, const char* name) {
  const Snapshot& before = before_;
  const int focus = before.focus;
  std::string what = name;
  Outcome outcome = Outcome::kNothing;
  const auto pressed = [&](int button) {
    if (button == IDOK) {
      outcome = Outcome::kEnds;
    } else if (button == kCalcPayment) {
      outcome = Outcome::kPayment;
    } else if (button == kCalcPrincipal) {
      outcome = Outcome::kPrincipal;
    }
  };
  bool help = false;
  int set_field = 0;
  std::string set_text;
  std::vector<std::string> loan;
  tovel::MemoryFields expected;
  // The commands run here on the texts as the program will read them.
  const auto expect = [&] {
    if (outcome == Outcome::kPayment || outcome == Outcome::kPrincipal) {
      for (int id : kFields) {
        expected.SetText(id, Text(tovel_->Item(id), tovel::kFieldTextCapacity));
      }
      outcome == Outcome::kPayment ? tovel::CalcPayment(expected) : tovel::CalcPrincipal(expected);
    }
  };

  // The draws never depend on what the program does, so that a seed always
  // gives the same events.
  switch (event) {
    case Event::kChar: {
      const wchar_t units[] = {L'0', L'1', L'2', L'5', L'9', L'.',      L',',      L'-',
                               L'+', L'e', L'd', L' ', L'x', L'\xFF11', L'\xFF0C', L'\x5186'};
      const wchar_t unit = Pick(rng_, units);
      TypeUnit(unit);
      ++keys_;
      what += " U+" + std::to_string(static_cast<int>(unit));
      break;
    }
    case Event::kNumber: {
      const std::wstring text = NumberText(rng_);
      for (wchar_t unit : text) {
        TypeUnit(unit);
      }
      keys_ += static_cast<long>(text.size());
      what += " " + Quoted(ToAnsi(text));
      break;
    }
    case Event::kTab:
      Press(VK_TAB);
      ++keys_;
      break;
    case Event::kShiftTab:
      Chord({VK_SHIFT}, VK_TAB);
      ++keys_;
      break;
    case Event::kEditKey: {
      struct Edit {
        WORD modifier;
        WORD vk;
        const char* name;
      };
      const Edit keys[] = {{0, VK_BACK, "Backspace"},
                           {0, VK_DELETE, "Delete"},
                           {0, VK_HOME, "Home"},
                           {0, VK_END, "End"},
                           {0, VK_LEFT, "Left"},
                           {0, VK_RIGHT, "Right"},
                           {VK_SHIFT, VK_HOME, "Shift+Home"},
                           {VK_SHIFT, VK_END, "Shift+End"},
                           {VK_CONTROL, VK_BACK, "Ctrl+Backspace"}};
      const Edit& key = Pick(rng_, keys);
      key.modifier != 0 ? Chord({key.modifier}, key.vk) : Press(key.vk);
      ++keys_;
      what += std::string(" ") + key.name;
      break;
    }
    case Event::kArrow: {
      const WORD arrows[] = {VK_UP, VK_DOWN};
      Press(Pick(rng_, arrows));
      ++keys_;
      break;
    }
    case Event::kClipboard: {
      const char letters[] = {'C', 'X', 'V', 'V', 'Z'};
      const char letter = Pick(rng_, letters);
      if (letter == 'V' && Uniform(rng_, 0, 1) != 0) {
        const std::string text = ToAnsi(NumberText(rng_));
        SetClipboardText(text);
        what += " (clipboard " + Quoted(text) + ")";
      }
      Chord({VK_CONTROL}, static_cast<WORD>(letter));
      ++keys_;
      what += std::string(" Ctrl+") + letter;
      break;
    }
    case Event::kSpace:
      pressed(focus);
      expect();
      Press(VK_SPACE);
      ++keys_;
      break;
    case Event::kEnter: {
      const WORD modifiers[] = {0, 0, 0, VK_SHIFT, VK_CONTROL};
      const WORD modifier = Pick(rng_, modifiers);
      pressed(EnterTarget(focus));
      expect();
      modifier != 0 ? Chord({modifier}, VK_RETURN) : Press(VK_RETURN);
      ++keys_;
      what = (modifier == VK_SHIFT ? "Shift+" : modifier == VK_CONTROL ? "Ctrl+" : "") + what;
      break;
    }
    case Event::kEscape: {
      const WORD modifiers[] = {0, 0, VK_SHIFT, VK_CONTROL};
      const WORD modifier = Pick(rng_, modifiers);
      modifier != 0 ? Chord({modifier}, VK_ESCAPE) : Press(VK_ESCAPE);
      ++keys_;
      what = (modifier == VK_SHIFT ? "Shift+" : modifier == VK_CONTROL ? "Ctrl+" : "") + what;
      outcome = Outcome::kEnds;
      break;
    }
    case Event::kAltF4:
      Chord({VK_MENU}, VK_F4);
      ++keys_;
      outcome = Outcome::kEnds;
      break;
    case Event::kAltKey: {
      const char keys[] = {'A', 'K', 'Z', '1', '5', 'E'};
      const char key = Pick(rng_, keys);
      Chord({VK_MENU}, static_cast<WORD>(key));
      ++keys_;
      what += std::string(" Alt+") + key;
      break;
    }
    case Event::kF1: {
      // Under Wine, F1 with Shift or Ctrl asks for help as F1 does; with
      // Alt it does not.
      const WORD modifiers[] = {0, VK_SHIFT, VK_CONTROL, VK_MENU, VK_MENU};
      const WORD modifier = Pick(rng_, modifiers);
      modifier != 0 ? Chord({modifier}, VK_F1) : Press(VK_F1);
      ++keys_;
      help = modifier != VK_MENU;
      help_presses_ += help ? 1 : 0;
      what = (modifier == VK_SHIFT     ? "Shift+"
              : modifier == VK_CONTROL ? "Ctrl+"
              : modifier == VK_MENU    ? "Alt+"
                                       : "") +
             what;
      break;
    }
    case Event::kClick:
    case Event::kCalcClick: {
      const int buttons[] = {kCalcPayment, kCalcPrincipal};
      HWND target = event == Event::kCalcClick
                        ? tovel_->Item(Pick(rng_, buttons))
                        : controls_[static_cast<size_t>(
                              Uniform(rng_, 0, static_cast<int>(controls_.size()) - 1))];
      const int id = GetDlgCtrlID(target);
      pressed(id);
      expect();
      // A second click on the same control within the double-click time
      // would be a double click (an edit selects a word) or not, as the
      // machine's speed decides: it waits until it is a click of its own.
      if (target == last_click_target_) {
        const ULONGLONG apart = GetTickCount64() - last_click_time_;
        const ULONGLONG needed = GetDoubleClickTime() + 50;
        if (apart < needed) {
          Sleep(static_cast<DWORD>(needed - apart));
        }
      }
      Click(target);
      last_click_target_ = target;
      last_click_time_ = GetTickCount64();
      ++clicks_;
      what = "a click on control " + std::to_string(id);
      break;
    }
    case Event::kMenuEscape:
    case Event::kMenuClose:
      Chord({VK_MENU}, VK_SPACE);
      keys_ += 2;
      if (event == Event::kMenuClose) {
        Press('C');  // "閉じる(&C)"
        outcome = Outcome::kEnds;
      } else {
        Press(VK_ESCAPE);
      }
      break;
    case Event::kSetText:
      set_field = Pick(rng_, kFields);
      set_text = SetTextFor(rng_);
      SetText(tovel_->Item(set_field), set_text.c_str());
      ++sets_;
      what += " in " + std::to_string(set_field) + ": " + Quoted(set_text);
      break;
    case Event::kSetLoan:
      loan = LoanTexts(rng_);
      for (size_t i = 0; i < loan.size(); ++i) {
        SetText(tovel_->Item(kFields[i]), loan[i].c_str());
        what += " " + Quoted(loan[i]);
      }
      sets_ += static_cast<long>(loan.size());
      break;
  }
  what += " (focus " + std::to_string(focus) + ")";
  if (trace_) {
    std::printf("event %ld: %s\n", events_, what.c_str());
  }
  recent_.push_back(what);
  if (recent_.size() > 12) {
    recent_.pop_front();
  }

  if (!Answers()) {
    Report("no answer within %lu ms after %s", kAnswerTimeout, what.c_str());
    return;
  }
  // An Escape closes the open menu and may leave the menu bar mode on; only
  // while a menu mode is on is a further one sent (it would end the dialog).
  for (int i = 0; event == Event::kMenuEscape && i < 2 && Alive() && MenuFlags() != 0; ++i) {
    Press(VK_ESCAPE);
    ++keys_;
    if (!Answers()) {
      Report("no answer within %lu ms after Escape in the system menu", kAnswerTimeout);
      return;
    }
  }

  if (outcome == Outcome::kEnds) {
    if (!WaitUntil([&] { return !Alive(); })) {
      Report("%s did not end the program", what.c_str());
      return;
    }
    std::string cause = what.substr(0, what.find(" ("));
    if (event == Event::kEnter || event == Event::kSpace) {
      cause += focus == IDOK ? " on the exit button"
               : focus == kCalcPayment || focus == kCalcPrincipal
                   ? " on a clicked calculation button"
                   : " in a field";
    } else if (event == Event::kClick) {
      cause = "a click on the exit button";
    }
    EndTovel(cause);
    return;
  }
  if (!Alive()) {
    Report("the program ended after %s", what.c_str());
    return;
  }
  if (const DWORD flags = MenuFlags(); flags != 0) {
    Report("a menu or move mode (flags 0x%lx) is left on after %s", flags, what.c_str());
    return;
  }
  if (!Settled()) {
    Report("the program lost the keyboard focus after %s", what.c_str());
    return;
  }
  if (HWND other = tovel_->FindOtherDialog()) {
    Report("a window '%s' appeared after %s", Text(other).c_str(), what.c_str());
    return;
  }
  if (help && !WaitUntil([] { return FindWindowA("MS_WINHELP", nullptr) == nullptr; })) {
    // One help request at a time: the viewer goes after each.
    Report("the help viewer is still there after %s", what.c_str());
    return;
  }

  const Snapshot after = Read();
  for (size_t i = 0; i < kFieldCount; ++i) {
    const int id = kFields[i];
    const bool written = (outcome == Outcome::kPayment && (id == kInstallment || id == kTotal)) ||
                         (outcome == Outcome::kPrincipal && (id == kPrincipal || id == kTotal));
    if (written) {
      if (after.text[i] != expected.Text(id)) {
        Report("%s: field %d reads %s, the command writes %s", what.c_str(), id,
               Quoted(after.text[i]).c_str(), Quoted(expected.Text(id)).c_str());
        return;
      }
    } else if (event == Event::kSetLoan && i < loan.size()) {
      if (after.text[i] != loan[i]) {
        Report("%s: field %d reads back %s", what.c_str(), id, Quoted(after.text[i]).c_str());
        return;
      }
    } else if (event == Event::kSetText && id == set_field) {
      if (after.text[i] != set_text) {
        Report("%s: the field reads back %s", what.c_str(), Quoted(after.text[i]).c_str());
        return;
      }
    } else if (after.text[i] != before.text[i] &&
               !(id == focus && IsEditable(id) && outcome == Outcome::kNothing)) {
      Report("%s changed field %d from %s to %s", what.c_str(), id, Quoted(before.text[i]).c_str(),
             Quoted(after.text[i]).c_str());
      return;
    }
  }
  payments_ += outcome == Outcome::kPayment ? 1 : 0;
  principals_ += outcome == Outcome::kPrincipal ? 1 : 0;
  before_ = after;
}

uint64_t EnvironmentNumber(const char* name, uint64_t fallback) {
  char value[32] = {};
  if (GetEnvironmentVariableA(name, value, sizeof value) == 0) {
    return fallback;
  }
  return std::strtoull(value, nullptr, 10);
}

}  // namespace

void StormGroup() {
  // The same storm every run, as with the project's other random tests, so
  // that a failure in CI replays; TOVEL_E2E_STORM_SEED draws another.
  const uint64_t seed = EnvironmentNumber("TOVEL_E2E_STORM_SEED", 20261218);
  Storm storm(seed, static_cast<long>(EnvironmentNumber("TOVEL_E2E_STORM_KEYS", 3000)),
              static_cast<DWORD>(EnvironmentNumber("TOVEL_E2E_STORM_SECONDS", 300) * 1000));
  storm.Run();
}

}  // namespace e2e

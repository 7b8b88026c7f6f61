// The page's WebAssembly module (a WASI reactor, no main): the calculator's
// compiled resources read with resfile/ at start, handed to the page as a
// description of the dialog, and the two calculation commands over the
// page's fields. The page reaches its fields through two functions it
// provides to the module (module "tovel"), shaped like GetWindowTextA and
// SetWindowTextA: field texts cross as bytes, which the page encodes as
// UTF-8, as the desktop program does. The repayment schedule of the loan in
// the fields is the core's too (plan/), as CSV: the very text tovel-calc
// schedule --format csv writes for the same texts.
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "arith/field_value.h"
#include "commands/calc_commands.h"
#include "plan/rounding.h"
#include "plan/schedule.h"
#include "plan/schedule_csv.h"
#include "res/embedded_resources.h"
#include "res/form.h"
#include "resfile/res_file.h"
#include "web/json_text.h"

// Provided by the page.
extern "C" {
__attribute__((import_module("tovel"), import_name("get_field_text"))) int TovelGetFieldText(
    int id, char* buffer, int capacity);
__attribute__((import_module("tovel"), import_name("set_field_text"))) void TovelSetFieldText(
    int id, const char* text);
}

namespace tovel::web {
namespace {

class PageFields : public FieldAccess {
 public:
  int GetFieldText(int id, char* buffer, int capacity) override {
    return TovelGetFieldText(id, buffer, capacity);
  }
  void SetFieldText(int id, const char* text) override { TovelSetFieldText(id, text); }
};

void AppendField(std::string& out, std::string_view name, long long value) {
  out += '"';
  out += name;
  out += "\":";
  out += std::to_string(value);
  out += ',';
}

void AppendField(std::string& out, std::string_view name, std::string_view text) {
  out += '"';
  out += name;
  out += "\":";
  AppendJsonString(out, text);
  out += ',';
}

// "button", "edit", "static" for the standard atoms and class names (the
// window manager ignores case in class names), else the name or atom number.
std::string ClassName(const resfile::NameOrId& window_class) {
  if (window_class.id) {
    switch (*window_class.id) {
      case resfile::kAtomButton:
        return "button";
      case resfile::kAtomEdit:
        return "edit";
      case resfile::kAtomStatic:
        return "static";
      default:
        return "#" + std::to_string(*window_class.id);
    }
  }
  std::string name = resfile::ToUtf8(window_class.name);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}

// One icon image: its size and its pixels as 0xAARRGGBB, eight hexadecimal
// digits each, top row first.
void AppendIconImage(std::string& out, const resfile::IconImage& image) {
  out += '{';
  AppendField(out, "width", image.width);
  AppendField(out, "height", image.height);
  out += "\"argb\":\"";
  for (const uint32_t pixel : image.argb) {
    AppendHex(out, pixel, 8);
  }
  out += "\"}";
}

// The images of the icon group IDR_MAINFRAME, each as AppendIconImage
// writes it, comma-separated; those that cannot be read are left out (the
// page then does without them).
std::string DescribeIcons(const resfile::ResFile& file) {
  std::string icons;
  std::string error;
  const resfile::Resource* group_resource = file.Find(resfile::kTypeGroupIcon, IDR_MAINFRAME);
  resfile::IconGroup group;
  if (!group_resource || !resfile::ParseIconGroup(group_resource->data, group, error)) {
    return icons;
  }
  for (const resfile::IconGroupEntry& entry : group.entries) {
    const resfile::Resource* image_resource = file.Find(resfile::kTypeIcon, entry.icon_id);
    resfile::IconImage image;
    if (image_resource && resfile::ParseIconImage(image_resource->data, image, error)) {
      if (!icons.empty()) {
        icons += ',';
      }
      AppendIconImage(icons, image);
    }
  }
  return icons;
}

// The dialog template IDD_CALCULATOR and the icon group IDR_MAINFRAME of the
// compiled resources, as JSON:
//   {"caption", "typeface", "pointSize", "weight", "italic", "style",
//    "exStyle", "cx", "cy", "controls": [{"id", "class", "text", "style",
//    "exStyle", "x", "y", "cx", "cy"}, ...], "icons": [{"width", "height",
//    "argb"}, ...]}
// or {"error": "..."} when the template cannot be read.
std::string DescribeForm(std::span<const uint8_t> res_bytes) {
  std::string error;
  resfile::ResFile file;
  resfile::DialogTemplate dialog;
  if (resfile::ParseResFile(res_bytes, file, error)) {
    const resfile::Resource* dialog_resource = file.Find(resfile::kTypeDialog, IDD_CALCULATOR);
    if (!dialog_resource) {
      error = "the resources hold no dialog " + std::to_string(IDD_CALCULATOR);
    } else {
      resfile::ParseDialogTemplate(dialog_resource->data, dialog, error);
    }
  }
  std::string out = "{";
  if (!error.empty()) {
    AppendField(out, "error", error);
    out.back() = '}';
    return out;
  }
  AppendField(out, "caption", resfile::ToUtf8(dialog.caption));
  AppendField(out, "typeface", resfile::ToUtf8(dialog.typeface));
  AppendField(out, "pointSize", dialog.point_size);
  AppendField(out, "weight", dialog.weight);
  AppendField(out, "italic", dialog.italic ? 1 : 0);
  AppendField(out, "style", dialog.style);
  AppendField(out, "exStyle", dialog.ex_style);
  AppendField(out, "cx", dialog.cx);
  AppendField(out, "cy", dialog.cy);
  out += "\"controls\":[";
  for (const resfile::DialogControl& control : dialog.controls) {
    if (out.back() == '}') {
      out += ',';
    }
    out += '{';
    AppendField(out, "id", control.id);
    AppendField(out, "class", ClassName(control.window_class));
    AppendField(out, "text", control.text.id ? std::string() : resfile::ToUtf8(control.text.name));
    AppendField(out, "style", control.style);
    AppendField(out, "exStyle", control.ex_style);
    AppendField(out, "x", control.x);
    AppendField(out, "y", control.y);
    AppendField(out, "cx", control.cx);
    AppendField(out, "cy", control.cy);
    out.back() = '}';
  }
  out += "],\"icons\":[" + DescribeIcons(file) + "]}";
  return out;
}

// A schedule computes at most this many rows in the page; a longer one
// shows its first rows only, and offers no CSV (tovel-calc writes it whole).
constexpr int32_t kMaxScheduleRows = 100000;

// The CSV of a schedule, kept whole; the sink stops after kMaxScheduleRows.
class CsvText : public plan::TextSink, public plan::RowSink {
 public:
  explicit CsvText(plan::ScheduleColumns columns) : csv_(columns, *this) {}

  void Write(std::string_view text) override { text_ += text; }
  bool ok() const override { return true; }
  bool Row(const plan::ScheduleRow& row) override {
    if (row.number > kMaxScheduleRows) {
      return false;
    }
    return csv_.Row(row);
  }

  plan::CsvSchedule& csv() { return csv_; }
  std::string& text() { return text_; }

 private:
  std::string text_;
  plan::CsvSchedule csv_;
};

std::string FieldText(int id) {
  char buffer[kFieldTextCapacity];
  const int length = TovelGetFieldText(id, buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The field's text without white space at either end, which a field reader
// skips before a number and the command line's shell strips.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Why a field's text is not what a schedule takes, or nothing when it is:
// the whole text one number of the field grammar (amounts and the rate) or
// one whole number from 1 to 2^31 - 1 (the two counts), as tovel-calc
// takes its arguments.
std::optional<std::string_view> FieldProblem(std::string_view text, bool whole) {
  if (text.empty()) {
    return "empty";
  }
  if (whole) {
    const std::optional<ScannedInteger> number = ScanInteger(text, ScanMode::kStrict);
    if (!number) {
      return "not-whole";
    }
    int64_t value = 0;
    for (const char c : number->digits) {
      value = value * 10 + (c - '0');
      if (value > INT32_MAX) {
        return "too-large";
      }
    }
    if (value == 0 || number->negative) {
      return "too-small";
    }
    return std::nullopt;
  }
  if (!ScanDecimal(text, ScanMode::kStrict)) {
    return "not-number";
  }
  return std::nullopt;
}

// The outcome of a schedule request.
enum ScheduleStatus {
  kScheduleWhole = 0,  // the text is the whole CSV
  kScheduleCut = 1,    // the CSV of the first kMaxScheduleRows rows, no totals
  kScheduleRefused = 2,
};

// The schedule of the loan in the four fields, under a preset and a method;
// text_out is the CSV or, refused, "field <id> <why>" or "plan <problem>
// <minor unit in hundredths> [<instalment text>]".
int MakeSchedule(int preset, int method, std::string& text_out) {
  struct Field {
    int id;
    bool whole;
  };
  constexpr Field kFields[] = {{IDC_PRINCIPAL, false},
                               {IDC_ANNUAL_RATE, false},
                               {IDC_PAYMENTS_PER_YEAR, true},
                               {IDC_PAYMENT_COUNT, true}};
  std::string texts[4];
  for (int i = 0; i < 4; ++i) {
    texts[i] = std::string(Trimmed(FieldText(kFields[i].id)));
    if (const std::optional<std::string_view> why = FieldProblem(texts[i], kFields[i].whole)) {
      text_out = "field " + std::to_string(kFields[i].id) + " " + std::string(*why);
      return kScheduleRefused;
    }
  }
  const std::span<const plan::Preset> presets = plan::Presets();
  if (preset < 0 || static_cast<std::size_t>(preset) >= presets.size()) {
    text_out = "plan other";
    return kScheduleRefused;
  }
  // The plan as tovel-calc makes it of its arguments: the loan's texts
  // (read as the fields read them, with 返済額計算's instalment), the
  // preset and the method.
  plan::Plan plan;
  plan.loan = {texts[0], texts[1], texts[2], texts[3]};
  plan.policy = presets[static_cast<std::size_t>(preset)].policy;
  plan.method = method == 1 ? plan::Method::kEqualPrincipal : plan::Method::kLevel;

  const plan::Loan loan = plan::LoanOf(plan.loan);

  plan::PlanRefusal refusal{};
  const std::optional<plan::Schedule> schedule = plan::Schedule::Make(loan, plan, refusal);
  if (!schedule) {
    text_out = "plan " + std::string(plan::ProblemName(refusal.problem)) + " " +
               std::to_string(plan.policy.minor_unit());
    if (refusal.problem == plan::PlanProblem::kNotFinite && !plan.policy.integral()) {
      text_out += " " + FormatAmount(loan.installment);
    }
    return kScheduleRefused;
  }
  CsvText csv({false, false});
  csv.csv().Begin();
  const std::optional<plan::ScheduleTotals> totals = schedule->Run(csv);
  if (!totals) {
    text_out = std::move(csv.text());
    return kScheduleCut;
  }
  csv.csv().End(*totals, schedule->notes());
  text_out = std::move(csv.text());
  return kScheduleWhole;
}

}  // namespace
}  // namespace tovel::web

extern "C" {

// The description of the form (see DescribeForm), NUL-terminated UTF-8; it
// stays valid until the next call.
__attribute__((export_name("tovel_describe_form"))) const char* TovelDescribeForm() {
  static std::string description;
  description = tovel::web::DescribeForm(tovel::form::EmbeddedResources());
  return description.c_str();
}

// "返済額計算" and "元金計算" over the page's fields.
__attribute__((export_name("tovel_calc_payment"))) void TovelCalcPayment() {
  tovel::web::PageFields fields;
  tovel::CalcPayment(fields);
}

__attribute__((export_name("tovel_calc_principal"))) void TovelCalcPrincipal() {
  tovel::web::PageFields fields;
  tovel::CalcPrincipal(fields);
}

// The names of the rounding presets, as JSON: ["exact", "yen-floor", ...].
__attribute__((export_name("tovel_schedule_presets"))) const char* TovelSchedulePresets() {
  static std::string names;
  names = "[";
  for (const tovel::plan::Preset& preset : tovel::plan::Presets()) {
    if (names.size() > 1) {
      names += ',';
    }
    tovel::web::AppendJsonString(names, preset.name);
  }
  names += ']';
  return names.c_str();
}

namespace {
std::string schedule_text;
}

// The schedule of the loan in the page's fields under preset number
// `preset` (of tovel_schedule_presets) and method 0 (level) or 1 (equal
// principal); returns its status (see ScheduleStatus). Its text is at
// tovel_schedule_text(), tovel_schedule_size() bytes, until the next call.
__attribute__((export_name("tovel_schedule"))) int TovelSchedule(int preset, int method) {
  schedule_text.clear();
  schedule_text.shrink_to_fit();
  return tovel::web::MakeSchedule(preset, method, schedule_text);
}

__attribute__((export_name("tovel_schedule_text"))) const char* TovelScheduleText() {
  return schedule_text.data();
}

__attribute__((export_name("tovel_schedule_size"))) int TovelScheduleSize() {
  return static_cast<int>(schedule_text.size());
}

}  // extern "C"

#include "web/form_description.h"

#include <string>

#include "plan/rounding.h"
#include "res/form.h"
#include "resfile/res_file.h"
#include "texts/plan_texts.h"
#include "web/json_text.h"
#include "web/schedule_job.h"

namespace tovel::web {
namespace {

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
void WriteIconImage(JsonWriter& json, const resfile::IconImage& image) {
  std::string argb;
  argb.reserve(image.argb.size() * 8);
  for (const uint32_t pixel : image.argb) {
    AppendHex(argb, pixel, 8);
  }
  json.BeginObject()
      .Member("width", image.width)
      .Member("height", image.height)
      .Member("argb", argb)
      .EndObject();
}

// The images of the icon group IDR_MAINFRAME; those that cannot be read are
// left out (the page then does without them).
void WriteIcons(JsonWriter& json, const resfile::ResFile& file) {
  json.Key("icons").BeginArray();
  std::string error;
  const resfile::Resource* group_resource = file.Find(resfile::kTypeGroupIcon, IDR_MAINFRAME);
  resfile::IconGroup group;
  if (group_resource && resfile::ParseIconGroup(group_resource->data, group, error)) {
    for (const resfile::IconGroupEntry& entry : group.entries) {
      const resfile::Resource* image_resource = file.Find(resfile::kTypeIcon, entry.icon_id);
      resfile::IconImage image;
      if (image_resource && resfile::ParseIconImage(image_resource->data, image, error)) {
        WriteIconImage(json, image);
      }
    }
  }
  json.EndArray();
}

void WriteControls(JsonWriter& json, const resfile::DialogTemplate& dialog) {
  json.Key("controls").BeginArray();
  for (const resfile::DialogControl& control : dialog.controls) {
    json.BeginObject()
        .Member("id", control.id)
        .Member("class", ClassName(control.window_class))
        .Member("text", control.text.id ? std::string() : resfile::ToUtf8(control.text.name))
        .Member("style", control.style)
        .Member("exStyle", control.ex_style)
        .Member("x", control.x)
        .Member("y", control.y)
        .Member("cx", control.cx)
        .Member("cy", control.cy)
        .EndObject();
  }
  json.EndArray();
}

// The ids the page's code refers to by role, and the fields the commands
// read with the grammar each is read in (arith/field_value.h).
void WriteIds(JsonWriter& json) {
  json.Key("ids")
      .BeginObject()
      .Member("ok", form::kIdOk)
      .Member("cancel", form::kIdCancel)
      .Member("calcPayment", IDC_CALC_PAYMENT)
      .Member("calcPrincipal", IDC_CALC_PRINCIPAL)
      .Member("principal", IDC_PRINCIPAL)
      .Member("rate", IDC_ANNUAL_RATE)
      .Member("perYear", IDC_PAYMENTS_PER_YEAR)
      .Member("count", IDC_PAYMENT_COUNT)
      .Member("installment", IDC_PAYMENT_AMOUNT)
      .Member("total", IDC_TOTAL_REPAYMENT)
      .EndObject();
  struct Read {
    int id;
    const char* grammar;
  };
  constexpr Read kReads[] = {{IDC_PRINCIPAL, "decimal"},
                             {IDC_ANNUAL_RATE, "decimal"},
                             {IDC_PAYMENTS_PER_YEAR, "integer"},
                             {IDC_PAYMENT_COUNT, "integer"},
                             {IDC_PAYMENT_AMOUNT, "decimal"}};
  json.Key("fields").BeginArray();
  for (const Read& read : kReads) {
    json.BeginObject().Member("id", read.id).Member("reads", read.grammar).EndObject();
  }
  json.EndArray();
}

void WriteStyles(JsonWriter& json) {
  namespace s = form::style;
  json.Key("styles")
      .BeginObject()
      .Member("wsVisible", s::kWsVisible)
      .Member("wsDisabled", s::kWsDisabled)
      .Member("wsBorder", s::kWsBorder)
      .Member("wsTabStop", s::kWsTabStop)
      .Member("bsTypeMask", s::kBsTypeMask)
      .Member("bsDefPushButton", s::kBsDefPushButton)
      .Member("esCenter", s::kEsCenter)
      .Member("esRight", s::kEsRight)
      .Member("esPassword", s::kEsPassword)
      .Member("esReadOnly", s::kEsReadOnly)
      .Member("ssTypeMask", s::kSsTypeMask)
      .Member("ssCenter", s::kSsCenter)
      .Member("ssRight", s::kSsRight)
      .EndObject();
}

void WriteSchedule(JsonWriter& json) {
  json.Key("schedule").BeginObject();
  json.Key("fields").BeginArray();
  for (const ScheduleField& field : kScheduleFields) {
    json.BeginObject().Member("id", field.id).Member("part", field.part).EndObject();
  }
  json.EndArray();
  json.Member("maxRows", kMaxScheduleRows);
  json.Key("presets").BeginArray();
  for (const plan::Preset& preset : plan::Presets()) {
    json.BeginObject()
        .Member("name", preset.name)
        .Member("description", preset.description)
        .EndObject();
  }
  json.EndArray();
  json.Key("methods").BeginArray();
  for (const ScheduleMethod& method : kScheduleMethods) {
    json.String(method.name);
  }
  json.EndArray();
  // The table's headings in the page's language, from the shared table.
  const auto heading = [](texts::PlanText text) {
    return texts::Template(text, Language::kJapanese);
  };
  json.Key("headings")
      .BeginObject()
      .Member("number", heading(texts::PlanText::kHeadingNumber))
      .Member("installment", heading(texts::PlanText::kHeadingInstallment))
      .Member("interest", heading(texts::PlanText::kHeadingInterest))
      .Member("principal", heading(texts::PlanText::kHeadingPrincipal))
      .Member("balance", heading(texts::PlanText::kHeadingBalance))
      .Member("total", heading(texts::PlanText::kHeadingTotal))
      .EndObject();
  json.EndObject();
}

}  // namespace

std::optional<std::string> DescribeForm(std::span<const uint8_t> res_bytes, std::string& error) {
  error.clear();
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
  if (!error.empty()) {
    return std::nullopt;
  }
  JsonWriter json;
  json.BeginObject();
  json.Member("caption", resfile::ToUtf8(dialog.caption))
      .Member("typeface", resfile::ToUtf8(dialog.typeface))
      .Member("pointSize", dialog.point_size)
      .Member("weight", dialog.weight)
      .Member("italic", dialog.italic ? 1 : 0)
      .Member("style", dialog.style)
      .Member("exStyle", dialog.ex_style)
      .Member("cx", dialog.cx)
      .Member("cy", dialog.cy);
  WriteControls(json, dialog);
  WriteIcons(json, file);
  WriteIds(json);
  json.Member("editTextLimit", kEditTextLimit);
  WriteStyles(json);
  WriteSchedule(json);
  json.EndObject();
  return std::move(json.text());
}

}  // namespace tovel::web

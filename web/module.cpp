// The page's WebAssembly module (a WASI reactor, no main): the calculator's
// compiled resources read with resfile/ at start, handed to the page as a
// description of the dialog, and the two calculation commands over the
// page's fields. The page reaches its fields through two functions it
// provides to the module (module "tovel"), shaped like GetWindowTextA and
// SetWindowTextA: field texts cross as bytes, which the page encodes as
// UTF-8, as the desktop program does.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "commands/calc_commands.h"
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
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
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
  for (const uint32_t pixel : image.argb)
    AppendHex(out, pixel, 8);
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
  if (!group_resource || !resfile::ParseIconGroup(group_resource->data, group, error))
    return icons;
  for (const resfile::IconGroupEntry& entry : group.entries) {
    const resfile::Resource* image_resource = file.Find(resfile::kTypeIcon, entry.icon_id);
    resfile::IconImage image;
    if (image_resource && resfile::ParseIconImage(image_resource->data, image, error)) {
      if (!icons.empty())
        icons += ',';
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
    if (out.back() == '}')
      out += ',';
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

}  // extern "C"

// The page's WebAssembly module (a WASI reactor, no main): the dialog's two
// calculation commands over the page's fields. The page reaches its fields
// through two functions it provides to the module (module "tovel"), shaped
// like GetWindowTextA and SetWindowTextA: field texts cross as bytes, which
// the page encodes as UTF-8, as the desktop program does.
#include "commands/calc_commands.h"

// Provided by the page.
extern "C" {
__attribute__((import_module("tovel"), import_name("get_field_text"))) int TovelGetFieldText(
    int id, char* buffer, int capacity);
__attribute__((import_module("tovel"), import_name("set_field_text"))) void TovelSetFieldText(
    int id, const char* text);
}

namespace {

class PageFields : public tovel::FieldAccess {
 public:
  int GetFieldText(int id, char* buffer, int capacity) override {
    return TovelGetFieldText(id, buffer, capacity);
  }
  void SetFieldText(int id, const char* text) override { TovelSetFieldText(id, text); }
};

}  // namespace

extern "C" {

// "返済額計算" and "元金計算" over the page's fields.
__attribute__((export_name("tovel_calc_payment"))) void TovelCalcPayment() {
  PageFields fields;
  tovel::CalcPayment(fields);
}

__attribute__((export_name("tovel_calc_principal"))) void TovelCalcPrincipal() {
  PageFields fields;
  tovel::CalcPrincipal(fields);
}

}  // extern "C"

// The calculator's cases, one table for the tests of every front end: the
// unit tests of the commands, the desktop dialog's tests and the end-to-end
// tests of Tovel.exe each run them through their own wiring. Plain data:
// texts are UTF-8 (each front end hands them to its fields in its own
// encoding), ids are the form's numbers written out, so that the tables also
// check res/resource.h.
#pragma once

#include <cstdint>

namespace tovel::cases {

// The form's controls in template order, which is also their creation order
// and tab order (labels take no focus).
enum class Kind { kLabel, kEdit, kButton };
struct Control {
  int32_t id;
  Kind kind;
  const char* text;      // the label's or the button's; edits start empty
  int16_t x, y, cx, cy;  // dialog units
  uint32_t style;
};
inline constexpr Control kControls[] = {
    {-1, Kind::kLabel, "元金[円]", 7, 7, 60, 14, 0x50020000},
    {1000, Kind::kEdit, "", 80, 7, 60, 14, 0x50810080},
    {-1, Kind::kLabel, "年利[%]", 7, 27, 60, 14, 0x50020000},
    {1001, Kind::kEdit, "", 80, 27, 60, 14, 0x50810080},
    {-1, Kind::kLabel, "年間返済回数", 7, 47, 60, 14, 0x50020000},
    {1002, Kind::kEdit, "", 80, 47, 60, 14, 0x50810080},
    {-1, Kind::kLabel, "総返済回数", 7, 67, 60, 14, 0x50020000},
    {1003, Kind::kEdit, "", 80, 67, 60, 14, 0x50810080},
    {-1, Kind::kLabel, "1回あたり返済額", 7, 87, 60, 14, 0x50020000},
    {1004, Kind::kEdit, "", 80, 87, 60, 14, 0x50810080},
    {-1, Kind::kLabel, "総返済額", 7, 107, 60, 14, 0x50020000},
    {1007, Kind::kEdit, "", 80, 107, 60, 14, 0x50810880},  // read-only
    {1005, Kind::kButton, "返済額計算", 150, 87, 60, 14, 0x50010000},
    {1006, Kind::kButton, "元金計算", 150, 7, 60, 14, 0x50010000},
    {1, Kind::kButton, "終了", 234, 7, 50, 14, 0x50010001},  // the default button
};

// The controls Tab visits, from the principal field on; one more Tab comes
// back to the principal field.
inline constexpr int32_t kTabOrder[] = {1000, 1001, 1002, 1003, 1004, 1007, 1005, 1006, 1};

// The texts of the six edit fields, in the form's order.
struct Fields {
  const char* principal;    // 1000
  const char* rate;         // 1001
  const char* per_year;     // 1002
  const char* count;        // 1003
  const char* installment;  // 1004
  const char* total;        // 1007, read-only
};

// Each field's id and its text in Fields.
struct FieldId {
  int32_t id;
  const char* Fields::*text;
};
inline constexpr FieldId kFieldIds[] = {
    {1000, &Fields::principal}, {1001, &Fields::rate},        {1002, &Fields::per_year},
    {1003, &Fields::count},     {1004, &Fields::installment}, {1007, &Fields::total},
};

// The button pressed: "返済額計算" (1005) or "元金計算" (1006).
enum class Command { kNone, kPayment, kPrincipal };

struct Step {
  Command command;
  Fields want;  // every field afterwards
};

// Columns: name, the fields' texts before, then one or two presses, each
// with every field's text afterwards. A command writes only its two output
// fields; every other text stays exactly as it was.
struct CommandCase {
  const char* name;
  Fields before;
  Step first;
  Step then;  // Command::kNone when there is no second press
};

inline constexpr Step kNoStep = {Command::kNone, {}};

inline constexpr CommandCase kCommandCases[] = {
    {"payment_two_monthly_repayments",
     {"100", "12", "12", "2", "", ""},
     {Command::kPayment, {"100", "12", "12", "2", "50.75", "101.50"}},
     kNoStep},
    {"principal_from_instalment",
     {"", "12", "12", "2", "50", ""},
     {Command::kPrincipal, {"98.52", "12", "12", "2", "50", "100.00"}},
     kNoStep},
    // The displayed instalment is rounded to two decimals, so computing the
    // principal back from it does not give the principal first typed.
    {"principal_reads_displayed_instalment",
     {"100", "6", "12", "12", "", ""},
     {Command::kPayment, {"100", "6", "12", "12", "8.61", "103.28"}},
     {Command::kPrincipal, {"100.04", "6", "12", "12", "8.61", "103.32"}}},
    {"all_empty_principal_reads_zero",
     {"", "", "", "", "", ""},
     {Command::kPrincipal, {"0.00", "", "", "", "", "0.00"}},
     kNoStep},
    // No repayments: 100 divided by an empty sum is infinite, and the total
    // is 0 times that infinity.
    {"no_count_gives_infinities",
     {"100", "12", "12", "", "", ""},
     {Command::kPayment, {"100", "12", "12", "", "1.#J", "-1.#J"}},
     kNoStep},
    // A grouping comma ends the number: "1,000" reads as 1.
    {"grouping_comma_ends_number",
     {"1,000", "12", "12", "1", "", ""},
     {Command::kPayment, {"1,000", "12", "12", "1", "1.01", "1.01"}},
     kNoStep},
    {"grouping_comma_two_repayments",
     {"1,000", "12", "12", "2", "", ""},
     {Command::kPayment, {"1,000", "12", "12", "2", "0.51", "1.02"}},
     kNoStep},
    {"one_same_as_grouped_thousand",
     {"1", "12", "12", "2", "", ""},
     {Command::kPayment, {"1", "12", "12", "2", "0.51", "1.02"}},
     kNoStep},
    // The principal keeps exactly the text typed, blanks and all, and the
    // instalment it held before is replaced.
    {"typed_principal_kept",
     {"  100  ", "12", "12", "2", "9", ""},
     {Command::kPayment, {"  100  ", "12", "12", "2", "50.75", "101.50"}},
     kNoStep},
    // Neither the field an amount is read from nor any input is rewritten,
    // whatever it holds around the number.
    {"inputs_kept_with_blanks_and_yen",
     {"  100 円 ", " 12", "12 ", "2", "", ""},
     {Command::kPayment, {"  100 円 ", " 12", "12 ", "2", "50.75", "101.50"}},
     kNoStep},
    // Non-ASCII text crosses as bytes of 0x80 and above: full-width digits
    // are no digits, and a yen sign after the digits ends the number.
    {"full_width_digits_read_as_zero",
     {"１００", "12", "12", "2", "", ""},
     {Command::kPayment, {"１００", "12", "12", "2", "0.00", "0.00"}},
     kNoStep},
    {"yen_sign_ends_number",
     {"100円", "12", "12", "2", "", ""},
     {Command::kPayment, {"100円", "12", "12", "2", "50.75", "101.50"}},
     kNoStep},
};

inline void NoCommandCaseOfThisName() {}

// The case of this name, for the front ends' own wiring tests; a name that
// is not in the table does not compile.
consteval const CommandCase& Case(const char* name) {
  for (const CommandCase& c : kCommandCases) {
    const char* a = c.name;
    const char* b = name;
    while (*a != '\0' && *a == *b) {
      ++a;
      ++b;
    }
    if (*a == *b) {
      return c;
    }
  }
  // Reaching a call that is not a constant expression stops the compilation
  // (and builds without exceptions, such as WASI's, take it too).
  return NoCommandCaseOfThisName(), kCommandCases[0];
}

}  // namespace tovel::cases

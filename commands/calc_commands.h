// The two calculation commands of the calculator: as functions from the
// fields' texts to the answer's texts and values, and as the dialog runs
// them, over any store of field texts keyed by control identifier (the ids
// of res/form.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovel {

// The four texts a command reads, exactly as a field holds them (any bytes;
// each is read by the lenient field readers of arith/field_value.h).
struct FieldTexts {
  std::string_view amount;  // the principal (Payment) or the instalment (Principal)
  std::string_view annual_rate;
  std::string_view per_year;
  std::string_view count;
};

// The values the field readers made of the four texts.
struct FieldValues {
  double amount;
  double annual_rate;
  int32_t per_year;
  int32_t count;
};

// One amount of an answer: the double and the text the dialog shows for it
// (FormatAmount of the double).
struct AnswerAmount {
  double value;
  std::string text;
};

// A command's answer: the amount it computes (the instalment for Payment,
// the principal for Principal), the total repaid, and the inputs as read.
struct Answer {
  AnswerAmount amount;
  AnswerAmount total;
  FieldValues inputs;
};

// "返済額計算": the instalment for a principal (ComputeInstallment).
Answer Payment(const FieldTexts& texts);

// "元金計算": the principal an instalment repays (ComputePrincipal).
Answer Principal(const FieldTexts& texts);

// Access to the text of the dialog's fields, shaped like the Win32 calls it
// stands for (GetDlgItem + GetWindowTextA / SetWindowTextA).
class FieldAccess {
 public:
  virtual ~FieldAccess() = default;

  // Copies at most capacity - 1 bytes of field id's text and a terminating
  // zero byte into buffer; returns the number of text bytes copied.
  virtual int GetFieldText(int id, char* buffer, int capacity) = 0;

  // Replaces the text of field id, also when it is unchanged.
  virtual void SetFieldText(int id, const char* text) = 0;
};

// The dialog's "返済額計算" button: reads IDC_PRINCIPAL, IDC_ANNUAL_RATE,
// IDC_PAYMENTS_PER_YEAR and IDC_PAYMENT_COUNT in that order, each through
// one buffer of kFieldTextCapacity bytes (a text ends at its first zero
// byte), then writes Payment's instalment to IDC_PAYMENT_AMOUNT and its
// total to IDC_TOTAL_REPAYMENT.
void CalcPayment(FieldAccess& fields);

// The dialog's "元金計算" button: reads IDC_PAYMENT_AMOUNT, IDC_ANNUAL_RATE,
// IDC_PAYMENTS_PER_YEAR and IDC_PAYMENT_COUNT in that order, as CalcPayment
// does, then writes Principal's principal to IDC_PRINCIPAL and its total to
// IDC_TOTAL_REPAYMENT.
void CalcPrincipal(FieldAccess& fields);

}  // namespace tovel

#include "commands/calc_commands.h"

#include <cstring>
#include <string>
#include <string_view>

#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "res/form.h"

namespace tovel {

namespace {

FieldValues Read(const FieldTexts& texts) {
  return FieldValues{ParseDecimalField(texts.amount), ParseDecimalField(texts.annual_rate),
                     ParseIntegerField(texts.per_year), ParseIntegerField(texts.count)};
}

Answer MakeAnswer(const LoanResult& result, const FieldValues& inputs) {
  return Answer{{result.amount, FormatAmount(result.amount)},
                {result.total, FormatAmount(result.total)},
                inputs};
}

// The one text buffer of a command: every field it reads and every result it
// writes passes through it, as with the dialog's own GetWindowText and
// SetWindowText calls.
class FieldBuffer {
 public:
  explicit FieldBuffer(FieldAccess& fields) : fields_(fields) {}

  // Reads field id and returns its text. The count the field reports is
  // trusted only within the buffer, and the text ends at its first zero byte.
  std::string Read(int id) {
    constexpr int kCapacity = static_cast<int>(kFieldTextCapacity);
    text_[0] = '\0';
    int copied = fields_.GetFieldText(id, text_, kCapacity);
    if (copied < 0) {
      copied = 0;
    }
    if (copied > kCapacity - 1) {
      copied = kCapacity - 1;
    }
    text_[copied] = '\0';
    return std::string(text_, std::strlen(text_));
  }

  // Writes text (an amount, at most kMaxAmountTextLength bytes) to field id.
  void Write(int id, const std::string& text) {
    const std::size_t length = text.copy(text_, kFieldTextCapacity - 1);
    text_[length] = '\0';
    fields_.SetFieldText(id, text_);
  }

 private:
  FieldAccess& fields_;
  char text_[kFieldTextCapacity];
};

// Reads the command's four fields in order: the amount field, then the rate,
// the repayments per year and the count.
struct ReadFields {
  std::string amount;
  std::string annual_rate;
  std::string per_year;
  std::string count;

  ReadFields(FieldBuffer& buffer, int amount_id)
      : amount(buffer.Read(amount_id)),
        annual_rate(buffer.Read(IDC_ANNUAL_RATE)),
        per_year(buffer.Read(IDC_PAYMENTS_PER_YEAR)),
        count(buffer.Read(IDC_PAYMENT_COUNT)) {}

  FieldTexts texts() const { return FieldTexts{amount, annual_rate, per_year, count}; }
};

}  // namespace

Answer Payment(const FieldTexts& texts) {
  const FieldValues in = Read(texts);
  return MakeAnswer(ComputeInstallment(in.amount, in.annual_rate, in.per_year, in.count), in);
}

Answer Principal(const FieldTexts& texts) {
  const FieldValues in = Read(texts);
  return MakeAnswer(ComputePrincipal(in.amount, in.annual_rate, in.per_year, in.count), in);
}

void CalcPayment(FieldAccess& fields) {
  FieldBuffer buffer(fields);
  const Answer answer = Payment(ReadFields(buffer, IDC_PRINCIPAL).texts());
  buffer.Write(IDC_PAYMENT_AMOUNT, answer.amount.text);
  buffer.Write(IDC_TOTAL_REPAYMENT, answer.total.text);
}

void CalcPrincipal(FieldAccess& fields) {
  FieldBuffer buffer(fields);
  const Answer answer = Principal(ReadFields(buffer, IDC_PAYMENT_AMOUNT).texts());
  buffer.Write(IDC_PRINCIPAL, answer.amount.text);
  buffer.Write(IDC_TOTAL_REPAYMENT, answer.total.text);
}

}  // namespace tovel

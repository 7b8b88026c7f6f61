#include "commands/calc_commands.h"

#include <cstring>
#include <string>
#include <string_view>

#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "res/form.h"

namespace tovel {

namespace {

// The one text buffer of a command: every field it reads and every result it
// writes passes through it, as with the dialog's own GetWindowText and
// SetWindowText calls.
class FieldBuffer {
 public:
  explicit FieldBuffer(FieldAccess& fields) : fields_(fields) {}

  // Reads field id and returns its text. The count the field reports is
  // trusted only within the buffer, and the text ends at its first zero byte.
  std::string_view Read(int id) {
    constexpr int kCapacity = static_cast<int>(kFieldTextCapacity);
    text_[0] = '\0';
    int copied = fields_.GetFieldText(id, text_, kCapacity);
    if (copied < 0)
      copied = 0;
    if (copied > kCapacity - 1)
      copied = kCapacity - 1;
    text_[copied] = '\0';
    return std::string_view(text_, std::strlen(text_));
  }

  // Writes value as fixed-point text with two decimals to field id.
  void WriteAmount(int id, double value) {
    const std::string formatted = FormatAmount(value);
    const std::size_t length = formatted.copy(text_, kFieldTextCapacity - 1);
    text_[length] = '\0';
    fields_.SetFieldText(id, text_);
  }

 private:
  FieldAccess& fields_;
  char text_[kFieldTextCapacity];
};

}  // namespace

void CalcPayment(FieldAccess& fields) {
  FieldBuffer buffer(fields);
  const double principal = ParseDecimalField(buffer.Read(IDC_PRINCIPAL));
  const double annual_rate = ParseDecimalField(buffer.Read(IDC_ANNUAL_RATE));
  const int32_t per_year = ParseIntegerField(buffer.Read(IDC_PAYMENTS_PER_YEAR));
  const int32_t count = ParseIntegerField(buffer.Read(IDC_PAYMENT_COUNT));

  const LoanResult result = ComputeInstallment(principal, annual_rate, per_year, count);
  buffer.WriteAmount(IDC_PAYMENT_AMOUNT, result.amount);
  buffer.WriteAmount(IDC_TOTAL_REPAYMENT, result.total);
}

void CalcPrincipal(FieldAccess& fields) {
  FieldBuffer buffer(fields);
  const double installment = ParseDecimalField(buffer.Read(IDC_PAYMENT_AMOUNT));
  const double annual_rate = ParseDecimalField(buffer.Read(IDC_ANNUAL_RATE));
  const int32_t per_year = ParseIntegerField(buffer.Read(IDC_PAYMENTS_PER_YEAR));
  const int32_t count = ParseIntegerField(buffer.Read(IDC_PAYMENT_COUNT));

  const LoanResult result = ComputePrincipal(installment, annual_rate, per_year, count);
  buffer.WriteAmount(IDC_PRINCIPAL, result.amount);
  buffer.WriteAmount(IDC_TOTAL_REPAYMENT, result.total);
}

}  // namespace tovel

#include "arith/level_payment.h"

#include <cmath>
#include <limits>

#include "arith/discount_loop.h"
#include "arith/wide_float.h"

namespace tovel {
namespace {

using wide::FromDouble;
using wide::ToDouble;

// b = PeriodRate + 1, in double arithmetic; a NaN rate is b itself.
double PeriodFactor(double annual_rate, int32_t payments_per_year) {
  const double rate = PeriodRate(annual_rate, payments_per_year);
  return std::isnan(rate) ? rate : rate + 1.0;
}

// count * amount, rounded to double by way of the wide format.
double Total(int32_t count, double amount) {
  return ToDouble(wide::Mul(FromDouble(static_cast<double>(count)), FromDouble(amount)));
}

}  // namespace

// The divisor is exact (below 2^38); its zero and a NaN rate are spelled out
// so that the NaN is the same on every processor.
double PeriodRate(double annual_rate, int32_t payments_per_year) {
  if (std::isnan(annual_rate)) {
    return wide::Quiet(annual_rate);
  }
  const double divisor = static_cast<double>(payments_per_year) * 100.0;
  if (divisor == 0) {
    if (annual_rate == 0) {
      return wide::DefaultNaN();
    }
    return std::copysign(std::numeric_limits<double>::infinity(), annual_rate);
  }
  return annual_rate / divisor;
}

LoanResult ComputeInstallment(double principal, double annual_rate, int32_t payments_per_year,
                              int32_t payment_count) {
  const internal::DiscountState st =
      internal::RunDiscountLoop(PeriodFactor(annual_rate, payments_per_year), payment_count,
                                internal::Formula::kInstallment, principal);
  const double factor = ToDouble(st.factor);
  const double amount =
      ToDouble(wide::Div(wide::Mul(FromDouble(factor), FromDouble(principal)), st.sum));
  return {amount, Total(payment_count, amount)};
}

LoanResult ComputePrincipal(double installment, double annual_rate, int32_t payments_per_year,
                            int32_t payment_count) {
  const internal::DiscountState st =
      internal::RunDiscountLoop(PeriodFactor(annual_rate, payments_per_year), payment_count,
                                internal::Formula::kPrincipal, installment);
  const double amount = ToDouble(wide::Div(wide::Mul(st.sum, FromDouble(installment)), st.factor));
  return {amount, Total(payment_count, installment)};
}

}  // namespace tovel

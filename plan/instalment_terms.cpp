#include "plan/instalment_terms.h"

#include <cmath>

#include "arith/discount_loop.h"
#include "arith/level_payment.h"
#include "arith/wide_float.h"

namespace tovel::plan {
namespace {

// The compound factor b^m and the discount sum S_n of `count` instalments:
// m = n at the end of the period, m = n - 1 at the start (S_n is then one
// pass of "S += B" past the loop of n - 1 passes, as the loop would add it).
struct Factors {
  wide::WideFloat factor;
  wide::WideFloat sum;
};

Factors FactorsOf(double annual_rate, int32_t per_year, int32_t count, Due due) {
  const double rate = PeriodRate(annual_rate, per_year);
  const double b = std::isnan(rate) ? rate : rate + 1.0;
  if (due == Due::kEnd) {
    const internal::DiscountState st = internal::RunDiscountLoop(b, count);
    return {st.factor, st.sum};
  }
  const internal::DiscountState st = internal::RunDiscountLoop(b, count - 1);
  return {st.factor, wide::Add(st.sum, st.factor)};
}

}  // namespace

double LevelInstallment(double principal, double annual_rate, int32_t per_year, int32_t count,
                        double balloon, Due due) {
  if (balloon == 0 && due == Due::kEnd) {
    return ComputeInstallment(principal, annual_rate, per_year, count).amount;
  }
  const Factors f = FactorsOf(annual_rate, per_year, count, due);
  const wide::WideFloat grown =
      wide::Mul(wide::FromDouble(wide::ToDouble(f.factor)), wide::FromDouble(principal));
  return wide::ToDouble(wide::Div(wide::Add(grown, wide::FromDouble(-balloon)), f.sum));
}

double GrownPrincipal(double principal, double annual_rate, int32_t per_year, int32_t count,
                      Due due) {
  const Factors f = FactorsOf(annual_rate, per_year, count, due);
  return wide::ToDouble(
      wide::Mul(wide::FromDouble(wide::ToDouble(f.factor)), wide::FromDouble(principal)));
}

}  // namespace tovel::plan

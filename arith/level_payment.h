// Level-payment loan arithmetic: the instalment that repays a principal, and
// the principal that an instalment repays.
//
// Rounding model. Every operation rounds its exact result to a 53-bit
// significand, to nearest with ties to even. The period factor b and every
// result are IEEE doubles. The discount sum S = 1 + b + ... + b^(n-1), the
// compound factor B = b^n, the product before the final division and the
// quotient before it is returned are held with 53-bit significands but with a
// wide exponent range: finite up to (2 - 2^-52) * 2^16383, gradual underflow
// below 2^-16382 in steps of 2^-16434. A wide value becomes a double by a
// second rounding (to infinity, to a subnormal or to zero where it leaves the
// double range). NaNs produced here are the x86 default NaN (sign bit set,
// quiet, no payload) on every platform; a NaN argument comes back quieted, and
// where two NaNs meet in an operation the one chosen is the one an x87 unit
// chooses: a quiet NaN over a signalling one, otherwise the larger
// significand, the positive one on equal significands.
//
// b = annualRate / (paymentsPerYear * 100) + 1, the divisor computed exactly
// in double, so 42,949,673 repayments a year at 12 % give b just above 1. S
// and B come from n passes of "S += B; B *= b", starting from S = 0, B = 1 (no
// pass for n <= 0): no closed form, no power function. The passes run at about
// the speed of a plain double loop, and stop early, with the same result, once
// the state no longer changes.
#pragma once

#include <cstdint>

namespace tovel {

struct LoanResult {
  double amount;  // the instalment, or the principal
  double total;   // paymentCount * the instalment
};

// instalment = (double(B) * principal) / S; total = paymentCount * instalment.
LoanResult ComputeInstallment(double principal, double annualRate, int32_t paymentsPerYear,
                              int32_t paymentCount);

// principal = (S * installment) / B; total = paymentCount * installment.
LoanResult ComputePrincipal(double installment, double annualRate, int32_t paymentsPerYear,
                            int32_t paymentCount);

}  // namespace tovel

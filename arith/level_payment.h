// Level-payment loan arithmetic: the instalment that repays a principal, and
// the principal that an instalment repays. This header is the one statement
// of the rounding model and of the loop's early stop; arith/wide_float.h and
// arith/discount_loop.h implement them.
//
// Rounding model. Every operation rounds its exact result to a 53-bit
// significand, to nearest with ties to even. The period factor b and every
// result are IEEE doubles. The discount sum S = 1 + b + ... + b^(n-1), the
// compound factor B = b^n, the product before the final division and the
// quotient before it is returned are held in the wide format: 53-bit
// significands with the exponent range of the 80-bit extended format,
// finite up to (2 - 2^-52) * 2^16383 (anything that rounds above is an
// infinity), with gradual underflow below 2^-16382 in steps of 2^-16434, the
// smallest positive value. That is what an x87 unit computes with its
// precision control set to 53 bits. A wide value becomes a double by a second
// rounding (to infinity, to a subnormal or to zero where it leaves the
// double range).
//
// Special values follow the x87 unit on every platform: an invalid operation
// (0 * inf, inf - inf, 0 / 0, inf / inf) gives the default NaN
// 0xFFF8000000000000 (sign bit set, quiet, no payload); a NaN argument comes
// back quieted; where two NaNs meet in an operation the one chosen is the one
// an x87 unit chooses: a quiet NaN over a signalling one, otherwise the larger
// significand (quieted), the positive one on equal significands.
//
// b = annual_rate / (payments_per_year * 100) + 1, the divisor computed
// exactly in double, so 42,949,673 repayments a year at 12 % give b just
// above 1. S and B come from n passes of "S += B; B *= b", starting from
// S = 0, B = 1 (no pass for n <= 0): no closed form, no power function. The
// passes run at about the speed of a plain double loop, and for b within
// about 1e-9 of 1, where runs of hundreds of passes or more round alike, a
// run at a time, exactly.
//
// Early stop. The loop ends before n passes only where the result is already
// that of the n passes: in a state that further passes cannot change (a zero
// rate, both values infinite, a NaN sum, a zero factor) or can only flip back
// and forth (one or two more passes give it back), with the state that all n
// passes would give; or where the ranges that S and B are proven to lie in
// after the remaining passes already decide the result (an infinity, a zero
// or a NaN), with a stand-in for S and B that gives that result. The result
// is always that of the n passes. Elsewhere, at the largest counts for
// 1e-9 < |b - 1| < 4e-7 roughly, it is a finite double that depends on every
// pass, and a count in the billions takes seconds (arith/discount_loop.h says
// where).
#pragma once

#include <cstdint>

namespace tovel {

struct LoanResult {
  double amount;  // the instalment, or the principal
  double total;   // payment_count * the instalment
};

// The period rate i = annual_rate / (payments_per_year * 100), to which the
// period factor adds 1: the divisor exact in double, a NaN rate quieted, a
// zero divisor giving an infinity of the rate's sign (the default NaN for a
// zero rate), so that the result is the same on every processor.
double PeriodRate(double annual_rate, int32_t payments_per_year);

// instalment = (double(B) * principal) / S; total = payment_count * instalment.
LoanResult ComputeInstallment(double principal, double annual_rate, int32_t payments_per_year,
                              int32_t payment_count);

// principal = (S * installment) / B; total = payment_count * installment.
LoanResult ComputePrincipal(double installment, double annual_rate, int32_t payments_per_year,
                            int32_t payment_count);

}  // namespace tovel

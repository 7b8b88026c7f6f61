// The discount sum and compound factor of a level-payment loan, computed in
// the wide format of arith/wide_float.h.
#pragma once

#include <cstdint>

#include "arith/wide_float.h"

namespace tovel::internal {

struct DiscountState {
  wide::WideFloat sum;     // S = 1 + b + ... + b^(count-1)
  wide::WideFloat factor;  // B = b^count
};

// The state after `count` passes of "S += B; B *= b" (rounded as
// arith/level_payment.h states), starting from S = 0, B = 1; no pass when
// count <= 0. The result is bit for bit that of the plain loop; only the time
// differs:
// - the passes run in double arithmetic on values scaled by a power of two
//   wherever that is provably the same rounding, in the wide operations
//   otherwise: about the speed of a plain double loop;
// - for b = 1 + k 2^-52 or 1 - k 2^-53 with k up to 2^22 or 2^22.5 (b - 1 up
//   to 9.3e-10, 1 - b up to 6.6e-10), B's significand changes by the same
//   rounded increment for hundreds of passes or more, and S's by a floor sum
//   of it: such runs are taken in one step each, cut where the increment
//   changes, where S or B leaves its binade and before each tie in the
//   rounding of S or B;
// - the loop stops early in the states of arith/level_payment.h's early stop
//   that further passes cannot change or can only flip back and forth.
DiscountState RunDiscountLoop(double b, int32_t count);

// How the callers of arith/level_payment.h turn S and B into their results,
// with the operations of arith/wide_float.h:
enum class Formula {
  kInstallment,  // ToDouble(Div(Mul(FromDouble(ToDouble(B)), amount), S))
  kPrincipal,    // ToDouble(Div(Mul(S, amount), B))
};

// The state of RunDiscountLoop(b, count), or, when the ranges that S and B
// are proven to lie in after the remaining passes already decide what
// `formula` gives for `amount` (an infinity, a zero or a NaN), a stand-in
// state with the same result: +-1 in place of a finite value, and the signs,
// zeros, infinities and NaN of the true state. The ranges are checked for
// 1/2 < |b| <= 2 from 16,384 passes on; at count 2^31 - 1, b = 1 + d, they
// settle for instance the instalment for |d| >= 4e-7 (B beyond the double
// range) and the principal for d <= -4e-7 (S * amount / B beyond it) and for
// d >= 5.3e-6 (S and B infinite) at ordinary amounts.
//
// Where neither this nor the runs apply, the result is a finite double that
// depends on every pass, and the loop runs pass by pass at the speed of a
// plain double loop: at count 2^31 - 1 with b = 1 + d, for 9.3e-10 < d < 4e-7
// and -4e-7 < d < -6.6e-10, and for the principal on up to d = 5.3e-6; also
// for b < 0 near -1 (rates near -200 % a period) wherever the sign of S is
// not proven.
DiscountState RunDiscountLoop(double b, int32_t count, Formula formula, double amount);

// `passes` more passes from any state, taking runs of at least `min_jump`
// passes in one step (RunDiscountLoop uses 64; the tests use shorter ones to
// reach more cuts). No range checks: those need the state's history.
DiscountState ContinueDiscountLoop(DiscountState st, double b, int32_t passes, int32_t min_jump);

// `passes` times "f *= b" in double arithmetic, for a subnormal f and |b| < 1,
// but without subnormal arithmetic (which costs the processor two orders of
// magnitude more time). Used for B at the bottom of the wide range.
double SubnormalPasses(double f, double b, int32_t passes);

}  // namespace tovel::internal

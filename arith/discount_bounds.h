// Proven ranges of S and B some passes ahead, and the results they settle.
#pragma once

#include <cstdint>

#include "arith/discount_loop.h"

namespace tovel::internal {

enum class Settled {
  kYes,     // stand_in gives the formula's result
  kNotYet,  // a bound straddles an edge; a later state may settle it
  kNever,   // the result depends on the values (or on a sign not proven)
};

// Whether the ranges that S and B must lie in after `remaining` (>= 1) more
// passes from `st` settle the result of `formula` for `amount`. If so,
// stand_in is set to a state with the same result: +-1 for a finite value, +-0,
// +-inf or the NaN in place of the others, with the signs of S and B.
// `st` must be a state of the loop started at S = 0, B = 1 (the bounds for
// b < 0 use the whole history), and 1/2 < |b| <= 2, |b| != 1
// (RangeBoundsApply): for other b the loop ends within some 17,000 passes
// anyway.
Settled SettleByRange(const DiscountState& st, double b, int64_t remaining, Formula formula,
                      double amount, DiscountState& stand_in);

// The b for which SettleByRange may be asked.
bool RangeBoundsApply(double b);

}  // namespace tovel::internal

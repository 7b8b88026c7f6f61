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

// The state after `count` passes of "S += B; B *= b" (each operation rounded
// in the wide format), starting from S = 0, B = 1; no pass when count <= 0.
// The result is bit for bit that of the plain loop: the passes run in double
// arithmetic on values scaled by a power of two wherever that is provably the
// same rounding, in the wide operations otherwise, and the loop stops early
// only in states that further passes cannot change (zero rate, both values
// infinite, a NaN sum, a zero factor), or can only flip back and forth.
DiscountState RunDiscountLoop(double b, int32_t count);

// `passes` times "f *= b" in double arithmetic, for a subnormal f and |b| < 1,
// but without subnormal arithmetic (which costs the processor two orders of
// magnitude more time). Used for B at the bottom of the wide range.
double SubnormalPasses(double f, double b, int32_t passes);

}  // namespace tovel::internal

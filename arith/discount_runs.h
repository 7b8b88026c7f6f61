// Runs of passes whose roundings repeat, for b within about 1e-9 of 1, taken
// in one step.
#pragma once

#include <cstdint>

#include "arith/discount_loop.h"

namespace tovel::internal {

// k for b = 1 + k 2^-52 (1 < b < 2) or b = 1 - k 2^-53 (1/2 < b < 1) when
// runs are expected to last at least 4 * min_jump passes (about 2^52 / k^2
// passes above 1, 2^53 / k^2 below), else 0.
int64_t RunStep(double b, int32_t min_jump);

// The passes of one run from `st`, up to `max_passes` of them: the passes
// until the next cut (where the increment of B changes, S or B leaves its
// binade, or the rounding of S or B is a tie). Returns their number, and if it is
// at least `min_jump` (>= 1), sets st to the state after them, exactly the
// one they would give. Returns -1 where runs do not apply (S or B is not a
// positive normal value, or S is not the larger). `step` is RunStep(b, ...),
// not 0.
int32_t JumpRun(DiscountState& st, double b, int64_t step, int32_t max_passes, int32_t min_jump);

}  // namespace tovel::internal

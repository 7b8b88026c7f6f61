#include "arith/discount_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arith/discount_bounds.h"
#include "arith/discount_runs.h"

// The loop is a chain of dependent multiplications, so its speed is one
// multiply latency per pass. To get there in the wide format, the passes run
// in blocks of plain double arithmetic on S * 2^-E and B * 2^-E, with E chosen
// before each block so that the values sit near 1. Scaling by a power of two
// does not change how a product or a sum rounds, so a block is exact unless a
// double result left the normal range where the wide one would not have.
// That is checked once per block, on the final values: |B| only grows
// (|b| >= 1) or only shrinks (|b| <= 1) from pass to pass, so if the last B is
// normal every B was; an S that overflowed stays infinite. A block that fails
// the check is run again in the wide operations.
//
// At E = +kEdgeOffset double overflow is wide overflow, and at
// E = -kEdgeOffset double subnormals are wide subnormals, so near the ends of
// the range the double hardware does the wide rounding by itself.
//
// With |b| < 1, B eventually falls so far below S that S + B rounds to S on
// every later pass. S is then fixed, and B alone runs on in blocks with its own
// scale. In the wide subnormal range, where the hardware would be slow, B is
// carried as an integer number of the smallest unit; rounding there takes it
// to zero or holds it at a value that multiplying by b gives back.
//
// After each block, a state that one or two more passes bring back to itself
// ends the loop: the remaining passes would only repeat it.
//
// Two more ways to skip passes, each exact and proved beside its code:
// - arith/discount_bounds.cpp bounds S and B after the remaining passes; when
//   those ranges already decide the caller's result (an infinity, a zero or a
//   NaN), the loop ends with a stand-in state giving that result.
// - arith/discount_runs.cpp takes a run of passes that round alike as one
//   step, for b within about 1e-9 of 1, where such runs last hundreds of
//   passes or more.

namespace tovel::internal {

// f is u units of 2^-1074 with u an integer below 2^52; each pass rounds u * |b|
// to the nearest integer, ties to even, from its exact value hi + lo. Out of
// line, as the other blocks' passes are (see SumAndFactorPasses below).
[[gnu::noinline]] double SubnormalPasses(double f, double b, int32_t passes) {
  const bool negative = std::signbit(f) != (std::signbit(b) && passes % 2 != 0);
  const double a = std::fabs(b);
  double u = std::fabs(f) * wide::Pow2(600) * wide::Pow2(474);  // exact
  if (a < 0x1p-53) {
    u = 0;  // u * a < 1/2 from the first pass on
  } else {
    // Veltkamp splits into 26-bit halves make the partial products exact.
    constexpr double kSplitter = 0x1p27 + 1;
    const double a_big = kSplitter * a;
    const double a_hi = a_big - (a_big - a);
    const double a_lo = a - a_hi;
    for (int32_t i = 0; i < passes && u != 0; ++i) {
      const double hi = u * a;
      const double u_big = kSplitter * u;
      const double u_hi = u_big - (u_big - u);
      const double u_lo = u - u_hi;
      const double lo = ((u_hi * a_hi - hi) + u_hi * a_lo + u_lo * a_hi) + u_lo * a_lo;
      // 0 <= hi < 2^52: adding 2^52 rounds it to an integer, ties to even.
      double r = (hi + 0x1p52) - 0x1p52;
      // hi is a tie only when the exact product is one, or lies beside it.
      const double d = hi - r;
      if (d == 0.5 && lo > 0) {
        r += 1;
      }
      if (d == -0.5 && lo < 0) {
        r -= 1;
      }
      u = r;
    }
  }
  const double magnitude = u * wide::Pow2(-474) * wide::Pow2(-600);  // exact
  return negative ? -magnitude : magnitude;
}

namespace {

using wide::WideFloat;

constexpr int32_t kTopScale = wide::kEdgeOffset;
constexpr int32_t kBottomScale = -wide::kEdgeOffset;
// Long blocks keep what is done between them (the checks after each block)
// small against the passes, also where it runs as a WebAssembly engine's
// first, quickly compiled code, which the loop over the blocks never leaves.
constexpr int32_t kMaxBlock = 1 << 16;
// A jump costs about as much as 50 passes; runs shorter than this are run
// pass by pass (measured with the map of bench/level_payment_bench.cpp).
constexpr int32_t kMinJump = 64;
// Below this the checks of the ranges would cost more than the passes.
constexpr int32_t kRangeCheckCount = 1 << 14;
constexpr double kMinNormal = std::numeric_limits<double>::min();

// Passes per block: few enough that B changes by at most 2^900 in one block,
// so that a block starting near 1 stays inside the double range.
int32_t BlockLength(double b) {
  const double log_growth = std::fabs(std::log2(std::fabs(b)));  // infinite for 0 and inf
  if (!(log_growth * kMaxBlock > 900)) {
    return kMaxBlock;
  }
  const double passes = 900 / log_growth;
  return passes < 1 ? 1 : static_cast<int32_t>(passes);
}

// Every NaN the double passes can produce comes from inf - inf (b itself is
// never a NaN there), and the wide format's answer to that is the default NaN.
double Canonical(double v) {
  return std::isnan(v) ? wide::DefaultNaN() : v;
}

int32_t ClampScale(int32_t e) {
  return std::clamp(e, kBottomScale, kTopScale);
}

// The passes of a block in plain doubles: "S += B; B *= b", and "B *= b" once
// S no longer changes. Shaped so that every build runs them at the speed of
// one dependent multiplication per pass, wherever its linker puts them
// (cmake/TovelCompileOptions.cmake aligns them, too):
// - eight passes per turn of the loop (gcc unrolls the inner loop only when
//   told; clang did so by itself), so that the loop's own instructions (the count and the
//   branch back) ask the processor's front end for an eighth of what they
//   would per pass: decoded from the caches or not, split across fetch lines
//   or not, the loop then waits only for the chain;
// - a function of its own, called once per block: WebAssembly engines run a
//   module first in code compiled quickly and switch a function to their
//   optimised code only when it is next called. Inlined into the loop over
//   the blocks, one long calculation would run to its end in the quick code
//   (1.2 to 1.5 times slower in node and the three browsers).
struct Chain {
  double sum;
  double factor;
};

[[gnu::noinline]] Chain SumAndFactorPasses(Chain c, double b, int32_t passes) {
  double s = c.sum;
  double f = c.factor;
  int32_t i = 0;
  for (; passes - i >= 8; i += 8) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      s += f;
      f *= b;
    }
  }
  for (; i < passes; ++i) {
    s += f;
    f *= b;
  }
  return {s, f};
}

[[gnu::noinline]] double FactorPasses(double f, double b, int32_t passes) {
  int32_t i = 0;
  for (; passes - i >= 8; i += 8) {
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      f *= b;
    }
  }
  for (; i < passes; ++i) {
    f *= b;
  }
  return f;
}

// S and B, both scaled by a common power of two.
bool JointBlock(DiscountState& st, double b, int32_t passes) {
  int32_t scale = 0;
  if (!std::isfinite(st.sum.m) || !std::isfinite(st.factor.m)) {
    scale = kTopScale;  // an infinity is only ever exact at the top edge
  } else {
    const bool has_sum = st.sum.m != 0;
    const bool has_factor = st.factor.m != 0;
    if (has_sum || has_factor) {
      scale = ClampScale(has_sum && has_factor ? std::max(st.sum.e, st.factor.e)
                                               : (has_sum ? st.sum.e : st.factor.e));
    }
  }
  double s;
  double f;
  if (!wide::ToScaled(st.sum, scale, s) || !wide::ToScaled(st.factor, scale, f)) {
    return false;
  }
  const Chain end = SumAndFactorPasses({s, f}, b, passes);
  s = end.sum;
  f = end.factor;
  const bool in_range = scale == kTopScale || (std::isfinite(s) && std::isfinite(f));
  const bool normal = scale == kBottomScale || !(std::fabs(f) < kMinNormal);
  if (!in_range || !normal) {
    return false;
  }
  st.sum = wide::FromScaled(Canonical(s), scale);
  st.factor = wide::FromScaled(Canonical(f), scale);
  return true;
}

// B alone, once S can no longer change: |b| < 1 and |B| < |S| * 2^-56, below a
// quarter of the gap next to S, so S + B rounds to S now and on every later
// pass.
bool FactorBlock(DiscountState& st, double b, int32_t passes) {
  if (!(std::fabs(b) < 1) || !st.sum.IsFiniteNonZero() || !st.factor.IsFiniteNonZero() ||
      st.factor.e > st.sum.e - 57) {
    return false;
  }
  const int32_t scale = ClampScale(st.factor.e);
  double f;
  if (!wide::ToScaled(st.factor, scale, f)) {
    return false;
  }
  if (scale == kBottomScale && std::fabs(f) < kMinNormal) {
    st.factor = wide::FromScaled(SubnormalPasses(f, b, passes), scale);
    return true;
  }
  f = FactorPasses(f, b, passes);
  if (scale != kBottomScale && std::fabs(f) < kMinNormal) {
    return false;
  }
  st.factor = wide::FromScaled(f, scale);
  return true;
}

// The reference: one wide operation after another (out of line, as the double
// blocks are).
[[gnu::noinline]] void WideBlock(DiscountState& st, WideFloat b, int32_t passes) {
  for (int32_t i = 0; i < passes; ++i) {
    st.sum = wide::Add(st.sum, st.factor);
    st.factor = wide::Mul(st.factor, b);
  }
}

bool Same(WideFloat x, WideFloat y) {
  return std::bit_cast<uint64_t>(x.m) == std::bit_cast<uint64_t>(y.m) && x.e == y.e;
}
bool Same(const DiscountState& x, const DiscountState& y) {
  return Same(x.sum, y.sum) && Same(x.factor, y.factor);
}

// A pass is a fixed function of the state, so a state that one pass leaves
// unchanged stays so for good, and one that two passes bring back alternates.
// That covers every state that has stopped moving: S and B infinite, a NaN
// sum, a zero factor (whose sign alternates when b < 0), and a factor that
// rounding keeps at the same subnormal value. Sets *st to the state after
// `remaining` more passes if so.
bool SkipCycle(DiscountState* st, WideFloat b, int32_t remaining) {
  DiscountState once = *st;
  WideBlock(once, b, 1);
  if (Same(once, *st)) {
    return true;
  }
  DiscountState twice = once;
  WideBlock(twice, b, 1);
  if (!Same(twice, *st)) {
    return false;
  }
  if (remaining % 2 != 0) {
    *st = once;
  }
  return true;
}

// The passes from any state. With a formula, the ranges are checked first and
// again whenever a twentieth of the remaining passes is done, as long as a
// bound straddles an edge.
DiscountState Run(DiscountState st, double b, int32_t count, const Formula* formula, double amount,
                  int32_t min_jump) {
  const WideFloat wide_b = wide::FromDouble(b);
  const int32_t block = BlockLength(b);
  const int64_t step = RunStep(b, min_jump);
  const bool check = formula != nullptr && count >= kRangeCheckCount && RangeBoundsApply(b);
  int32_t next_check = count;
  int32_t remaining = count;
  while (remaining > 0) {
    if (check && remaining <= next_check) {
      DiscountState stand_in;
      const Settled settled = SettleByRange(st, b, remaining, *formula, amount, stand_in);
      if (settled == Settled::kYes) {
        return stand_in;
      }
      next_check = settled == Settled::kNotYet ? remaining - remaining / 20 - 1 : -1;
    }
    int32_t passes = std::min(block, remaining);
    if (step != 0) {
      const int32_t run = JumpRun(st, b, step, remaining, min_jump);
      if (run >= min_jump) {
        // B has moved, so the state is not one that repeats; the pass at the
        // cut is an ordinary one.
        remaining -= run;
        if (remaining > 0) {
          WideBlock(st, wide_b, 1);
          --remaining;
        }
        continue;
      }
      if (run >= 0) {
        passes = std::min(passes, run + 1);  // a short run and its cut
      }
    }
    if (!FactorBlock(st, b, passes) && !JointBlock(st, b, passes)) {
      WideBlock(st, wide_b, passes);
    }
    remaining -= passes;
    if (remaining > 0 && SkipCycle(&st, wide_b, remaining)) {
      break;
    }
  }
  return st;
}

// The passes from S = 0, B = 1, with the answers that need none.
DiscountState Start(double b, int32_t count, const Formula* formula, double amount) {
  DiscountState st{wide::FromDouble(0.0), wide::FromDouble(1.0)};
  if (count <= 0) {
    return st;
  }
  if (std::isnan(b)) {
    // B = 1 * b, then S = 1 + b: both the quieted NaN from the second pass on.
    const WideFloat nan = wide::FromDouble(wide::Quiet(b));
    return {count == 1 ? wide::FromDouble(1.0) : nan, nan};
  }
  if (b == 1) {
    return {wide::FromDouble(static_cast<double>(count)), st.factor};  // S = n < 2^53
  }
  return Run(st, b, count, formula, amount, kMinJump);
}

}  // namespace

DiscountState RunDiscountLoop(double b, int32_t count) {
  return Start(b, count, nullptr, 0);
}

DiscountState RunDiscountLoop(double b, int32_t count, Formula formula, double amount) {
  return Start(b, count, &formula, amount);
}

DiscountState ContinueDiscountLoop(DiscountState st, double b, int32_t passes, int32_t min_jump) {
  if (std::isnan(b)) {
    // B is b's NaN after one pass, S the NaN that wins against it after two;
    // further passes repeat that state.
    WideBlock(st, wide::FromDouble(b), std::clamp(passes, 0, 2));
    return st;
  }
  return passes > 0 ? Run(st, b, passes, nullptr, 0, min_jump) : st;
}

}  // namespace tovel::internal

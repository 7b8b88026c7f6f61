// Runs of repeating rounding, taken in one step, against the loop pass by
// pass: from states placed just before each kind of cut, and from the start
// for |b - 1| from 1e-13 to 1e-9.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "arith/discount_loop.h"
#include "tests/oracles/loop_reference.h"

namespace tovel::internal {
namespace {

using reference::Same;
using reference::Show;

constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

// The tie tests below use the exact error of a double operation, by the
// classic error-free transformations (exact for the values near 1 here).
double SumError(double x, double y, double r) {
  const double y_part = r - x;
  return (x - (r - y_part)) + (y - y_part);
}
double ProductError(double x, double y, double r) {
  constexpr double kSplitter = 0x1p27 + 1;
  auto split = [](double v, double& hi, double& lo) {
    const double big = kSplitter * v;
    hi = big - (big - v);
    lo = v - hi;
  };
  double xh;
  double xl;
  double yh;
  double yl;
  split(x, xh, xl);
  split(y, yh, yl);
  return ((xh * yh - r) + xh * yl + xl * yh) + xl * yl;
}
// r rounds x + e with e its error: a tie if x lies half-way to r's neighbour.
bool IsTie(double r, double e) {
  if (e == 0) {
    return false;
  }
  const double neighbour = std::nextafter(r, e > 0 ? std::numeric_limits<double>::infinity() : 0);
  return neighbour - r == 2 * e;
}

enum Event { kIncrement, kFactorBinade, kSumBinade, kSumTie, kFactorTie, kEventCount };
const char* const kEventNames[] = {"increment change", "B leaves its binade", "S leaves its binade",
                                   "tie in S", "tie in B"};

uint64_t SignificandOf(const wide::WideFloat& w) {
  return static_cast<uint64_t>(w.m * 0x1p52);
}

// What pass i (from state i to i + 1) did.
void Classify(const std::vector<DiscountState>& path, double b, size_t i, bool events[]) {
  const DiscountState& now = path[i];
  const DiscountState& next = path[i + 1];
  std::fill(events, events + kEventCount, false);
  events[kFactorBinade] = next.factor.e != now.factor.e;
  events[kSumBinade] = next.sum.e != now.sum.e;
  if (i > 0 && !events[kFactorBinade] && path[i - 1].factor.e == now.factor.e) {
    const int64_t step =
        static_cast<int64_t>(SignificandOf(next.factor) - SignificandOf(now.factor));
    const int64_t before =
        static_cast<int64_t>(SignificandOf(now.factor) - SignificandOf(path[i - 1].factor));
    events[kIncrement] = step != before;
  }
  const double s = wide::ToDouble(now.sum);
  const double f = wide::ToDouble(now.factor);
  const double r = s + f;
  events[kSumTie] = IsTie(r, SumError(s, f, r));
  const double p = f * b;
  events[kFactorTie] = IsTie(p, ProductError(f, b, p));
}

// A state just before a cut of the chosen kind, for b = 1 +- k 2^-52 or
// 2^-53. Only aimed: the passes show which cuts really come.
struct Placed {
  double b;
  DiscountState start;
  int32_t passes;
  int32_t min_jump;
};

Placed Place(std::mt19937_64& rng) {
  auto below = [&rng](uint64_t n) { return n == 0 ? 0 : rng() % n; };
  const bool rising = rng() % 2 == 0;
  const int p = rising ? 52 : 53;
  // k from 1 to 2^27, some with many trailing zeros (ties in B need them).
  uint64_t k = (uint64_t{1} << below(27)) + below(uint64_t{1} << below(27));
  if (rng() % 4 == 0) {
    k = (1 + 2 * below(64)) << below(22);
  }
  k = std::max<uint64_t>(k, 1);
  const double b = rising ? 1 + std::ldexp(static_cast<double>(k), -52)
                          : 1 - std::ldexp(static_cast<double>(k), -53);
  uint64_t m = (uint64_t{1} << 52) + below(uint64_t{1} << 52);
  const uint64_t c = std::max<uint64_t>(
      1, static_cast<uint64_t>(std::ldexp(static_cast<double>(m) * static_cast<double>(k), -p)));
  const uint64_t ahead = below(40);  // passes before the cut
  int t;
  switch (rng() % 3) {
    case 0:
      t = 1 + static_cast<int>(below(6));
      break;
    case 1:
      t = 7 + static_cast<int>(below(34));
      break;
    default:
      t = 41 + static_cast<int>(below(20));
      break;
  }
  uint64_t n = (uint64_t{1} << 52) + below(uint64_t{1} << 52);
  const uint64_t top = (uint64_t{1} << 53) - 1;
  const uint64_t bottom = uint64_t{1} << 52;
  switch (rng() % 6) {
    case 0:  // B at the edge of its binade
      m = rising ? top - ahead * c - below(c) : bottom + ahead * c + below(c);
      break;
    case 1: {  // S at the edge of its binade
      const uint64_t increment = t < 53 ? std::max<uint64_t>(1, m >> t) : 1;
      n = top - std::min<uint64_t>(top - bottom, ahead * increment + below(increment));
      break;
    }
    case 2: {  // the increment about to change: M k near (c + 1/2) 2^p
      const double edge =
          std::ldexp(static_cast<double>(c) + (rising ? 0.5 : -0.5), p) / static_cast<double>(k);
      const double start =
          rising ? edge - static_cast<double>(ahead * c) : edge + static_cast<double>(ahead * c);
      if (start > double(bottom) && start < double(top)) {
        m = static_cast<uint64_t>(start);
      }
      break;
    }
    case 3:  // a tie in S ahead: M_j = 2^(t-1) mod 2^t
      if (t <= 53) {
        const uint64_t mask = (uint64_t{1} << t) - 1;
        const uint64_t at = uint64_t{1} << (t - 1);
        const uint64_t low = rising ? at - ahead * c : at + ahead * c;
        m = (m & ~mask) | (low & mask);
        m = std::max(m, bottom);
      }
      break;
    case 4: {  // a tie in B ahead: M k = 2^(p-1) mod 2^p
      const int v = std::countr_zero(k);
      if (v < p - 1) {
        const int w = p - v;
        const uint64_t mask = (uint64_t{1} << w) - 1;
        const uint64_t odd = k >> v;
        uint64_t inverse = odd;
        for (int i = 0; i < 5; ++i) {
          inverse *= 2 - odd * inverse;
        }
        const uint64_t tie = ((uint64_t{1} << (w - 1)) * inverse) & mask;
        for (int i = 0; i < 2; ++i) {  // with the increment of the placed M
          const uint64_t step = static_cast<uint64_t>(
              std::llround(std::ldexp(static_cast<double>(m) * static_cast<double>(k), -p)));
          const uint64_t moved = rising ? tie - ahead * step : tie + ahead * step;
          m = std::max((m & ~mask) | (moved & mask), bottom);
        }
      }
      break;
    }
    default:
      break;
  }
  const int32_t e = static_cast<int32_t>(below(17)) - 8;
  Placed placed;
  placed.b = b;
  placed.start = {{std::ldexp(static_cast<double>(n), -52), e + t},
                  {std::ldexp(static_cast<double>(m), -52), e}};
  placed.passes = 1 + static_cast<int32_t>(below(rng() % 4 == 0 ? 20000 : 3000));
  const int32_t jumps[] = {1, 2, 16, 64};
  placed.min_jump = jumps[below(4)];
  return placed;
}

TEST(RunJumpingTest, PlacedBeforeCutsMatchesPassByPass) {
  std::mt19937_64 rng(0x52E5);
  int hits[kEventCount] = {};
  int failures = 0;
  for (int c = 0; c < 1500 && failures < 10; ++c) {
    const Placed placed = Place(rng);
    std::vector<DiscountState> path = {placed.start};
    for (int32_t i = 0; i < placed.passes; ++i) {
      path.push_back(reference::WidePasses(path.back(), placed.b, 1));
    }
    // Counts around every cut of the path, and a few others.
    std::set<int32_t> counts = {placed.passes};
    for (int i = 0; i < 4; ++i) {
      counts.insert(1 + static_cast<int32_t>(rng() % static_cast<uint64_t>(placed.passes)));
    }
    bool events[kEventCount];
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      Classify(path, placed.b, i, events);
      bool any = false;
      for (int kind = 0; kind < kEventCount; ++kind) {
        hits[kind] += events[kind] ? 1 : 0;
        any = any || events[kind];
      }
      if (any && counts.size() < 200) {
        for (int32_t d = -1; d <= 2; ++d) {
          const int64_t count = static_cast<int64_t>(i) + d;
          if (count >= 1 && count <= placed.passes) {
            counts.insert(static_cast<int32_t>(count));
          }
        }
      }
    }
    for (const int32_t count : counts) {
      const DiscountState got =
          ContinueDiscountLoop(placed.start, placed.b, count, placed.min_jump);
      if (!Same(got, path[static_cast<size_t>(count)]) && ++failures <= 10) {
        ADD_FAILURE() << "b " << Show(placed.b) << ", from " << Show(placed.start) << ", " << count
                      << " passes, runs from " << placed.min_jump << ": " << Show(got)
                      << ", pass by pass " << Show(path[static_cast<size_t>(count)]);
      }
    }
    if (x87::HaveX87()) {
      const DiscountState x87 = reference::X87March(placed.b, placed.start).At(placed.passes);
      EXPECT_TRUE(Same(x87, path.back())) << "the wide operations against the x87 unit";
    }
  }
  // The placement must really reach every kind of cut, often.
  for (int kind = 0; kind < kEventCount; ++kind) {
    EXPECT_GE(hits[kind], 50) << kEventNames[kind] << " " << hits[kind];
  }
}

// b = 1 + d with d log-uniform, both signs, and b = 1 +- k ulp for k with many
// trailing zeros.
std::vector<double> SmallRates(std::mt19937_64& rng) {
  std::vector<double> bs;
  for (int i = 0; i < 24; ++i) {
    const double d = std::pow(10.0, std::uniform_real_distribution<double>(-13, -9)(rng));
    bs.push_back(i % 2 == 0 ? 1 + d : 1 - d);
  }
  for (const int v : {6, 12, 18}) {
    bs.push_back(1 + std::ldexp(3.0, v - 52));
    bs.push_back(1 - std::ldexp(5.0, v - 53));
  }
  return bs;
}

TEST(RunJumpingLongTest, FromTheStartMatchesX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  std::mt19937_64 rng(0x13E9);
  for (const double b : SmallRates(rng)) {
    std::vector<int32_t> counts = {1 << 26};
    for (int i = 0; i < 6; ++i) {
      counts.push_back(
          static_cast<int32_t>(std::exp2(std::uniform_real_distribution<double>(14, 26)(rng))));
    }
    std::sort(counts.begin(), counts.end());
    reference::X87March march(b);
    for (const int32_t count : counts) {
      const DiscountState want = march.At(count);
      const DiscountState got = RunDiscountLoop(b, count);
      EXPECT_TRUE(Same(got, want))
          << "b " << Show(b) << ", count " << count << ": " << Show(got) << ", x87 " << Show(want);
    }
  }
}

// The largest count: B leaves its binade within it for d = 3.25e-10 and
// d = -5e-10. Runs taken from 64 passes on, as RunDiscountLoop does, and from
// one pass on.
TEST(RunJumpingLongTest, LargestCountMatchesX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  for (const double d : {3.25e-10, -5e-10}) {
    const double b = 1 + d;
    const DiscountState start{wide::FromDouble(0.0), wide::FromDouble(1.0)};
    const DiscountState want = reference::X87March(b).At(kMaxCount);
    const DiscountState got = RunDiscountLoop(b, kMaxCount);
    EXPECT_TRUE(Same(got, want)) << "d " << d << ": " << Show(got) << ", x87 " << Show(want);
    const DiscountState every = ContinueDiscountLoop(start, b, kMaxCount, 1);
    EXPECT_TRUE(Same(every, want)) << "d " << d << ": " << Show(every) << ", x87 " << Show(want);
  }
}

}  // namespace
}  // namespace tovel::internal

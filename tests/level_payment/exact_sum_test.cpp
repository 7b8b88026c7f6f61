// The schedule's exact accumulator against an exact decimal sum, on the sums
// where rounding as you go goes wrong: cancellation across the whole
// exponent range, ties, the ends of the double range, and the IEEE rules
// for infinities and NaN.
#include "arith/exact_sum.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/oracles/decimal_sum.h"

namespace tovel {
namespace {

using ::tovel::test::DecimalSum;

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMin = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity();

uint64_t Bits(double v) {
  return std::bit_cast<uint64_t>(v);
}

double Sum(const std::vector<double>& terms) {
  ExactSum sum;
  for (double t : terms) {
    sum.Add(t);
  }
  return sum.Rounded();
}

TEST(ExactSumTest, RoundsOnceToNearestWithTiesToEven) {
  const double two53 = 0x1p53;
  const double max_ulp = 0x1p971;  // the spacing of doubles below kMax
  struct Case {
    const char* name;
    std::vector<double> terms;
    double expected;
  };
  const Case cases[] = {
      {"nothing", {}, 0.0},
      {"negative zero alone", {-0.0}, 0.0},
      {"a tie goes to the even neighbour", {two53, 1.0}, two53},
      {"a tie and a little more goes up", {two53, 1.0, 0x1p-1000}, two53 + 2},
      {"another tie, to the even one above", {two53 + 2, 1.0}, two53 + 4},
      {"ten tenths", std::vector<double>(10, 0.1), 1.0},
      {"cancellation leaves the tiny term", {1e308, 1.0, -1e308}, 1.0},
      {"subnormal sums are exact", {kMin, kMin, kMin}, 3 * kMin},
      {"everything cancels", {kMax, -kMax, 1e-300, -1e-300}, 0.0},
      {"half an ulp above the largest double is a tie: to infinity", {kMax, max_ulp / 2}, kInf},
      {"just below that tie stays finite", {kMax, max_ulp / 2 - 0x1p918}, kMax},
      {"the largest double twice overflows", {kMax, kMax}, kInf},
      {"and negative", {-kMax, -kMax}, -kInf},
      {"overflow in between is no overflow", {kMax, kMax, -kMax}, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bits(Sum(c.terms)), Bits(c.expected)) << Sum(c.terms);
    DecimalSum oracle;
    for (double t : c.terms) {
      oracle.Add(t);
    }
    EXPECT_EQ(Bits(Sum(c.terms)), Bits(oracle.Rounded() + 0.0));
  }
}

TEST(ExactSumTest, NonFiniteTermsFollowIeeeAddition) {
  const uint64_t default_nan = 0xFFF8000000000000u;
  EXPECT_EQ(Sum({1.0, kInf, 5.0}), kInf);
  EXPECT_EQ(Sum({-kInf, kMax}), -kInf);
  EXPECT_EQ(Bits(Sum({kInf, -kInf})), default_nan);
  EXPECT_EQ(Bits(Sum({1.0, std::numeric_limits<double>::quiet_NaN()})), default_nan);
  EXPECT_EQ(Bits(Sum({-std::numeric_limits<double>::quiet_NaN(), kInf})), default_nan);
}

// Random runs of terms from the whole exponent range, each run with terms
// that cancel most of what went before, against the decimal sum.
TEST(ExactSumTest, RandomSumsAcrossTheRangeAgreeWithTheDecimalSum) {
  std::mt19937_64 rng(20261218);
  auto random_double = [&](int min_exp, int max_exp) {
    const int e = std::uniform_int_distribution<int>(min_exp, max_exp)(rng);
    const double m = std::uniform_real_distribution<double>(1.0, 2.0)(rng);
    const double v = std::ldexp(m, e);
    return (rng() & 1) != 0 ? -v : v;
  };
  for (int run = 0; run < 300; ++run) {
    const int length = std::uniform_int_distribution<int>(1, 40)(rng);
    std::vector<double> terms;
    ExactSum sum;
    DecimalSum oracle;
    double running = 0;  // the naive sum, to build cancelling terms from
    for (int k = 0; k < length; ++k) {
      double t = 0;
      switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
        case 0:
          t = random_double(-1074, 1023);
          break;
        case 1:
          t = random_double(-60, 60);
          break;
        case 2:
          t = -running;  // cancel what the naive sum holds
          break;
        default:
          t = std::ldexp(static_cast<double>(rng() >> 11), -1074);  // subnormal
          break;
      }
      if (!std::isfinite(t)) {
        continue;
      }
      terms.push_back(t);
      sum.Add(t);
      oracle.Add(t);
      running += t;
    }
    SCOPED_TRACE(oracle.Text());
    ASSERT_EQ(Bits(sum.Rounded()), Bits(oracle.Rounded() + 0.0)) << "run " << run;
  }
}

}  // namespace
}  // namespace tovel

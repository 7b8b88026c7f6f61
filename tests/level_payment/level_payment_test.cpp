#include "arith/level_payment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "arith/discount_loop.h"
#include "tests/oracles/x87_oracle.h"

namespace tovel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();
const double kNaN = std::bit_cast<double>(wide::kDefaultNaNBits);  // displayed "-1.#J"

uint64_t Bits(double v) {
  return std::bit_cast<uint64_t>(v);
}

std::string Show(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g [%016" PRIx64 "]", v, Bits(v));
  return buf;
}

enum class Fn { kInstallment, kPrincipal };

LoanResult Call(Fn fn, double amount, double rate, int32_t per_year, int32_t count) {
  return fn == Fn::kInstallment ? ComputeInstallment(amount, rate, per_year, count)
                                : ComputePrincipal(amount, rate, per_year, count);
}

LoanResult CallX87(Fn fn, double amount, double rate, int32_t per_year, int32_t count) {
  return fn == Fn::kInstallment ? x87::Installment(amount, rate, per_year, count)
                                : x87::Principal(amount, rate, per_year, count);
}

struct Case {
  const char* name;
  Fn fn;
  double amount;  // principal for kInstallment, instalment for kPrincipal
  double rate;
  int32_t per_year;
  int32_t count;
  double want_amount;
  double want_total;
};

// Results compared bit for bit: signs of zeros and NaN patterns count.
void ExpectCase(const Case& c) {
  const LoanResult r = Call(c.fn, c.amount, c.rate, c.per_year, c.count);
  EXPECT_EQ(Bits(r.amount), Bits(c.want_amount))
      << c.name << ": amount " << Show(r.amount) << ", want " << Show(c.want_amount);
  EXPECT_EQ(Bits(r.total), Bits(c.want_total))
      << c.name << ": total " << Show(r.total) << ", want " << Show(c.want_total);
}

constexpr Fn kI = Fn::kInstallment;
constexpr Fn kP = Fn::kPrincipal;

// Worked examples with their known decimal results.
TEST(LevelPaymentTest, KnownResults) {
  const Case cases[] = {
      {"two repayments", kI, 100, 12, 12, 2, 50.751243781094537, 101.502487562189074},
      {"inverse of two repayments", kP, 50, 12, 12, 2, 98.51975296539554, 100},
      // The total comes from the unrounded instalment: 103.28, not 12 * 8.61.
      {"a year at 6 %", kI, 100, 6, 12, 12, 8.6066429707080605, 103.27971564849673},
      {"thirty years", kI, 100, 12, 12, 360, 1.028612596925505, 370.30053489318186},
      // 53-bit significands: 64-bit ones would give exactly 925.875.
      {"53-bit rounding", kI, 12345, 15, 2, 1000, 925.87499999999954525, 925874.99999999953},
      {"zero rate, exact", kI, 120, 0, 12, 12, 10, 120},
      {"zero rate, thirds", kI, 100, 0, 12, 3, 33.333333333333336, 100},
      {"zero rate, principal", kP, 7.25, 0, 12, 40, 290, 290},
      {"one repayment", kI, 100, 12, 12, 1, 101, 101},
      {"one repayment, principal", kP, 101, 12, 12, 1, 100, 101},
      // B still fits a double at 71,332 passes, no longer at 71,333.
      {"last count B fits a double", kI, 100, 12, 12, 71332, 1.0000000000000011,
       71332.000000000073},
      {"first count B overflows a double", kI, 100, 12, 12, 71333, kInf, kInf},
      {"S and B beyond the double range", kP, 1, 12, 12, 80000, 99.99999999999986, 80000},
  };
  for (const Case& c : cases) {
    ExpectCase(c);
  }
}

TEST(LevelPaymentTest, DegenerateCounts) {
  const Case cases[] = {
      // No pass: S = 0, B = 1.
      {"count 0", kI, 100, 12, 12, 0, kInf, kNaN},
      {"count 0, zero principal", kI, 0, 12, 12, 0, kNaN, kNaN},
      {"count 0, negative principal", kI, -100, 12, 12, 0, -kInf, kNaN},
      {"negative count", kI, 100, 12, 12, -3, kInf, -kInf},
      {"negative count, principal", kP, 50, 12, 12, -3, 0, -150},
      {"negative count, negative instalment", kP, -50, 12, 12, -3, -0.0, 150},
      {"count 0 ignores a NaN factor", kP, 50, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ExpectCase(c);
  }
}

// Zero repayments a year: the rate is divided by zero.
TEST(LevelPaymentTest, ZeroPerYear) {
  const Case cases[] = {
      {"b = +inf, one pass", kI, 100, 12, 0, 1, kInf, kInf},
      {"b = +inf, two passes", kI, 100, 12, 0, 2, kNaN, kNaN},
      {"b = +inf, principal, one pass", kP, 50, 12, 0, 1, 0, 50},
      {"b = +inf, principal, two passes", kP, 50, 12, 0, 2, kNaN, 100},
      {"b = -inf, one pass", kI, 100, -12, 0, 1, -kInf, -kInf},
      {"b = -inf, many passes", kI, 100, -12, 0, 5000, kNaN, kNaN},
      {"b = NaN", kI, 100, 0, 0, 1, kNaN, kNaN},
      {"b = NaN, principal", kP, 50, 0, 0, 7, kNaN, 350},
  };
  for (const Case& c : cases) {
    ExpectCase(c);
  }
}

// The divisor is exact: 42,949,673 * 100 does not wrap to 4, and b stays
// just above 1 instead of becoming 4 (instalment 320).
TEST(LevelPaymentTest, LargePerYearDoesNotWrap) {
  const LoanResult r = ComputeInstallment(100, 12, 42'949'673, 2);
  EXPECT_GT(r.amount, 50);
  EXPECT_LT(r.amount, 50.000001);
  // -12 % with a negative count a year is a positive rate; wrapped, the
  // divisor would be 0 and b = -inf.
  const LoanResult min = ComputeInstallment(100, -12, std::numeric_limits<int32_t>::min(), 2);
  EXPECT_GT(min.amount, 50);
  EXPECT_LT(min.amount, 50.000001);
  if (!x87::HaveX87()) {
    return;
  }
  for (const int32_t per_year :
       {42'949'673, 21'474'837, -21'474'837, 2'147'483'647, std::numeric_limits<int32_t>::min()}) {
    const LoanResult got = ComputeInstallment(100, 12, per_year, 2);
    const LoanResult want = x87::Installment(100, 12, per_year, 2);
    EXPECT_EQ(Bits(got.amount), Bits(want.amount)) << per_year;
  }
}

TEST(LevelPaymentTest, NegativePerYearActsAsNegativeRate) {
  for (const int32_t count : {1, 12, 360, 100'000}) {
    const LoanResult a = ComputeInstallment(100, 12, -12, count);
    const LoanResult b = ComputeInstallment(100, -12, 12, count);
    EXPECT_EQ(Bits(a.amount), Bits(b.amount)) << count;
    EXPECT_EQ(Bits(a.total), Bits(b.total)) << count;
  }
}

// Counts in the billions answer at once where the state stops changing; the
// result must be the one the full loop would give.
TEST(LevelPaymentTest, FrozenStatesGiveTheFullLoopResult) {
  // Zero rate: S = n exactly.
  ExpectCase({"zero rate, largest count", kP, 1, 0, 12, kMaxCount, 2147483647, 2147483647});
  ExpectCase({"tiny rate rounds b to 1", kP, 1, 1e-300, 12, kMaxCount, 2147483647, 2147483647});
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  // Each of these stops changing (or alternates between two states) within
  // the reference count, so the x87 result there is the result at every
  // larger count of the same parity.
  struct Frozen {
    const char* name;
    double b;
    int32_t reference_count;
  } frozen[] = {
      {"S and B overflow", 1.01, 1'200'001},
      {"B stuck at a subnormal: 49 units * 0.99 rounds to 49", 0.99, 1'200'001},
      {"B underflows to zero", 0.5, 20'001},
      {"B underflows to zero, alternating sign", -0.5, 20'001},
      {"b = 0", 0.0, 3},
      {"NaN sum, B alternating infinities", -3.0, 40'001},
      {"b = -1, S alternating 1 and 0", -1.0, 41},
  };
  for (const Frozen& f : frozen) {
    for (const int32_t count : {kMaxCount, kMaxCount - 1}) {
      const int32_t ref = f.reference_count - (kMaxCount - count);
      const internal::DiscountState got = internal::RunDiscountLoop(f.b, count);
      const x87::Loop want = x87::RunLoop(f.b, ref);
      EXPECT_EQ(Bits(got.sum.m), Bits(want.sum.m)) << f.name << " count " << count;
      EXPECT_EQ(got.sum.e, want.sum.e) << f.name << " count " << count;
      EXPECT_EQ(Bits(got.factor.m), Bits(want.factor.m)) << f.name << " count " << count;
      EXPECT_EQ(got.factor.e, want.factor.e) << f.name << " count " << count;
    }
  }
}

void ExpectMatchesX87(Fn fn, double amount, double rate, int32_t per_year, int32_t count,
                      int* failures) {
  const LoanResult got = Call(fn, amount, rate, per_year, count);
  const LoanResult want = CallX87(fn, amount, rate, per_year, count);
  if (Bits(got.amount) == Bits(want.amount) && Bits(got.total) == Bits(want.total)) {
    return;
  }
  ++*failures;
  ADD_FAILURE() << (fn == kI ? "ComputeInstallment(" : "ComputePrincipal(") << Show(amount) << ", "
                << Show(rate) << ", " << per_year << ", " << count << "): got " << Show(got.amount)
                << " / " << Show(got.total) << ", x87 " << Show(want.amount) << " / "
                << Show(want.total);
}

// Where the values cross the double range, the wide range, or go subnormal.
TEST(LevelPaymentTest, RangeCrossingsMatchX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  struct Loop {
    double rate;
    int32_t per_year;
    int32_t count;
  } loops[] = {
      {12, 12, 1'140'000},
      {12, 12, 1'142'000},
      {12, 12, 1'144'000},  // S, then B overflow
      {-12, 12, 1'000'000},
      {-12, 12, 1'132'000},
      {-12, 12, 1'134'000},  // B wide-subnormal
      {-1800, 12, 16'430},
      {-1800, 12, 16'433},
      {-1800, 12, 16'437},  // b = -0.5
      {-1200, 12, 5},
      {-2400, 12, 100'001},
      {-3600, 12, 40'000},  // b = 0, -1, -2
      {1e308, 1, 3},
      {-1e308, 1, 3},
      {1e5, 1, 3'000},  // huge b
      {100, 1, 16'383},
      {100, 1, 16'384},
      {100, 1, 16'385},           // b = 2
      {-99.99999, 1, 2'000'000},  // b = 1e-7
  };
  const double amounts[] = {100, -2.5e-320, 1e300, -0.0, 5e-324, 1.7e308};
  int failures = 0;
  for (const Loop& l : loops) {
    for (const double a : amounts) {
      ExpectMatchesX87(kI, a, l.rate, l.per_year, l.count, &failures);
      ExpectMatchesX87(kP, a, l.rate, l.per_year, l.count, &failures);
    }
  }
}

// B decaying through the wide subnormal range, where it either reaches zero or
// sticks at the value that rounding brings back to itself.
TEST(LevelPaymentTest, SubnormalFactorMatchesX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  struct Loop {
    double b;
    int32_t count;
  } loops[] = {
      {0.999, 11'400'000}, {-0.999, 11'400'001}, {0.99, 1'133'000}, {0.99, 1'140'000},
      {0.9, 109'000},      {0.75, 50'000},       {-0.7, 31'000},    {0x1p-40, 500},
  };
  for (const Loop& l : loops) {
    const internal::DiscountState got = internal::RunDiscountLoop(l.b, l.count);
    const x87::Loop want = x87::RunLoop(l.b, l.count);
    EXPECT_EQ(Bits(got.sum.m), Bits(want.sum.m)) << l.b << " " << l.count;
    EXPECT_EQ(got.sum.e, want.sum.e) << l.b << " " << l.count;
    EXPECT_EQ(Bits(got.factor.m), Bits(want.factor.m)) << l.b << " " << l.count;
    EXPECT_EQ(got.factor.e, want.factor.e) << l.b << " " << l.count;
  }
}

// Random inputs of every kind against the x87 unit.
TEST(LevelPaymentTest, RandomInputsMatchX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  std::mt19937_64 rng(0x70BE1);
  auto uniform = [&rng] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
  auto log_uniform = [&](double lo_exp10, double hi_exp10) {
    return std::pow(10.0, lo_exp10 + (hi_exp10 - lo_exp10) * uniform());
  };
  const double special_amounts[] = {0.0,  -0.0,  5e-324, -1e-310, 1.7976931348623157e308,
                                    kInf, -kInf, 1e-300};
  int failures = 0;
  for (int i = 0; i < 3000 && failures < 10; ++i) {
    int32_t per_year;
    switch (rng() % 8) {
      case 0:
        per_year = 0;
        break;
      case 1:
        per_year = -static_cast<int32_t>(1 + rng() % 52);
        break;
      case 2:
        per_year = static_cast<int32_t>(rng());
        break;
      default:
        per_year = static_cast<int32_t>(1 + rng() % 52);
        break;
    }
    // Rates per period from negligible to enormous, either sign.
    double rate =
        log_uniform(-14, 4) * std::fabs(per_year != 0 ? static_cast<double>(per_year) : 1.0);
    if (rng() % 3 == 0) {
      rate = -rate;
    }
    if (rng() % 40 == 0) {
      rate = 0;
    }
    if (rng() % 40 == 0) {
      rate = log_uniform(-320, 308);
    }
    int32_t count;
    switch (rng() % 10) {
      case 0:
        count = -static_cast<int32_t>(rng() % 5);
        break;
      case 1:
      case 2:
      case 3:
        count = static_cast<int32_t>(1 + rng() % 400);
        break;
      case 4:
      case 5:
      case 6:
        count = static_cast<int32_t>(log_uniform(2, 4.7));
        break;
      default:
        count = static_cast<int32_t>(log_uniform(4.7, 6.1));
        break;
    }
    // The x87 unit takes about half a microsecond for each pass on subnormal,
    // infinite or NaN values: keep the stretches beyond the edges of the range
    // short (the frozen states and the subnormal range have tests of their own).
    const double b = rate / (static_cast<double>(per_year) * 100.0) + 1.0;
    const double passes_to_edge = 16383 * std::log(2.0) / std::fabs(std::log(std::fabs(b)));
    if (count > passes_to_edge + 3000) {
      count = static_cast<int32_t>(passes_to_edge) + static_cast<int32_t>(rng() % 3000);
    }
    double amount = log_uniform(-2, 9);
    if (rng() % 6 == 0) {
      amount = log_uniform(-323, 308);
    }
    if (rng() % 8 == 0) {
      amount = special_amounts[rng() % std::size(special_amounts)];
    }
    if (rng() % 4 == 0) {
      amount = -amount;
    }
    const Fn fn = rng() % 2 ? kI : kP;
    ExpectMatchesX87(fn, amount, rate, per_year, count, &failures);
  }
}

// A signalling principal meets the quiet NaN that the rate makes of b: the
// quiet one wins, though its significand is the smaller.
TEST(LevelPaymentTest, QuietNaNWinsOverSignalling) {
  const double snan = std::bit_cast<double>(uint64_t{0x7FF4000000000000});
  const double qnan = std::bit_cast<double>(uint64_t{0x7FF8000000000123});
  const LoanResult i = ComputeInstallment(snan, qnan, 24, 272);
  EXPECT_EQ(Bits(i.amount), uint64_t{0x7FF8000000000123});
  EXPECT_EQ(Bits(i.total), uint64_t{0x7FF8000000000123});
  // The total of ComputePrincipal is count * the instalment as given.
  const LoanResult p = ComputePrincipal(snan, 12, 12, 24);
  EXPECT_EQ(Bits(p.amount), uint64_t{0x7FFC000000000000});
  EXPECT_EQ(Bits(p.total), uint64_t{0x7FFC000000000000});
}

// NaN arguments propagate as an x87 unit propagates them: NaN amounts and
// rates of both kinds and signs, with significands larger, smaller and equal
// to each other's, also through b (a NaN rate gives b that NaN, quieted).
TEST(LevelPaymentTest, NaNArgumentsMatchX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  constexpr uint64_t kNaNs[] = {
      0x7FF0000000000001, 0xFFF0000000000001,    0x7FF4000000000000, 0xFFF0000000000123,
      0x7FF8000000000001, 0xFFF8000000000001,    0x7FF8000000000123, 0xFFF8000000000007,
      0x7FFC000000000000, wide::kDefaultNaNBits,
  };
  int failures = 0;
  for (const uint64_t b1 : kNaNs) {
    const double n1 = std::bit_cast<double>(b1);
    for (const int32_t count : {-1, 0, 1, 2, 50}) {
      for (const Fn fn : {kI, kP}) {
        ExpectMatchesX87(fn, n1, 12, 12, count, &failures);
        ExpectMatchesX87(fn, 100, n1, 12, count, &failures);
        ExpectMatchesX87(fn, n1, 12, 0, count, &failures);
        for (const uint64_t b2 : kNaNs) {
          ExpectMatchesX87(fn, std::bit_cast<double>(b2), n1, 12, count, &failures);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tovel

// The schedule in the calculator's doubles against the same schedule in
// exact arithmetic: every double is a binary fraction, so the exact rows of
// the same instalment and period rate are binary fractions too, worked out
// here with schoolbook big integers (tests/oracles/natural.h). The first row an amount of which is
// half a cent or more from its exact value is the row the schedule names as
// the one from which it no longer carries cents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "arith/level_payment.h"
#include "plan/rounding.h"
#include "plan/schedule.h"
#include "tests/oracles/natural.h"
#include "tests/plan/plan_run.h"

namespace tovel::plan {
namespace {

// A binary fraction: (-1)^negative * magnitude * 2^exponent, the magnitude
// in 32-bit digits, least significant first.
struct Dyadic {
  bool negative = false;
  std::vector<uint32_t> magnitude;
  int64_t exponent = 0;
};

Dyadic FromDouble(double v) {
  int e = 0;
  const double f = std::frexp(std::abs(v), &e);  // |v| = f * 2^e, f in [0.5, 1)
  const auto significand = static_cast<uint64_t>(std::ldexp(f, 53));
  Dyadic d;
  d.negative = v < 0;
  d.magnitude = {static_cast<uint32_t>(significand), static_cast<uint32_t>(significand >> 32)};
  d.exponent = e - 53;
  test::Trim(d.magnitude);
  return d;
}

Dyadic Add(Dyadic a, Dyadic b) {
  const int64_t low = std::min(a.exponent, b.exponent);
  a.magnitude = test::ShiftLeft(a.magnitude, a.exponent - low);
  b.magnitude = test::ShiftLeft(b.magnitude, b.exponent - low);
  Dyadic out;
  out.exponent = low;
  if (a.negative == b.negative) {
    out.negative = a.negative;
    out.magnitude = test::Sum(a.magnitude, b.magnitude);
  } else if (test::Compare(a.magnitude, b.magnitude) >= 0) {
    out.negative = a.negative;
    out.magnitude = test::Difference(a.magnitude, b.magnitude);
  } else {
    out.negative = b.negative;
    out.magnitude = test::Difference(b.magnitude, a.magnitude);
  }
  return out;
}

Dyadic Negated(Dyadic a) {
  a.negative = !a.negative;
  return a;
}

Dyadic Multiply(const Dyadic& a, const Dyadic& b) {
  Dyadic out;
  out.negative = a.negative != b.negative;
  out.exponent = a.exponent + b.exponent;
  out.magnitude = test::Product(a.magnitude, b.magnitude);
  return out;
}

// |exact - shown| >= 0.005, that is 200 |difference| >= 1.
bool OffByHalfACent(const Dyadic& exact, double shown) {
  const Dyadic difference = Add(exact, Negated(FromDouble(shown)));
  if (difference.magnitude.empty()) {
    return false;
  }
  if (difference.exponent >= 0) {
    return true;
  }
  const Dyadic scaled = Multiply(difference, FromDouble(200));
  const int64_t e = scaled.exponent;
  if (e >= 0) {
    return true;
  }
  return test::Compare(scaled.magnitude, test::ShiftLeft({1}, -e)) >= 0;
}

// The exact schedule of texts typed as the command line takes them.
PlanRun RunExact(const std::string& principal, const std::string& rate, const std::string& per_year,
                 const std::string& count) {
  Plan plan;
  plan.loan = {principal, rate, per_year, count};
  plan.policy = *FindPreset("exact");
  return RunPlan(plan).value_or(PlanRun{});
}

// The first row of a level schedule (the last row clearing the balance)
// whose interest, principal part, balance or instalment is half a cent or
// more from the exact schedule of the same instalment and rate; 0 for none.
int32_t ExactInexactRow(const PlanRun& run) {
  const Dyadic rate = FromDouble(PeriodRate(run.loan.annual_rate, run.loan.per_year));
  const Dyadic installment = FromDouble(run.installment);
  Dyadic balance = FromDouble(run.loan.principal);
  for (const ScheduleRow& row : run.rows) {
    const Dyadic interest = Multiply(balance, rate);
    const bool last = row.number == static_cast<int32_t>(run.rows.size());
    bool off = OffByHalfACent(interest, row.interest);
    if (last) {
      off = off || OffByHalfACent(balance, row.principal) ||
            OffByHalfACent(Add(balance, interest), row.installment);
    } else {
      const Dyadic part = Add(installment, Negated(interest));
      balance = Add(balance, Negated(part));
      off = off || OffByHalfACent(part, row.principal) || OffByHalfACent(balance, row.balance);
    }
    if (off) {
      return row.number;
    }
  }
  return 0;
}

// An ill-conditioned loan: at 13.363 % a year over 585 years the instalment
// exceeds the first interest by about 10^-24 yen, far below what its double
// holds, so the rounding of each row's interest grows by 13 % a year and
// the balances reach 1.8 x 10^25. Ordinary loans, the published ones
// included, carry their cents to the last row; 10^20 yen carries none.
TEST(DoublePlanTest, TheRowWhereCentsStopBeingCarried) {
  const PlanRun ill = RunExact("459908922.36", "13.363", "1", "585");
  const int32_t row = ExactInexactRow(ill);
  EXPECT_GT(row, 1);
  EXPECT_LT(row, 200);  // the balances are visibly off long before the end
  EXPECT_EQ(ill.totals.inexact_from_row, row);

  struct Case {
    const char* principal;
    const char* rate;
    const char* per_year;
    const char* count;
    int32_t row;
  };
  for (const Case& c : {Case{"30000000", "1.5", "12", "420", 0},
                        Case{"125000", "9", "12", "360", 0}, Case{"250000", "5.25", "12", "300", 0},
                        Case{"100000000000000000000", "1.5", "12", "12", 1}}) {
    SCOPED_TRACE(c.principal);
    const PlanRun run = RunExact(c.principal, c.rate, c.per_year, c.count);
    EXPECT_EQ(ExactInexactRow(run), c.row);
    EXPECT_EQ(run.totals.inexact_from_row, c.row);
  }
}

// Random loans aimed at the edge: principals from 10^9 to 10^15, where one
// ulp of the balance passes from far below half a cent to far above it, and
// rates high enough over long terms to grow what each row leaves.
TEST(DoublePlanTest, AgreesWithExactArithmetic) {
  std::mt19937_64 rng(585);
  int noted = 0;
  for (int i = 0; i < 120; ++i) {
    const int digits = 9 + static_cast<int>(rng() % 7);
    std::string principal = std::to_string(1 + rng() % 9);
    for (int d = 1; d < digits; ++d) {
      principal += static_cast<char>('0' + rng() % 10);
    }
    principal += "." + std::to_string(rng() % 100);
    const std::string rate = std::to_string(1 + rng() % 20) + "." + std::to_string(rng() % 1000);
    const std::string per_year = rng() % 3 == 0 ? "1" : "12";
    const std::string count = std::to_string(1 + rng() % (per_year == "1" ? 400 : 600));
    SCOPED_TRACE(principal + " " + rate + " " + per_year + " " + count);
    const PlanRun run = RunExact(principal, rate, per_year, count);
    const int32_t want = ExactInexactRow(run);
    ASSERT_EQ(run.totals.inexact_from_row, want);
    noted += want != 0 ? 1 : 0;
  }
  // Both sides of the edge were drawn.
  EXPECT_GT(noted, 10);
  EXPECT_LT(noted, 110);
}

}  // namespace
}  // namespace tovel::plan

// The schedule in the calculator's doubles against the same schedule in
// exact arithmetic: every double is a binary fraction, so the exact rows of
// the same instalment and period rate are binary fractions too, worked out
// here with schoolbook big integers. The first row an amount of which is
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

void Trim(std::vector<uint32_t>& m) {
  while (!m.empty() && m.back() == 0) {
    m.pop_back();
  }
}

Dyadic FromDouble(double v) {
  int e = 0;
  const double f = std::frexp(std::abs(v), &e);  // |v| = f * 2^e, f in [0.5, 1)
  const auto significand = static_cast<uint64_t>(std::ldexp(f, 53));
  Dyadic d;
  d.negative = v < 0;
  d.magnitude = {static_cast<uint32_t>(significand), static_cast<uint32_t>(significand >> 32)};
  d.exponent = e - 53;
  Trim(d.magnitude);
  return d;
}

std::vector<uint32_t> ShiftLeft(const std::vector<uint32_t>& m, int64_t bits) {
  std::vector<uint32_t> out(static_cast<std::size_t>(bits / 32), 0);
  const int shift = static_cast<int>(bits % 32);
  uint32_t carry = 0;
  for (const uint32_t digit : m) {
    out.push_back(shift == 0 ? digit : (digit << shift) | carry);
    carry = shift == 0 ? 0 : digit >> (32 - shift);
  }
  out.push_back(carry);
  Trim(out);
  return out;
}

int CompareMagnitudes(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) {
    return a.size() < b.size() ? -1 : 1;
  }
  for (std::size_t k = a.size(); k-- > 0;) {
    if (a[k] != b[k]) {
      return a[k] < b[k] ? -1 : 1;
    }
  }
  return 0;
}

// a + b or a - b for magnitudes (a >= b for the difference).
std::vector<uint32_t> AddMagnitudes(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                                    bool subtract) {
  std::vector<uint32_t> out(std::max(a.size(), b.size()) + 1, 0);
  int64_t carry = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const int64_t x = k < a.size() ? a[k] : 0;
    const int64_t y = k < b.size() ? b[k] : 0;
    int64_t v = subtract ? x - y + carry : x + y + carry;
    carry = 0;
    if (v < 0) {
      v += int64_t{1} << 32;
      carry = -1;
    } else if (v >= (int64_t{1} << 32)) {
      v -= int64_t{1} << 32;
      carry = 1;
    }
    out[k] = static_cast<uint32_t>(v);
  }
  Trim(out);
  return out;
}

Dyadic Add(Dyadic a, Dyadic b) {
  const int64_t low = std::min(a.exponent, b.exponent);
  a.magnitude = ShiftLeft(a.magnitude, a.exponent - low);
  b.magnitude = ShiftLeft(b.magnitude, b.exponent - low);
  Dyadic out;
  out.exponent = low;
  if (a.negative == b.negative) {
    out.negative = a.negative;
    out.magnitude = AddMagnitudes(a.magnitude, b.magnitude, false);
  } else if (CompareMagnitudes(a.magnitude, b.magnitude) >= 0) {
    out.negative = a.negative;
    out.magnitude = AddMagnitudes(a.magnitude, b.magnitude, true);
  } else {
    out.negative = b.negative;
    out.magnitude = AddMagnitudes(b.magnitude, a.magnitude, true);
  }
  return out;
}

Dyadic Negated(Dyadic a) {
  a.negative = !a.negative;
  return a;
}

Dyadic Multiply(const Dyadic& a, const Dyadic& b) {
  std::vector<uint64_t> wide(a.magnitude.size() + b.magnitude.size() + 1, 0);
  for (std::size_t i = 0; i < a.magnitude.size(); ++i) {
    uint64_t carry = 0;
    for (std::size_t j = 0; j < b.magnitude.size(); ++j) {
      const uint64_t v =
          wide[i + j] + static_cast<uint64_t>(a.magnitude[i]) * b.magnitude[j] + carry;
      wide[i + j] = v & 0xFFFFFFFFu;
      carry = v >> 32;
    }
    wide[i + b.magnitude.size()] += carry;
  }
  Dyadic out;
  out.negative = a.negative != b.negative;
  out.exponent = a.exponent + b.exponent;
  for (const uint64_t digit : wide) {
    out.magnitude.push_back(static_cast<uint32_t>(digit));
  }
  Trim(out.magnitude);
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
  return CompareMagnitudes(scaled.magnitude, ShiftLeft({1}, -e)) >= 0;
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

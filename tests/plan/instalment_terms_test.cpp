// Payments in advance and a balloon: the instalment against the spreadsheet
// functions' printed results (type 1, fv), the schedule's rows against
// published interest figures, and rounded schedules, counts and rates
// against an oracle that works in exact rationals (tests/oracles/natural.h)
// and replays the rows from the rule as stated, over random plans aimed at
// the edges (COUNT 1, rate 0, exact ties, a balloon next to its limit or
// above the principal, an instalment one unit above the interest).
#include "plan/instalment_terms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "plan/answers.h"
#include "plan/rounding.h"
#include "plan/schedule.h"
#include "tests/oracles/natural.h"
#include "tests/plan/plan_run.h"

namespace tovel::plan {
namespace {

// Spreadsheet functions, their printed results: PMT(rate, nper, pv, fv,
// type) is -LevelInstallment(pv, ...) with the balloon -fv owed after the
// last instalment; under type 1 a spreadsheet's fv falls due a period
// later, so the balloon is -fv / (1 + rate).
//   S1 Microsoft, PMT function (DAX), query-languages/dax/pmt-function-dax.md:
//      PMT(0.08/12, 10, 10000, 0, 1) = -1030.16432717797 ("paid at the
//      beginning of the month").
//   S2 the same page: PMT(0.06/12, 18*12, 0, 50000) = -129.081160867991.
//   S3 SAS PMT function: PMT(0.08/12, 10, 10000) = 1037.03 (type 0).
//   S4 MESCIUS SpreadJS formula reference, PMT: PMT(0.005, 15, 5000, 0, 1)
//      = -$345.10, PMT(6%/12, 15, 5000) = -$346.82.
//   S9 MESCIUS SPREAD for ASP.NET 10.0J, PV: PV(0.005, 60, -100, 0, 1) =
//      $5,198.42 (so 5198.42 over 60 instalments in advance is 100.00).
//   S11 LibreOffice Help, PPMT: =PPMT(8.75%/12;1;36;5000;8000;1) = -350.99
//      (type 1: period 1 bears no interest, so it is the whole PMT; the
//      8000 is received at the end).
TEST(InstalmentTermsTest, SpreadsheetPaymentsWithTypeAndFutureValue) {
  struct Case {
    const char* source;
    double principal;
    double rate;
    int32_t count;
    double balloon;
    Due due;
    double printed;
    double tolerance;  // the printed digits
  };
  const double b875 = 1 + 8.75 / 1200;
  const Case cases[] = {
      {"S1", 10000, 8, 10, 0, Due::kStart, 1030.16432717797, 1e-10},
      {"S2", 0, 6, 216, -50000, Due::kEnd, 129.081160867991, 1e-11},
      {"S3", 10000, 8, 10, 0, Due::kEnd, 1037.03, 0.005},
      {"S4 type 1", 5000, 6, 15, 0, Due::kStart, 345.10, 0.005},
      {"S4 type 0", 5000, 6, 15, 0, Due::kEnd, 346.82, 0.005},
      {"S9", 5198.42, 6, 60, 0, Due::kStart, 100.00, 0.005},
      {"S11", 5000, 8.75, 36, -8000 / b875, Due::kStart, 350.99, 0.005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_NEAR(LevelInstallment(c.principal, c.rate, 12, c.count, c.balloon, c.due), c.printed,
                c.tolerance);
  }
}

Plan ExactPlan(const char* principal, const char* rate, const char* count, Due due) {
  Plan plan;
  plan.loan = {principal, rate, "12", count};
  plan.due = due;
  return plan;
}

// The rows of an exact plan paid in advance, against published interest:
//   S12 LibreOffice Help, CUMIPMT: =CUMIPMT(5.5%/12;24;5000;4;6;1) = -57.54
//       (the interest of periods 4 to 6).
//   S14 SAS IPMT関数: IPMT(0.1/12, 1, 36, 8000, 0, 1) = 0 and
//       IPMT(0.09/12, 359, 360, 125000, 0, 1) = 14.807573663.
//   S6 MESCIUS SpreadJS, NPER: NPER(0.005, -790, 90000, 0, 1) =
//       167.7227522114: 167 instalments of 790 and a smaller 168th.
TEST(InstalmentTermsTest, AdvanceRowsAsPublished) {
  const std::optional<PlanRun> s12 = RunPlan(ExactPlan("5000", "5.5", "24", Due::kStart));
  ASSERT_TRUE(s12);
  EXPECT_NEAR(s12->rows[3].interest + s12->rows[4].interest + s12->rows[5].interest, 57.54, 0.005);
  const std::optional<PlanRun> first = RunPlan(ExactPlan("8000", "10", "36", Due::kStart));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rows[0].interest, 0.0);
  EXPECT_EQ(first->rows[0].principal, first->rows[0].installment);
  const std::optional<PlanRun> s14 = RunPlan(ExactPlan("125000", "9", "360", Due::kStart));
  ASSERT_TRUE(s14);
  EXPECT_NEAR(s14->rows[358].interest, 14.807573663, 1e-9);

  Plan nper = ExactPlan("90000", "6", "1", Due::kStart);
  nper.installment = "790";
  CountProblem problem{};
  PlanRefusal refusal{};
  const std::optional<CountAnswer> count = CountRepayments(nper, problem, refusal);
  ASSERT_TRUE(count);
  EXPECT_EQ(count->count, 168);
  EXPECT_GT(count->last_installment, 0.7227522114 * 790 - 1);
  EXPECT_LT(count->last_installment, 0.7227522114 * 790 + 1);
}

// The dealers' residual-value plans pay the residual alone on row COUNT
// after COUNT - 1 level rows: the plan of COUNT - 1 rows with a balloon of
// the residual less one period's interest on it (residual / (1 + i)), as the
// manual says. ダイハツ北海道 「ワンダフルクレジット」 お支払い例: 割賦元金
// 1,906,500円, 60回, 実質年率 4.2 %, 残価 957,000円, 2回目以降 21,200円; and
// 1,642,500円, 残価 837,000円, 18,100円: the level instalment floored to 100
// yen (the first payment, which the dealer adjusts, is not reproduced).
TEST(InstalmentTermsTest, DealersResidualPlansAsABalloon) {
  struct Case {
    const char* principal;
    const char* balloon;  // residual / (1 + 4.2 / 1200), to the cent
    double installment;
  };
  const Case cases[] = {{"1906500", "953662.18", 21200}, {"1642500", "834080.72", 18100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.principal);
    Plan plan;
    plan.loan = {c.principal, "4.2", "12", "59"};
    plan.policy.installment = {RoundMode::kFloor, 10000};
    plan.balloon = c.balloon;
    const std::optional<PlanRun> run = RunPlan(plan);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->installment, c.installment);
  }
}

using test::Compare;
using test::NaturalOf;
using test::Product;
using test::Sum;
using Big = test::Natural;

Big Times(const Big& a, uint64_t m) {
  return Product(a, NaturalOf(m));
}

// The instalment as an exact fraction X / Y of minor units, X = top - minus
// kept as its two parts: with the period factor b = N / D and
//   due at the end   A = (P N^n - B D^n) / (D sum_{k<n} N^k D^(n-1-k)),
//   due at the start A = (P N^(n-1) - B D^(n-1)) / (sum_{k<n} N^k D^(n-1-k)).
struct ExactInstallment {
  Big top;
  Big minus;
  Big divisor;
};

ExactInstallment ExactOf(int64_t principal, int64_t balloon, uint32_t n_factor, uint32_t d_factor,
                         int32_t count, Due due) {
  std::vector<Big> n_powers{NaturalOf(1)};
  std::vector<Big> d_powers{NaturalOf(1)};
  for (int32_t k = 0; k < count; ++k) {
    n_powers.push_back(Times(n_powers.back(), n_factor));
    d_powers.push_back(Times(d_powers.back(), d_factor));
  }
  Big sum;
  for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
    sum = Sum(sum, Product(n_powers[k], d_powers[static_cast<std::size_t>(count) - 1 - k]));
  }
  const std::size_t m = static_cast<std::size_t>(due == Due::kEnd ? count : count - 1);
  return {Product(n_powers[m], NaturalOf(static_cast<uint64_t>(principal))),
          Product(d_powers[m], NaturalOf(static_cast<uint64_t>(balloon))),
          due == Due::kEnd ? Times(sum, d_factor) : sum};
}

// The sign of 2 v factor / E - bound, v = (top - minus) / divisor and
// E = 2^32 - 1: every term kept non-negative.
int Side(const ExactInstallment& x, int64_t bound, uint64_t factor) {
  constexpr uint64_t kE = 0xFFFFFFFFu;
  const Big scale = NaturalOf(2 * factor);
  const Big bound_part = Product(Times(x.divisor, static_cast<uint32_t>(kE)),
                                 NaturalOf(static_cast<uint64_t>(bound < 0 ? -bound : bound)));
  const Big left = Product(x.top, scale);
  const Big right = Product(x.minus, scale);
  return bound < 0 ? Compare(Sum(left, bound_part), right) : Compare(left, Sum(right, bound_part));
}

// Whether `rounded` (minor units) is the rounding of v = X / Y by unit u in
// the mode's direction; with `slack`, of some value within a relative
// slack / (2^32 - 1) of it. In doubled units, so that half a unit is whole.
bool RoundsTo(const ExactInstallment& x, int64_t rounded, int64_t unit, RoundMode mode,
              uint64_t slack) {
  constexpr uint64_t kE = 0xFFFFFFFFu;
  int64_t low = 2 * rounded;
  int64_t high = 2 * rounded;
  if (mode == RoundMode::kFloor) {
    high += 2 * unit;
  } else if (mode == RoundMode::kNearest) {
    low -= unit;
    high += unit;
  } else {
    low -= 2 * unit;
  }
  const int at_low = Side(x, low, kE + slack);
  const int at_high = Side(x, high, kE - slack);
  if (slack > 0) {
    return at_low >= 0 && at_high <= 0;
  }
  // Floor and nearest (ties up): low <= 2v < high; ceiling: low < 2v <= high.
  return mode == RoundMode::kCeiling ? at_low > 0 && at_high <= 0 : at_low >= 0 && at_high < 0;
}

// A period rate RATE / 1200 as N / D, b = (D + RATE's digits) / D.
struct Rate {
  const char* text;
  uint32_t digits;  // RATE x scale
  uint32_t scale;
};

// The rows of a rounded plan replayed from the rule: row 1 paid in advance
// bears no interest, every other row the rounded interest on the balance
// before it; a row whose instalment would leave `leave` or less repays the
// balance, as does row `count`. Minor units throughout.
struct Replayed {
  std::vector<int64_t> installment, interest, principal, balance;
};

int64_t Interest(int64_t balance, const Rate& r, int64_t unit, RoundMode mode) {
  const int64_t divisor = static_cast<int64_t>(r.scale) * 1200 * unit;
  const int64_t whole = balance * static_cast<int64_t>(r.digits);
  const int64_t q = whole / divisor;
  const int64_t rest = whole % divisor;
  const bool up = mode == RoundMode::kCeiling   ? rest != 0
                  : mode == RoundMode::kNearest ? 2 * rest >= divisor
                                                : false;
  return (q + (up ? 1 : 0)) * unit;
}

// A count of 0: no last row (stopped after 100,000 rows).
Replayed Replay(int64_t principal, int64_t installment, int64_t leave, int64_t count, const Rate& r,
                const RoundingPolicy& policy, int64_t minor, Due due) {
  Replayed out;
  int64_t balance = principal;
  for (int64_t k = 1; count == 0 ? k <= 100000 : k <= count; ++k) {
    const int64_t interest =
        due == Due::kStart && k == 1
            ? 0
            : Interest(balance, r, policy.interest.unit / minor, policy.interest.mode);
    int64_t part = installment - interest;
    int64_t paid = installment;
    const bool clears = k == count || part >= balance - leave;
    if (clears) {
      part = balance;
      paid = balance + interest;
    }
    balance -= part;
    out.installment.push_back(paid);
    out.interest.push_back(interest);
    out.principal.push_back(part);
    out.balance.push_back(balance);
    if (clears) {
      break;
    }
  }
  return out;
}

std::string UnitsText(int64_t units, int64_t minor) {
  if (minor == 100) {
    return std::to_string(units);
  }
  const std::string digits = std::to_string(units % 100 + 100).substr(1);
  return std::to_string(units / 100) + "." + digits;
}

// Random rounded plans with either option or both: the instalment is the
// policy's rounding of the exact rational one (to within 2^-32 of it, the
// double it is rounded from; exactly at a zero rate in whole yen, where the
// generator puts exact ties), every row is the replayed row, the principal parts sum
// to the principal and the totals to the rows. The count of the rounded
// instalment with the balloon (below the principal) is the replayed one,
// and the rate of it gives it back exactly.
TEST(InstalmentTermsTest, RoundedPlansAgreeWithExactRationals) {
  std::mt19937_64 rng(23);
  const auto pick = [&](uint64_t n) { return static_cast<int64_t>(rng() % n); };
  const Rate rates[] = {{"0", 0, 1},     {"0.5", 5, 10},    {"2.375", 2375, 1000},
                        {"3", 3, 1},     {"14.6", 146, 10}, {"0.001", 1, 1000},
                        {"4.2", 42, 10}, {"120", 120, 1}};
  const char* const presets[] = {"yen-floor", "yen-ceiling", "yen-nearest", "cent"};
  int counted = 0;
  int rated = 0;
  for (int i = 0; i < 1500; ++i) {
    const Rate& r = rates[pick(std::size(rates))];
    const RoundingPolicy policy = *FindPreset(presets[pick(4)]);
    const int64_t minor = policy.minor_unit();
    const Due due = pick(2) ? Due::kStart : Due::kEnd;
    const int32_t count = static_cast<int32_t>(pick(4) == 0 ? 1 + pick(2) : 1 + pick(72));
    const int64_t principal = 1 + pick(pick(2) ? 1000 : 100000000);
    const uint32_t d_factor = r.scale * 1200;
    const uint32_t n_factor = d_factor + r.digits;
    // What the principal grows to with nothing repaid, in minor units (a
    // double: only to aim the balloon).
    double grown = static_cast<double>(principal);
    for (int32_t k = due == Due::kEnd ? 0 : 1; k < count; ++k) {
      grown *= static_cast<double>(n_factor) / d_factor;
    }
    int64_t balloon = 0;
    switch (pick(6)) {
      case 0:
        break;  // in advance alone
      case 1:   // next to the limit
        balloon = static_cast<int64_t>(grown * (1 - 1e-9 * static_cast<double>(pick(1000))));
        break;
      case 2:  // above the principal
        balloon = principal + static_cast<int64_t>((grown - static_cast<double>(principal)) *
                                                   static_cast<double>(pick(1000)) / 1000);
        break;
      case 3:  // a tie of the zero-rate instalment (P - B) / n at half a unit
        balloon = std::max<int64_t>(
            0, principal - count * (2 * pick(1000) + 1) * policy.installment.unit / minor / 2);
        break;
      default:
        balloon = pick(static_cast<uint64_t>(principal));
        break;
    }
    const std::string principal_text = UnitsText(principal, minor);
    const std::string balloon_text = UnitsText(balloon, minor);
    const std::string count_text = std::to_string(count);
    Plan plan;
    plan.loan = {principal_text, r.text, "12", count_text};
    plan.policy = policy;
    plan.due = due;
    plan.balloon = balloon_text;
    SCOPED_TRACE(principal_text + " " + r.text + " " + count_text + " balloon " + balloon_text +
                 (due == Due::kStart ? " start " : " end ") + PresetName(policy).data());
    PlanRefusal refusal{};
    const std::optional<Schedule> schedule = Schedule::Make(plan, refusal);
    const ExactInstallment exact = ExactOf(principal, balloon, n_factor, d_factor, count, due);
    if (!schedule) {
      // Only a balloon at or beyond what the principal grows to (the exact
      // instalment at most 0), or a rounded instalment below the interest.
      if (refusal.problem == PlanProblem::kBalloonTooLarge) {
        EXPECT_LE(Compare(exact.top, exact.minus), 0);
      } else {
        EXPECT_EQ(refusal.problem, PlanProblem::kInterestNotCovered);
      }
      continue;
    }
    ASSERT_GT(Compare(exact.top, exact.minus), 0) << "a balloon beyond its limit was taken";
    Collect sink;
    const ScheduleTotals totals = *schedule->Run(sink);
    const double per_unit = static_cast<double>(100 / minor);
    const auto units = [&](double v) { return static_cast<int64_t>(std::llround(v * per_unit)); };
    const int64_t installment = units(schedule->installment());
    const int64_t unit = policy.installment.unit / minor;
    // At a zero rate in whole yen the quotient is the double itself, ties
    // included; a cent's tie is not a double, so the double's side of it
    // decides, as for the calculator's own instalment.
    const bool exact_double = r.digits == 0 && minor == 100;
    EXPECT_TRUE(RoundsTo(exact, installment, unit, policy.installment.mode, exact_double ? 0 : 1))
        << "instalment " << installment;
    const Replayed replayed = Replay(principal, installment, 0, count, r, policy, minor, due);
    ASSERT_EQ(sink.rows.size(), replayed.installment.size());
    int64_t repaid = 0;
    int64_t interest = 0;
    int64_t principal_sum = 0;
    for (std::size_t k = 0; k < sink.rows.size(); ++k) {
      const ScheduleRow& row = sink.rows[k];
      ASSERT_EQ(units(row.installment), replayed.installment[k]) << "row " << row.number;
      ASSERT_EQ(units(row.interest), replayed.interest[k]) << "row " << row.number;
      ASSERT_EQ(units(row.balance), replayed.balance[k]) << "row " << row.number;
      repaid += units(row.installment);
      interest += units(row.interest);
      principal_sum += units(row.principal);
    }
    EXPECT_EQ(principal_sum, principal);
    EXPECT_EQ(units(totals.repaid), repaid);
    EXPECT_EQ(units(totals.interest), interest);
    EXPECT_EQ(sink.rows.back().balance, 0.0);

    if (balloon >= principal || installment == 0) {
      continue;
    }
    // The count of this instalment with the balloon, at most 100,000 rows
    // replayed; sometimes one unit above the first interest instead.
    const int64_t asked =
        pick(5) == 0
            ? Interest(principal, r, policy.interest.unit / minor, policy.interest.mode) + unit
            : installment;
    // Paid in advance, the first interest is on what row 1 leaves, none
    // when that is the balloon or less (row 1 then ends it).
    const int64_t left = due == Due::kStart ? principal - asked : principal;
    const int64_t first_interest =
        left > balloon ? Interest(left, r, policy.interest.unit / minor, policy.interest.mode) : 0;
    const std::string asked_text = UnitsText(asked, minor);
    Plan count_plan = plan;
    count_plan.installment = asked_text;
    CountProblem problem{};
    if (asked <= first_interest) {
      EXPECT_FALSE(CountRepayments(count_plan, problem, refusal));
      EXPECT_EQ(problem, CountProblem::kNeverRepaid) << asked_text;
    } else if (const Replayed rows = Replay(principal, asked, balloon, 0, r, policy, minor, due);
               rows.balance.back() == 0) {
      const std::optional<CountAnswer> answer = CountRepayments(count_plan, problem, refusal);
      ASSERT_TRUE(answer) << asked_text << " " << static_cast<int>(problem);
      EXPECT_EQ(answer->count, static_cast<int32_t>(rows.installment.size())) << asked_text;
      EXPECT_EQ(units(answer->last_installment), rows.installment.back());
      ++counted;
    }
    // The rate of the schedule's instalment, without a balloon at or above
    // the principal: an exact one, printing it.
    Plan rate_plan = plan;
    rate_plan.loan = {principal_text, "0", "12", count_text};
    const std::string installment_text = UnitsText(installment, minor);
    rate_plan.installment = installment_text;
    RateProblem rate_problem{};
    const std::optional<RateAnswer> rate = FindRate(rate_plan, rate_problem);
    if (rate) {
      EXPECT_TRUE(rate->exact) << rate->rate_text;
      EXPECT_EQ(units(rate->installment), installment) << rate->rate_text;
      ++rated;
    }
  }
  // The generator reaches the answers it is meant to check.
  EXPECT_GT(counted, 200);
  EXPECT_GT(rated, 200);
}

// A balloon's plans refused by name, and payments in advance with bonus
// repayments.
TEST(InstalmentTermsTest, RefusedCombinations) {
  struct Case {
    const char* what;
    Method method;
    bool bonus;
    bool prepay;
    const char* preset;
    const char* balloon;
    Due due;
    PlanProblem problem;
  };
  const Case cases[] = {
      {"equal", Method::kEqualPrincipal, false, false, "yen-floor", "100", Due::kEnd,
       PlanProblem::kBalloonWithEqualPrincipal},
      {"bonus", Method::kLevel, true, false, "yen-floor", "100", Due::kEnd,
       PlanProblem::kBalloonWithBonus},
      {"prepay", Method::kLevel, false, true, "yen-floor", "100", Due::kEnd,
       PlanProblem::kBalloonWithPrepayment},
      {"level last", Method::kLevel, false, false, "yen-floor-level", "100", Due::kEnd,
       PlanProblem::kBalloonWithLevelLast},
      {"not whole", Method::kLevel, false, false, "yen-floor", "100.5", Due::kEnd,
       PlanProblem::kBalloonNotValid},
      {"negative", Method::kLevel, false, false, "exact", "-1", Due::kEnd,
       PlanProblem::kBalloonNotValid},
      {"the limit", Method::kLevel, false, false, "exact", "1126.825030131970", Due::kEnd,
       PlanProblem::kBalloonTooLarge},
      {"advance bonus", Method::kLevel, true, false, "yen-floor", "", Due::kStart,
       PlanProblem::kDueStartWithBonus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plan plan = ExactPlan("1000", "12", "12", c.due);
    plan.policy = *FindPreset(c.preset);
    plan.method = c.method;
    plan.balloon = c.balloon;
    if (c.bonus) {
      plan.bonus = Bonus{BonusBasis::kShare, "10"};
    }
    if (c.prepay) {
      plan.prepayments.push_back({3, "100"});
    }
    PlanRefusal refusal{};
    EXPECT_FALSE(Schedule::Make(plan, refusal));
    EXPECT_EQ(refusal.problem, c.problem);
  }
  // A rate change re-amortizes the calculator's instalment, so neither term
  // goes with one; each refusal names the term, not the change.
  for (const bool advance : {true, false}) {
    SCOPED_TRACE(advance ? "advance with a rate change" : "balloon with a rate change");
    Plan plan = ExactPlan("1000", "12", "12", advance ? Due::kStart : Due::kEnd);
    plan.policy = *FindPreset("yen-floor");
    plan.balloon = advance ? "" : "100";
    plan.rate_changes = {{4, "6"}};
    PlanRefusal refusal{};
    EXPECT_FALSE(Schedule::Make(plan, refusal));
    EXPECT_EQ(refusal.problem,
              advance ? PlanProblem::kDueStartWithRateChange : PlanProblem::kBalloonWithRateChange);
    EXPECT_EQ(refusal.input, advance ? PlanInput::kDue : PlanInput::kBalloon);
  }
  // Just below the limit (1000 x 1.01^12 = 1126.825030131970...) the
  // instalment is a sliver above 0, and the balance grows to the balloon.
  Plan below = ExactPlan("1000", "12", "12", Due::kEnd);
  below.balloon = "1126.8";
  const std::optional<PlanRun> run = RunPlan(below);
  ASSERT_TRUE(run);
  EXPECT_GT(run->installment, 0);
  EXPECT_LT(run->installment, 0.01);
  EXPECT_NEAR(run->rows.back().installment, 1126.8 + run->installment, 1e-6);
}

}  // namespace
}  // namespace tovel::plan

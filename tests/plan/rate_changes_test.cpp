// Rate changes against published stepped and variable-rate figures, against
// an integer reference that works row by row on exact cents, and the
// invariants of random plans with changes aimed at the edges (a change on
// row 1, on the last row, on a bonus or prepayment row, to rate 0, on
// consecutive rows).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "arith/level_payment.h"
#include "plan/rounding.h"
#include "plan/schedule.h"
#include "tests/plan/plan_run.h"

namespace tovel::plan {
namespace {

// Published figures, each with the rounding that reproduces it.
//
// 北洋銀行 「住宅ローンのリスク」 (table after 国土交通省): 1,000万円 at
// 2.375 % over 30 years, 38,865 a month; the rate moves after one year and
// the instalment stays for the first five years (注1), so row 13 on pays
// 38,865 split at the new rate. Year 2's principal / interest: 236,949 /
// 229,431 (no change), 138,829 / 327,551 (3.375 %), 39,802 / 426,578
// (4.375 %). Reproduced with the instalment stated (it stays through a
// change) and the interest truncated to the yen.
//
// MONEY TIMES 【フラット35】子育てプラス: 5,000万円 over 20 years, 0.48 % for
// 10 years, 1.23 % in years 11-15, 1.48 % in years 16-20; 218,534 /
// 226,829 / 228,257 a month. Each step is recomputed from the unrounded
// balance and the instalment shown truncated: the exact schedule gives
// 218,534.94 / 226,829.32 / 228,257.51. The third step discriminates: a
// schedule in whole yen (yen-floor) carries a balance of 13,193,203 into
// it and gives 228,258, one yen above the printed figure.
//
// マイナビニュース Case4: 3,500万円 at 1 % fixed for 3 years, then 2.875 %:
// 98,799 for the first 3 years, 129,375 from year 4 (35 years in all):
// yen-floor.
//
// イオン銀行 FAQ 16112: balance 12,158,815, 205 repayments left, the rate
// rising from 0.870 % to 0.970 %: 63,849 (interest 8,815) becomes 64,385
// (interest 9,828), everything half up to the yen (yen-nearest); here the
// change is on the first of the 205 rows.
TEST(RateChangePublishedTest, SteppedAndVariableRates) {
  struct Case {
    const char* source;
    const char* principal;
    const char* rate;
    const char* count;
    const char* preset;
    const char* installment;  // stated; empty: the calculator's
    std::vector<RateChange> changes;
    int32_t row;               // the row looked at
    double installment_shown;  // its instalment (truncated to the yen)
    int32_t first, last;       // rows summed (0: none)
    double principal_sum, interest_sum;
  };
  const Case cases[] = {
      {"北洋 2.375",
       "10000000",
       "2.375",
       "360",
       "yen-floor",
       "38865",
       {{13, "2.375"}},
       13,
       38865,
       13,
       24,
       236949,
       229431},
      {"北洋 +1",
       "10000000",
       "2.375",
       "360",
       "yen-floor",
       "38865",
       {{13, "3.375"}},
       13,
       38865,
       13,
       24,
       138829,
       327551},
      {"北洋 +2",
       "10000000",
       "2.375",
       "360",
       "yen-floor",
       "38865",
       {{13, "4.375"}},
       13,
       38865,
       13,
       24,
       39802,
       426578},
      {"MONEY TIMES step 1",
       "50000000",
       "0.48",
       "240",
       "exact",
       "",
       {{121, "1.23"}, {181, "1.48"}},
       1,
       218534,
       0,
       0,
       0,
       0},
      {"MONEY TIMES step 2",
       "50000000",
       "0.48",
       "240",
       "exact",
       "",
       {{181, "1.48"}, {121, "1.23"}},
       121,
       226829,
       0,
       0,
       0,
       0},
      {"MONEY TIMES step 3",
       "50000000",
       "0.48",
       "240",
       "exact",
       "",
       {{121, "1.23"}, {181, "1.48"}},
       181,
       228257,
       0,
       0,
       0,
       0},
      {"MONEY TIMES step 3 in whole yen",
       "50000000",
       "0.48",
       "240",
       "yen-floor",
       "",
       {{121, "1.23"}, {181, "1.48"}},
       181,
       228258,
       0,
       0,
       0,
       0},
      {"マイナビ fixed",
       "35000000",
       "1",
       "420",
       "yen-floor",
       "",
       {{37, "2.875"}},
       36,
       98799,
       0,
       0,
       0,
       0},
      {"マイナビ variable",
       "35000000",
       "1",
       "420",
       "yen-floor",
       "",
       {{37, "2.875"}},
       37,
       129375,
       0,
       0,
       0,
       0},
      {"イオン 0.970",
       "12158815",
       "0.870",
       "205",
       "yen-nearest",
       "",
       {{1, "0.970"}},
       1,
       64385,
       1,
       1,
       64385 - 9828,
       9828},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Plan plan = MonthlyPlan(c.principal, c.rate, c.count, c.preset);
    plan.installment = c.installment;
    plan.rate_changes = c.changes;
    const std::optional<PlanRun> run = RunPlan(plan);
    ASSERT_TRUE(run);
    const ScheduleRow& row = run->rows[static_cast<std::size_t>(c.row - 1)];
    EXPECT_EQ(std::floor(row.installment), c.installment_shown);
    if (c.first > 0) {
      double principal = 0;
      double interest = 0;
      for (int32_t k = c.first; k <= c.last; ++k) {
        principal += run->rows[static_cast<std::size_t>(k - 1)].principal;
        interest += run->rows[static_cast<std::size_t>(k - 1)].interest;
      }
      EXPECT_EQ(principal, c.principal_sum);
      EXPECT_EQ(interest, c.interest_sum);
    }
    // (Doubles sum the exact schedule's principal parts to within their
    // rounding.)
    EXPECT_NEAR(run->totals.principal, std::stod(c.principal), plan.policy.integral() ? 0 : 1e-6);
    EXPECT_EQ(run->rows.back().balance, 0);
  }
}

// 北洋's +3 % case: the interest at 5.375 % exceeds the 38,865 that stays,
// which leaves interest unpaid; a stated instalment that does not cover the
// interest at a change's rate is refused, naming the change.
TEST(RateChangeRefusalTest, EachNamesItsChange) {
  struct Case {
    const char* what;
    const char* preset;
    const char* installment;
    std::vector<RateChange> changes;
    PlanProblem problem;
    std::size_t index;
  };
  const Case cases[] = {
      {"row 0", "yen-floor", "", {{12, "3"}, {0, "3"}}, PlanProblem::kRateChangeNotValid, 1},
      {"after the end", "yen-floor", "", {{361, "3"}}, PlanProblem::kRateChangeAfterEnd, 0},
      {"two on the last row",
       "yen-floor",
       "",
       {{360, "3"}, {360, "4"}},
       PlanProblem::kRateChangeTwice,
       1},
      {"not a number", "yen-floor", "", {{13, "3%"}}, PlanProblem::kRateChangeNotValid, 0},
      {"white space", "exact", "", {{13, " 3"}}, PlanProblem::kRateChangeNotValid, 0},
      {"negative", "yen-floor", "", {{13, "-1"}}, PlanProblem::kRateNegative, 0},
      {"too precise",
       "yen-floor",
       "",
       {{2, "3"}, {13, "1.00000000000000000000001"}},
       PlanProblem::kRateTooPrecise,
       1},
      {"not covered", "yen-floor", "38865", {{13, "5.375"}}, PlanProblem::kRateChangeNotCovered, 0},
      {"not covered, exact",
       "exact",
       "38865",
       {{13, "5.375"}},
       PlanProblem::kRateChangeNotCovered,
       0},
      {"beyond the integers", "yen-floor", "", {{13, "1e15"}}, PlanProblem::kTooLarge, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plan plan = MonthlyPlan("10000000", "2.375", "360", c.preset);
    plan.installment = c.installment;
    plan.rate_changes = c.changes;
    PlanRefusal refusal{};
    ASSERT_FALSE(Schedule::Make(plan, refusal));
    EXPECT_EQ(refusal.problem, c.problem) << ProblemName(refusal.problem);
    EXPECT_EQ(refusal.input, PlanInput::kRateChange);
    EXPECT_EQ(refusal.rate_change, c.index);
  }
}

// A change on row 1 is the loan at the new rate from the start, in doubles
// as in integers, and the rows of a plan with changes show the rate where
// it changes.
TEST(RateChangeTest, FromRowOneIsTheLoanAtThatRate) {
  for (const char* preset : {"exact", "yen-floor", "cent", "yen-ceiling"}) {
    for (const Method method : {Method::kLevel, Method::kEqualPrincipal}) {
      SCOPED_TRACE(preset);
      Plan changed = MonthlyPlan("31415926", "1.2", "300", preset);
      changed.method = method;
      changed.rate_changes = {{1, "4.7"}};
      Plan direct = MonthlyPlan("31415926", "4.7", "300", preset);
      direct.method = method;
      const std::optional<PlanRun> a = RunPlan(changed);
      const std::optional<PlanRun> b = RunPlan(direct);
      ASSERT_TRUE(a && b);
      ASSERT_EQ(a->rows.size(), b->rows.size());
      for (std::size_t k = 0; k < a->rows.size(); ++k) {
        ASSERT_EQ(a->rows[k].installment, b->rows[k].installment) << k + 1;
        ASSERT_EQ(a->rows[k].balance, b->rows[k].balance) << k + 1;
      }
      EXPECT_EQ(a->rows[0].rate, "4.7");
      EXPECT_EQ(b->rows[0].rate, "");
      EXPECT_EQ(a->rows[1].rate, "");
    }
  }
  Plan plan = MonthlyPlan("1000000", "3", "24", "yen-floor");
  plan.rate_changes = {{13, "4"}, {14, "0"}};
  const std::optional<PlanRun> run = RunPlan(plan);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->rows[0].rate, "3");
  EXPECT_EQ(run->rows[12].rate, "4");
  EXPECT_EQ(run->rows[13].rate, "0");
  EXPECT_EQ(run->rows[14].rate, "");
  EXPECT_EQ(run->rows[13].interest, 0);
}

// The reference: one loop over the rows on whole cents in 128-bit integers,
// the interest the balance times the decimal rate (digits / 10^scale
// percent) rounded by the policy, each level instalment the calculator's
// for the balance and the rows left, rounded from its double, never at or
// below the interest then due. It knows nothing of the engine's parts.
struct DecimalRate {
  long long digits;
  long long scale;
};

DecimalRate ReadRate(const std::string& text) {
  DecimalRate r{0, 1};
  bool after_point = false;
  for (const char c : text) {
    if (c == '.') {
      after_point = true;
      continue;
    }
    r.digits = r.digits * 10 + (c - '0');
    if (after_point) {
      r.scale *= 10;
    }
  }
  return r;
}

// n / d rounded to a whole number in the mode's direction (n, d > 0).
long long RoundDiv(long long n, long long d, RoundMode mode) {
  long long q = n / d;
  const long long r = n % d;
  if ((mode == RoundMode::kCeiling && r != 0) || (mode == RoundMode::kNearest && 2 * r >= d)) {
    ++q;
  }
  return q;
}

// A double (>= 0) rounded to whole yen in the mode's direction, from its
// exact binary value: floor and the fraction are exact below 2^52.
long long RoundYen(double v, RoundMode mode) {
  const double whole = std::floor(v);
  const double fraction = v - whole;
  const bool up = (mode == RoundMode::kCeiling && fraction > 0) ||
                  (mode == RoundMode::kNearest && fraction >= 0.5);
  return static_cast<long long>(whole) + (up ? 1 : 0);
}

struct ReferenceRow {
  long long installment, interest, principal, balance;
};

// A monthly plan in whole yen (yen-floor, yen-nearest, yen-ceiling,
// yen-floor-level); the changes and prepayments given in row order. A bonus
// share (in whole percent, 0: none) is repaid on every sixth row at half
// the annual rate per bonus row; a prepayment pays the monthly part, and
// what exceeds its balance the bonus part.
std::vector<ReferenceRow> Reference(long long principal, const std::string& rate, int32_t count,
                                    const RoundingPolicy& policy, Method method, int share,
                                    const std::vector<std::pair<int32_t, std::string>>& changes,
                                    const std::vector<Prepayment>& prepayments) {
  const RoundMode interest_mode = policy.interest.mode;
  const RoundMode installment_mode = policy.installment.mode;
  const bool equal = method == Method::kEqualPrincipal;
  const bool level_last = policy.last == LastRepayment::kLevel && !equal;
  const int32_t bonus_rows = share > 0 ? count / 6 : 0;
  std::string text = rate;
  double annual = std::stod(rate);
  // The interest of a balance over `periods` periods a year.
  const auto interest_of = [&](long long balance, int periods) {
    const DecimalRate r = ReadRate(text);
    return RoundDiv(balance * r.digits, r.scale * 100 * periods, interest_mode);
  };
  const auto level = [&](long long balance, int periods, int32_t rows) {
    return RoundYen(ComputeInstallment(static_cast<double>(balance), annual, periods, rows).amount,
                    installment_mode);
  };
  // A part: its balance, instalment (or principal part), periods a year.
  struct Side {
    long long balance;
    long long amount;
    int periods;
  };
  const long long bonus_principal = principal * share / 100;
  Side monthly{principal - bonus_principal, 0, 12};
  Side bonus{bonus_principal, 0, 2};
  monthly.amount = equal ? RoundDiv(monthly.balance, count, installment_mode)
                         : level(monthly.balance, 12, count);
  if (bonus_rows > 0) {
    bonus.amount = equal ? RoundDiv(bonus.balance, bonus_rows, installment_mode)
                         : level(bonus.balance, 2, bonus_rows);
  }
  const auto reamortize = [&](Side& side, int32_t rows_left) {
    if (!equal && side.balance > 0 && rows_left > 0) {
      side.amount = std::max(level(side.balance, side.periods, rows_left),
                             interest_of(side.balance, side.periods) + 1);
    }
  };
  const auto lower = [&](Side& side, int32_t rows_left) {
    if (side.balance == 0 || rows_left < 1) {
      return;
    }
    side.amount = std::min(equal ? RoundDiv(side.balance, rows_left, installment_mode)
                                 : level(side.balance, side.periods, rows_left),
                           side.amount);
    if (!equal) {
      side.amount = std::max(side.amount, interest_of(side.balance, side.periods) + 1);
    }
  };
  // One row of a part; `last` its last row, `keep` a level total's.
  const auto pay = [&](Side& side, bool last, bool keep, ReferenceRow& row) {
    if (side.balance == 0) {
      return;
    }
    const long long interest = interest_of(side.balance, side.periods);
    long long part = equal ? side.amount : side.amount - interest;
    if (!(last && keep) && (last || part >= side.balance)) {
      part = side.balance;
    }
    row.interest += interest;
    row.principal += part;
    row.installment += part + interest;
    side.balance -= part;
  };
  std::vector<ReferenceRow> rows;
  std::size_t next_change = 0;
  std::size_t next_prepayment = 0;
  int32_t bonus_seen = 0;
  for (int32_t k = 1; k <= count; ++k) {
    if (next_change < changes.size() && changes[next_change].first == k) {
      text = changes[next_change].second;
      annual = std::stod(text);
      ++next_change;
      reamortize(monthly, count - k + 1);
      reamortize(bonus, bonus_rows - (k - 1) / 6);
    }
    ReferenceRow row{};
    pay(monthly, k == count, level_last, row);
    if (bonus_rows > 0 && bonus.balance > 0 && k % 6 == 0) {
      ++bonus_seen;
      pay(bonus, bonus_seen == bonus_rows, false, row);
    }
    for (; next_prepayment < prepayments.size() && prepayments[next_prepayment].row == k;
         ++next_prepayment) {
      const Prepayment& p = prepayments[next_prepayment];
      const long long amount = std::stoll(std::string(p.amount));
      const long long to_monthly = std::min(amount, monthly.balance);
      const long long to_bonus = std::min(amount - to_monthly, bonus.balance);
      monthly.balance -= to_monthly;
      bonus.balance -= to_bonus;
      if (p.effect == PrepayEffect::kLowerInstallment) {
        if (to_monthly > 0) {
          lower(monthly, count - k);
        }
        if (to_bonus > 0) {
          lower(bonus, bonus_rows - bonus_seen);
        }
      }
    }
    row.balance = monthly.balance + bonus.balance;
    rows.push_back(row);
    if (monthly.balance == 0 && bonus.balance == 0) {
      break;
    }
  }
  return rows;
}

// Random plans against the reference, and the invariants of every plan
// with changes (bonus parts included): each row's instalment is its
// interest and principal part, the principal parts and prepayments repay
// the principal, the totals are the rows' sums, and the interest saved is
// the interest of the same plan (with the same changes) without
// prepayments less this one's. The draws favour the edges: changes on
// row 1, on the last rows, on consecutive rows, on a prepayment's or a
// bonus row, to rate 0 and to rates well above the loan's.
TEST(RateChangeTest, AgreesWithTheReferenceAndAddsUp) {
  std::mt19937_64 rng(23);
  const auto pick = [&](uint64_t n) { return static_cast<int64_t>(rng() % n); };
  const char* const presets[] = {"yen-floor", "yen-nearest", "yen-ceiling", "yen-floor-level",
                                 "cent"};
  const char* const rates[] = {"0", "0.375", "1.23", "2.375", "4.7", "14.6", "0.001", "29.2"};
  int compared = 0;
  for (int i = 0; i < 600; ++i) {
    const char* const preset = presets[pick(5)];
    const bool cent = std::string_view(preset) == "cent";
    const int32_t count = static_cast<int32_t>(2 + pick(pick(2) ? 40 : 420));
    const std::string count_text = std::to_string(count);
    const std::string principal = std::to_string(1000 + pick(pick(2) ? 100000 : 100000000));
    const std::string rate = rates[pick(8)];
    Plan plan;
    plan.loan = {principal, rate, "12", count_text};
    plan.policy = *FindPreset(preset);
    plan.method = pick(4) == 0 ? Method::kEqualPrincipal : Method::kLevel;
    const bool bonus = pick(3) == 0 && count >= 6;
    const int share = bonus ? (pick(2) ? 25 : 50) : 0;
    if (bonus) {
      plan.bonus = Bonus{BonusBasis::kShare, share == 25 ? "25" : "50"};
    }
    // Prepayments (with a bonus too), then changes, some on their rows.
    std::vector<std::string> amounts;
    amounts.reserve(3);
    if (pick(2)) {
      for (int64_t n = 1 + pick(2); n > 0; --n) {
        amounts.push_back(std::to_string(1 + pick(5000000)));
        plan.prepayments.push_back(
            {static_cast<int32_t>(1 + pick(static_cast<uint64_t>(count - 1))), amounts.back(),
             pick(2) ? PrepayEffect::kShortenTerm : PrepayEffect::kLowerInstallment});
      }
    }
    std::vector<int32_t> rows_taken;
    const auto draw_row = [&]() -> int32_t {
      switch (pick(6)) {
        case 0:
          return 1;
        case 1:
          return count - static_cast<int32_t>(pick(2));
        case 2:
          if (!rows_taken.empty()) {
            return std::min(count, rows_taken.back() + 1);
          }
          break;
        case 3:
          if (!plan.prepayments.empty()) {
            return plan.prepayments[0].row;
          }
          if (bonus) {
            return 6 * static_cast<int32_t>(1 + pick(static_cast<uint64_t>(count / 6)));
          }
          break;
        default:
          break;
      }
      return static_cast<int32_t>(1 + pick(static_cast<uint64_t>(count)));
    };
    for (int64_t n = 1 + pick(4); n > 0; --n) {
      const int32_t row = draw_row();
      if (std::find(rows_taken.begin(), rows_taken.end(), row) != rows_taken.end()) {
        continue;
      }
      rows_taken.push_back(row);
      plan.rate_changes.push_back({row, rates[pick(8)]});
    }
    std::string trace = principal + " " + rate + " " + count_text + " " + preset;
    for (const RateChange& c : plan.rate_changes) {
      trace += " @" + std::to_string(c.row) + ":" + std::string(c.rate);
    }
    for (const Prepayment& p : plan.prepayments) {
      trace += " prepay " + std::to_string(p.row) + ":" + std::string(p.amount);
    }
    SCOPED_TRACE(trace);
    PlanRefusal refusal{};
    const std::optional<Schedule> schedule = Schedule::Make(plan, refusal);
    if (!schedule) {
      // A bonus with no bonus row in a short loan, or an instalment at
      // 29.2 % beyond the integers never: only these.
      ASSERT_TRUE(refusal.problem == PlanProblem::kBonusNoRows ||
                  refusal.problem == PlanProblem::kBonusNone ||
                  refusal.problem == PlanProblem::kInterestNotCovered)
          << ProblemName(refusal.problem);
      continue;
    }
    Collect sink;
    const ScheduleTotals totals = *schedule->Run(sink);
    const auto cents = [](double v) { return std::llround(v * 100); };
    long long balance = cents(std::stod(principal));
    long long repaid = 0;
    long long interest = 0;
    long long principal_sum = 0;
    long long prepaid = 0;
    for (const ScheduleRow& row : sink.rows) {
      ASSERT_EQ(cents(row.installment), cents(row.interest) + cents(row.principal)) << row.number;
      ASSERT_GE(row.interest, 0) << row.number;
      ASSERT_LE(cents(row.balance), balance) << "the balance grows at " << row.number;
      balance = cents(row.balance);
      repaid += cents(row.installment);
      interest += cents(row.interest);
      principal_sum += cents(row.principal);
      prepaid += cents(row.prepayment);
    }
    EXPECT_EQ(cents(totals.repaid), repaid);
    EXPECT_EQ(cents(totals.interest), interest);
    EXPECT_EQ(cents(totals.principal), principal_sum);
    if (plan.policy.last == LastRepayment::kClears || plan.method != Method::kLevel) {
      EXPECT_EQ(balance, 0);
      EXPECT_EQ(principal_sum + prepaid, cents(std::stod(principal)));
    }
    if (!plan.prepayments.empty()) {
      Plan without = plan;
      without.prepayments.clear();
      const std::optional<PlanRun> base = RunPlan(without);
      ASSERT_TRUE(base);
      EXPECT_EQ(cents(totals.interest_saved), cents(base->totals.interest) - interest);
    }
    if (cent) {
      continue;
    }
    std::vector<std::pair<int32_t, std::string>> changes;
    for (const RateChange& c : plan.rate_changes) {
      changes.emplace_back(c.row, std::string(c.rate));
    }
    std::sort(changes.begin(), changes.end());
    std::vector<Prepayment> prepayments = plan.prepayments;
    std::stable_sort(prepayments.begin(), prepayments.end(),
                     [](const Prepayment& a, const Prepayment& b) { return a.row < b.row; });
    const std::vector<ReferenceRow> expected = Reference(
        std::stoll(principal), rate, count, plan.policy, plan.method, share, changes, prepayments);
    ASSERT_EQ(sink.rows.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const ScheduleRow& row = sink.rows[k];
      ASSERT_EQ(row.installment, static_cast<double>(expected[k].installment)) << k + 1;
      ASSERT_EQ(row.interest, static_cast<double>(expected[k].interest)) << k + 1;
      ASSERT_EQ(row.balance, static_cast<double>(expected[k].balance)) << k + 1;
    }
    ++compared;
  }
  EXPECT_GT(compared, 200);
}

// In doubles (the exact preset), a change recomputes the calculator's
// instalment from the balance the rows reached, and the last row clears:
// the principal parts repay the principal to within the doubles' rounding.
TEST(RateChangeTest, ExactScheduleRunsToCount) {
  Plan plan = MonthlyPlan("50000000", "0.48", "240", "exact");
  plan.rate_changes = {{121, "1.23"}, {181, "1.48"}, {240, "9"}};
  const std::optional<PlanRun> run = RunPlan(plan);
  ASSERT_TRUE(run);
  ASSERT_EQ(run->rows.size(), 240u);
  EXPECT_EQ(run->rows.back().balance, 0);
  EXPECT_NEAR(run->totals.principal, 50000000, 1e-6);
  EXPECT_EQ(run->totals.inexact_from_row, 0);
  // Row 240 alone at 9 %: its interest is the balance before it at 9 % / 12.
  const double before = run->rows[238].balance;
  EXPECT_EQ(run->rows[239].interest, before * PeriodRate(9, 12));
}

// A change on a row the schedule never reaches (a prepayment or a stated
// instalment ended it first) is said with the first such row, in integer
// and double plans alike; a change on the last row written is reached.
TEST(RateChangeTest, ChangesAfterTheEndAreSaid) {
  struct Case {
    const char* preset;
    const char* installment;
    std::vector<Prepayment> prepayments;
    std::vector<RateChange> changes;
    int32_t rows;  // where the schedule ends
    int32_t unreached;
    int32_t first;
  };
  const Case cases[] = {
      {"yen-floor", "", {{10, "900000"}}, {{100, "5"}, {60, "4"}, {5, "2"}}, 13, 2, 60},
      {"yen-floor", "20000", {}, {{54, "5"}}, 54, 0, 0},
      {"yen-floor", "20000", {}, {{100, "5"}}, 54, 1, 100},
      {"exact", "20000", {}, {{55, "4"}, {120, "5"}}, 54, 2, 55},
      {"exact", "", {}, {{120, "5"}}, 120, 0, 0},
  };
  for (const Case& c : cases) {
    Plan plan = MonthlyPlan("1000000", "3", "120", c.preset);
    plan.installment = c.installment;
    plan.prepayments = c.prepayments;
    plan.rate_changes = c.changes;
    const std::optional<PlanRun> run = RunPlan(plan);
    ASSERT_TRUE(run);
    SCOPED_TRACE(std::string(c.preset) + " " + c.installment);
    EXPECT_EQ(run->totals.rows, c.rows);
    EXPECT_EQ(run->totals.unreached_rate_changes, c.unreached);
    EXPECT_EQ(run->totals.first_unreached_rate_row, c.first);
  }
}

}  // namespace
}  // namespace tovel::plan

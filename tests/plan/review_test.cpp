// Instalment reviews of variable-rate loans: a published worked example,
// an integer reference that runs the rule row by row in its own way, and
// the invariants of random plans aimed at the rule's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "arith/level_payment.h"
#include "plan/schedule.h"
#include "tests/plan/plan_run.h"

namespace tovel::plan {
namespace {

double UnpaidAfter(const PlanRun& run, int32_t row) {
  return row == 0 ? 0.0 : run.rows[static_cast<std::size_t>(row - 1)].unpaid_interest;
}

// 北洋銀行 「住宅ローンのリスク」 (https://www.hokuyobank.co.jp/person/loan/risk.html,
// its table made after 国土交通省's): 1,000万円 at 2.375 % over 30 years,
// 38,865 a month, the rate 5.375 % (+3 %) from year 2. Year 2 pays
// 元金 0 and 利息 466,380 and leaves 年間未払利息 58,680; the table's
// 30年間の総返済額 is 21,043,742, of which 未払利息 234,720 (four such
// years). Yen floor, the change on row 13, reviews on rows 61, 121, ...
// The total reproduces only when the unpaid interest is paid as a lump at
// the review; paid first from later instalments, as lenders describe it,
// the same plan repays 21,334,026.
// The lender's instalment stated gives the same rows: it is reviewed alike.
TEST(ReviewPublishedTest, HokuyoTableAfterMlit) {
  for (const Review review : {Review::kFiveYearsCapped, Review::kFiveYearsCappedLump}) {
    for (const char* stated : {"", "38865"}) {
      Plan plan = MonthlyPlan("10000000", "2.375", "360", "yen-floor");
      plan.rate_changes = {{13, "5.375"}};
      plan.review = review;
      plan.installment = stated;
      const std::optional<PlanRun> run = RunPlan(plan);
      ASSERT_TRUE(run);
      EXPECT_EQ(run->installment, 38865);
      double principal = 0;
      double interest = 0;
      for (int32_t k = 13; k <= 24; ++k) {
        principal += run->rows[static_cast<std::size_t>(k - 1)].principal;
        interest += run->rows[static_cast<std::size_t>(k - 1)].interest;
      }
      EXPECT_EQ(principal, 0);
      EXPECT_EQ(interest, 466380);
      EXPECT_EQ(UnpaidAfter(*run, 24) - UnpaidAfter(*run, 12), 58680);
      EXPECT_EQ(UnpaidAfter(*run, 60), 234720);
      // The new instalment is capped at 1.25 x 38,865.
      EXPECT_EQ(run->rows[60].installment - (review == Review::kFiveYearsCappedLump ? 234720 : 0),
                48581);
      if (review == Review::kFiveYearsCappedLump) {
        EXPECT_EQ(run->totals.repaid, 21043742);
      } else {
        // Not printed by the source; a model of the rule written apart from
        // this one gives the same.
        EXPECT_EQ(run->totals.repaid, 21334026);
      }
      EXPECT_EQ(run->totals.unpaid_interest_accrued, 234720);
    }
  }
}

// The reference: yen floor, the rate in thousandths of a percent, every
// amount an integer; the instalment the calculator's for the balance and
// the rows left, truncated, as the rule defines it.
struct RefRow {
  int64_t installment, interest, principal, balance, unpaid;
};

std::vector<RefRow> Reference(int64_t principal, std::vector<int64_t> rate_at,  // per row, 1-based
                              int32_t count, bool lump, int64_t stated) {
  const auto interest_of = [](int64_t balance, int64_t milli) {
    return balance * milli / (100 * 1000 * 12);
  };
  const auto level = [](int64_t balance, int64_t milli, int32_t rows) {
    const double rate = static_cast<double>(milli) / 1000;
    return static_cast<int64_t>(
        ComputeInstallment(static_cast<double>(balance), rate, 12, rows).amount);
  };
  std::vector<RefRow> rows;
  int64_t balance = principal;
  int64_t unpaid = 0;
  int64_t amount = stated > 0 ? stated : level(principal, rate_at[1], count);
  for (int32_t k = 1; k <= count && balance > 0; ++k) {
    const int64_t milli = rate_at[static_cast<std::size_t>(k)];
    const int64_t due = interest_of(balance, milli);
    int64_t extra = 0;
    if (k % 60 == 1 && k > 1) {
      if (lump) {
        extra = unpaid;
        unpaid = 0;
      }
      const int64_t top = amount + amount / 4;
      amount = std::min(std::max(level(balance, milli, count - k + 1), due + 1), top);
    }
    RefRow r{};
    // Pay what is owed in order: unpaid interest, this row's interest,
    // principal; the last row (or one that reaches the balance) pays all.
    int64_t left = amount;
    const int64_t old_paid = std::min(unpaid, left);
    left -= old_paid;
    const int64_t new_paid = std::min(due, left);
    left -= new_paid;
    if (k == count || left >= balance) {
      r.interest = unpaid + due + extra;
      r.principal = balance;
      unpaid = 0;
    } else {
      r.interest = old_paid + new_paid + extra;
      r.principal = left;
      unpaid += due - old_paid - new_paid;
    }
    balance -= r.principal;
    r.installment = r.interest + r.principal;
    r.balance = balance;
    r.unpaid = unpaid;
    rows.push_back(r);
  }
  return rows;
}

// Random plans whose changes fall where the rule has its edges: on a
// review row and next to one, rates that rise beyond the 25 % cap, fall,
// or reach 0, and loans shorter than one review period.
TEST(ReviewTest, AgreesWithTheReferenceAndAddsUp) {
  std::mt19937_64 random(23);
  const auto pick = [&](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(random);
  };
  int unpaid_plans = 0;
  int settled_at_end = 0;
  int capped = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const int32_t count = static_cast<int32_t>(pick(0, 3) == 0 ? pick(1, 59)
                                               : pick(0, 1)    ? pick(61, 180)
                                                               : pick(181, 420));
    const int64_t principal = pick(0, 4) == 0 ? pick(1, 5000) : pick(100000, 80000000);
    const int64_t first_rate = pick(0, 5) == 0 ? 0 : pick(1, 8000);
    std::vector<int64_t> rate_at(static_cast<std::size_t>(count) + 1, first_rate);
    std::vector<std::string> texts;
    std::vector<int32_t> change_rows;
    const int changes = static_cast<int>(pick(0, 4));
    for (int c = 0; c < changes; ++c) {
      int32_t row = 0;
      switch (pick(0, 3)) {
        case 0:  // on a review row or next to one
          row = static_cast<int32_t>(60 * pick(1, 6) + pick(0, 2));
          break;
        case 1:
          row = static_cast<int32_t>(pick(2, 24));
          break;
        default:
          row = static_cast<int32_t>(pick(1, count));
      }
      if (row > count ||
          std::find(change_rows.begin(), change_rows.end(), row) != change_rows.end()) {
        continue;
      }
      const int64_t before = rate_at[static_cast<std::size_t>(row)];
      const int64_t rate = pick(0, 5) == 0   ? 0
                           : pick(0, 1) == 0 ? std::min<int64_t>(before + pick(1000, 6000), 15000)
                                             : pick(0, 9000);
      change_rows.push_back(row);
      char text[32];
      std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(rate / 1000),
                    static_cast<long long>(rate % 1000));
      texts.emplace_back(text);
      // Up to the next change already drawn.
      for (int32_t k = row; k <= count; ++k) {
        if (k > row && std::find(change_rows.begin(), change_rows.end(), k) != change_rows.end()) {
          break;
        }
        rate_at[static_cast<std::size_t>(k)] = rate;
      }
    }
    const bool lump = pick(0, 2) == 0;
    // Now and then a stated instalment, from just above the first interest
    // to twice the calculator's.
    int64_t stated = 0;
    if (pick(0, 3) == 0) {
      const int64_t first = principal * first_rate / (100 * 1000 * 12);
      const int64_t calculated =
          static_cast<int64_t>(ComputeInstallment(static_cast<double>(principal),
                                                  static_cast<double>(first_rate) / 1000, 12, count)
                                   .amount);
      stated = pick(first + 1, std::max(first + 1, 2 * calculated));
    }
    const std::string stated_text = stated > 0 ? std::to_string(stated) : std::string();
    const std::string principal_text = std::to_string(principal);
    const std::string count_text = std::to_string(count);
    char rate_text[32];
    std::snprintf(rate_text, sizeof rate_text, "%lld.%03lld",
                  static_cast<long long>(first_rate / 1000),
                  static_cast<long long>(first_rate % 1000));
    Plan plan = MonthlyPlan(principal_text.c_str(), rate_text, count_text.c_str(), "yen-floor");
    for (std::size_t c = 0; c < change_rows.size(); ++c) {
      plan.rate_changes.push_back({change_rows[c], texts[c]});
    }
    plan.review = lump ? Review::kFiveYearsCappedLump : Review::kFiveYearsCapped;
    plan.installment = stated_text;
    PlanRefusal refusal{};
    std::optional<Schedule> schedule = Schedule::Make(plan, refusal);
    if (!schedule) {
      // Only a first instalment that the rounding leaves at or below the
      // first interest is refused (a tiny principal over many rows).
      EXPECT_EQ(refusal.problem, PlanProblem::kInterestNotCovered) << principal << " " << count;
      continue;
    }
    Collect sink;
    const ScheduleTotals totals = *schedule->Run(sink);
    const std::vector<RefRow> expected = Reference(principal, rate_at, count, lump, stated);
    SCOPED_TRACE(principal_text + " " + rate_text + " " + count_text + (lump ? " lump" : "") + " " +
                 stated_text);
    ASSERT_EQ(sink.rows.size(), expected.size());
    double installments = 0;
    double interests = 0;
    double principals = 0;
    bool unpaid = false;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const ScheduleRow& row = sink.rows[k];
      const RefRow& want = expected[k];
      ASSERT_EQ(row.installment, static_cast<double>(want.installment)) << "row " << k + 1;
      ASSERT_EQ(row.interest, static_cast<double>(want.interest)) << "row " << k + 1;
      ASSERT_EQ(row.principal, static_cast<double>(want.principal)) << "row " << k + 1;
      ASSERT_EQ(row.balance, static_cast<double>(want.balance)) << "row " << k + 1;
      ASSERT_EQ(row.unpaid_interest, static_cast<double>(want.unpaid)) << "row " << k + 1;
      installments += row.installment;
      interests += row.interest;
      principals += row.principal;
      unpaid = unpaid || row.unpaid_interest > 0;
      if (k > 0 && k % 60 == 0 && k + 1 < expected.size() &&
          want.installment == expected[k - 1].installment + expected[k - 1].installment / 4) {
        ++capped;
      }
    }
    // Everything owed is settled by the last row.
    EXPECT_EQ(sink.rows.back().balance, 0);
    EXPECT_EQ(sink.rows.back().unpaid_interest, 0);
    EXPECT_EQ(principals, static_cast<double>(principal));
    EXPECT_EQ(totals.repaid, installments);
    EXPECT_EQ(totals.interest, interests);
    EXPECT_EQ(totals.principal, principals);
    EXPECT_LE(totals.unpaid_interest_at_end, totals.unpaid_interest_accrued);
    unpaid_plans += unpaid ? 1 : 0;
    settled_at_end += totals.unpaid_interest_at_end > 0 ? 1 : 0;
  }
  // The generator reaches the classes that matter.
  EXPECT_GT(unpaid_plans, 100);
  EXPECT_GT(settled_at_end, 10);
  EXPECT_GT(capped, 20);
}

// Reviews apply to level loans repaid at the end of each period with
// rounded interest, a bonus part and prepayments included; elsewhere they
// are refused by name.
TEST(ReviewTest, RefusedWhereItDoesNotApply) {
  const auto refused = [](Plan plan, const char* what) {
    plan.review = Review::kFiveYearsCapped;
    PlanRefusal refusal{};
    EXPECT_FALSE(Schedule::Make(plan, refusal)) << what;
    EXPECT_EQ(refusal.problem, PlanProblem::kReviewNotApplicable) << what;
    EXPECT_EQ(refusal.input, PlanInput::kReview) << what;
  };
  const Plan base = MonthlyPlan("10000000", "2.375", "360", "yen-floor");
  Plan p = base;
  p.method = Method::kEqualPrincipal;
  refused(p, "equal principal");
  p = base;
  p.due = Due::kStart;
  refused(p, "due start");
  p = base;
  p.balloon = "100000";
  refused(p, "balloon");
  refused(MonthlyPlan("10000000", "2.375", "360", "exact"), "unrounded interest");
}

}  // namespace
}  // namespace tovel::plan

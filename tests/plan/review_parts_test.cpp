// Instalment reviews of a loan with a bonus part and prepayments: lenders'
// stated rules, and a reference that runs each part on its own (the
// monthly part over all its rows, then the bonus part over its bonus rows)
// and merges them, checked row by row against the schedule over random
// plans aimed at the rule's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "arith/level_payment.h"
#include "plan/schedule.h"
#include "tests/plan/plan_run.h"

namespace tovel::plan {
namespace {

// A lender that lowers the instalment after a prepayment sets it afresh
// from the balance, outside the five-year rule: 「繰上返済後の返済額は、
// 「5年ルール」などの適用はなく、返済期間は変更せずに繰上げ返済後の住宅
// ローン残高をもとに改めて定める … 毎回の返済額が繰上返済前の返済額よりも
// 増えることがあります」 (a bank's notice 「住宅ローンにおける一部繰上返済に
// ついて」, 2025-01-10; the same in 有田宏, 「住宅ローンの一部繰上返済で返済額が
// 増える?」, fps-net.com/topics/4906.php: 「再計算では5年ルールと125%
// ルールは適用されません」). The loan of 北洋銀行's table (1,000万円, 2.375 %,
// 30 years, 5.375 % from row 13) with 300万円 paid on row 30 to lower the
// instalment: from row 31 it is the level instalment of 6,768,607 at
// 5.375 % over 330 rows, 39,313 (39,313.36 truncated), above the 38,865
// before; the 88,020 of unpaid interest stays owed. Shortening the term
// instead keeps 38,865 until the review on row 61.
TEST(ReviewPartsTest, LoweringAfterARiseSetsTheInstalmentAfresh) {
  for (const PrepayEffect effect : {PrepayEffect::kLowerInstallment, PrepayEffect::kShortenTerm}) {
    Plan plan = MonthlyPlan("10000000", "2.375", "360", "yen-floor");
    plan.rate_changes = {{13, "5.375"}};
    plan.review = Review::kFiveYearsCapped;
    plan.prepayments = {{30, "3000000", effect}};
    const std::optional<PlanRun> run = RunPlan(plan);
    ASSERT_TRUE(run);
    const ScheduleRow& row30 = run->rows[29];
    EXPECT_EQ(row30.installment, 38865);
    EXPECT_EQ(row30.balance, 6768607);
    EXPECT_EQ(row30.unpaid_interest, 88020);
    const bool lower = effect == PrepayEffect::kLowerInstallment;
    EXPECT_EQ(run->rows[30].installment, lower ? 39313 : 38865);
    EXPECT_EQ(run->rows[59].installment, lower ? 39313 : 38865);
    // The next review caps at 1.25 times the instalment before it.
    EXPECT_LE(run->rows[60].installment, (lower ? 39313 : 38865) * 5 / 4);
  }
}

// Rates in thousandths of a percent, one per row (index 1 .. count).
struct Rates {
  std::vector<int64_t> at;
};

int64_t Level(int64_t balance, int64_t milli, int32_t per_year, int32_t rows) {
  return static_cast<int64_t>(ComputeInstallment(static_cast<double>(balance),
                                                 static_cast<double>(milli) / 1000, per_year, rows)
                                  .amount);
}

// What one part does on one of its rows.
struct PartStep {
  int64_t installment = 0, interest = 0, principal = 0, unpaid = 0, balance = 0;
  int64_t accrued = 0;  // this row's own interest on the balance
  bool shown = false;   // the part had a balance before the row
};

struct Lump {
  int32_t row;
  int64_t amount;
  bool reduce;
};

// One part, yen floor, over the loan rows that are its rows (`rows`, in
// order); `lumps[k]` the lump sums that reach this part on loan row k, in
// order. Returns its step on every loan row 1 .. count (empty where it has
// no row), and `paid` the part's share of each lump sum.
std::vector<PartStep> RunPart(int64_t principal, const std::vector<int32_t>& rows, int32_t per_year,
                              int32_t count, const Rates& rates, bool lump,
                              const std::map<int32_t, std::vector<int64_t>>& lumps,
                              const std::map<int32_t, std::vector<bool>>& reduce,
                              std::map<int32_t, std::vector<int64_t>>& paid) {
  std::vector<PartStep> steps(static_cast<std::size_t>(count) + 1);
  int64_t balance = principal;
  int64_t unpaid = 0;
  const int32_t n = static_cast<int32_t>(rows.size());
  int64_t amount = principal > 0 ? Level(principal, rates.at[1], per_year, n) : 0;
  int64_t block_seen = 0;
  std::size_t next = 0;  // the next of `rows`
  for (int32_t k = 1; k <= count; ++k) {
    const bool own = next < rows.size() && rows[next] == k;
    PartStep& s = steps[static_cast<std::size_t>(k)];
    const int64_t milli = rates.at[static_cast<std::size_t>(k)];
    if (own && balance > 0) {
      ++next;
      const int32_t left = n - static_cast<int32_t>(next) + 1;  // this row included
      const int64_t due = balance * milli / (100 * 1000 * per_year);
      s.shown = true;
      s.accrued = due;
      const int64_t block = (k - 1) / 60;
      int64_t settled_now = 0;
      if (block > block_seen) {
        if (lump) {
          settled_now = unpaid;
          unpaid = 0;
        }
        const int64_t top = amount * 5 / 4;
        amount = std::min(top, std::max(Level(balance, milli, per_year, left), due + 1));
      }
      block_seen = block;
      // What is owed is paid in order: unpaid interest, this row's
      // interest, principal; the part's last row pays all.
      const bool final_row = next == rows.size();
      if (final_row || amount >= unpaid + due + balance) {
        s.interest = unpaid + due;
        s.principal = balance;
        unpaid = 0;
      } else {
        const int64_t to_interest = std::min(amount, unpaid + due);
        s.interest = to_interest;
        s.principal = amount - to_interest;
        unpaid = unpaid + due - to_interest;
      }
      s.interest += settled_now;
      balance -= s.principal;
      s.installment = s.interest + s.principal;
    } else if (own) {
      ++next;
    }
    // The lump sums of this row that reach this part.
    const auto found = lumps.find(k);
    if (found != lumps.end()) {
      std::vector<int64_t>& shares = paid[k];
      for (std::size_t j = 0; j < found->second.size(); ++j) {
        const int64_t take = std::min(found->second[j], balance);
        shares.push_back(take);
        balance -= take;
        if (take > 0 && reduce.at(k)[j] && balance > 0) {
          const int32_t after = n - static_cast<int32_t>(next);
          const int64_t due = balance * milli / (100 * 1000 * per_year);
          if (after >= 1) {
            amount = std::max(Level(balance, milli, per_year, after), due + 1);
          }
        }
      }
      if (balance == 0 && unpaid > 0) {
        s.interest += unpaid;
        s.installment += unpaid;
        unpaid = 0;
      }
    }
    s.balance = balance;
    s.unpaid = unpaid;
  }
  return steps;
}

struct Expected {
  std::vector<ScheduleRow> rows;
  int64_t accrued_interest = 0;
};

Expected Reference(int64_t principal, int64_t share, int32_t count, const Rates& rates, bool lump,
                   const std::vector<Lump>& lumps) {
  const int64_t bonus_principal = principal * share / 100;
  std::vector<int32_t> monthly_rows;
  std::vector<int32_t> bonus_rows;
  for (int32_t k = 1; k <= count; ++k) {
    monthly_rows.push_back(k);
    if (share > 0 && k % 6 == 0) {
      bonus_rows.push_back(k);
    }
  }
  std::map<int32_t, std::vector<int64_t>> amounts;
  std::map<int32_t, std::vector<bool>> reduce;
  for (const Lump& l : lumps) {
    amounts[l.row].push_back(l.amount);
    reduce[l.row].push_back(l.reduce);
  }
  std::map<int32_t, std::vector<int64_t>> to_monthly;
  const std::vector<PartStep> m = RunPart(principal - bonus_principal, monthly_rows, 12, count,
                                          rates, lump, amounts, reduce, to_monthly);
  // What the monthly part did not take goes to the bonus part.
  std::map<int32_t, std::vector<int64_t>> rest;
  for (const auto& [row, list] : amounts) {
    for (std::size_t j = 0; j < list.size(); ++j) {
      rest[row].push_back(list[j] - to_monthly[row][j]);
    }
  }
  std::map<int32_t, std::vector<int64_t>> to_bonus;
  const std::vector<PartStep> b =
      RunPart(bonus_principal, bonus_rows, 2, count, rates, lump, rest, reduce, to_bonus);
  Expected e;
  for (int32_t k = 1; k <= count; ++k) {
    const PartStep& x = m[static_cast<std::size_t>(k)];
    const PartStep& y = b[static_cast<std::size_t>(k)];
    ScheduleRow r{};
    r.number = k;
    r.installment = static_cast<double>(x.installment + y.installment);
    r.interest = static_cast<double>(x.interest + y.interest);
    r.principal = static_cast<double>(x.principal + y.principal);
    r.balance = static_cast<double>(x.balance + y.balance);
    r.unpaid_interest = static_cast<double>(x.unpaid + y.unpaid);
    r.bonus = y.shown;
    int64_t prepaid = 0;
    for (const int64_t v : to_monthly[k]) {
      prepaid += v;
    }
    for (const int64_t v : to_bonus[k]) {
      prepaid += v;
    }
    r.prepayment = static_cast<double>(prepaid);
    e.accrued_interest += x.accrued + y.accrued;
    e.rows.push_back(r);
    if (x.balance + y.balance == 0) {
      break;
    }
  }
  return e;
}

std::string RateText(int64_t milli) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(milli / 1000),
                static_cast<long long>(milli % 1000));
  return text;
}

// Random plans with a bonus part (every sixth row) and prepayments, their
// changes and lump sums where the rule has its edges: on review rows (61,
// 121, ...) and the bonus rows next to them, rises far beyond the 25 % cap,
// falls to 0, lump sums that lower the instalment after a rise, that repay
// a part whose interest is unpaid, or that clear the whole loan.
TEST(ReviewPartsTest, AgreesWithTheReferenceAndAddsUp) {
  std::mt19937_64 random(2323);
  const auto pick = [&](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(random);
  };
  int bonus_unpaid = 0;
  int lowered_up = 0;
  int settled_by_lump = 0;
  int ended_before_a_change = 0;
  for (int trial = 0; trial < 1200; ++trial) {
    const int32_t count = static_cast<int32_t>(pick(0, 3) == 0 ? pick(6, 70) : pick(61, 420));
    const int64_t principal = pick(0, 4) == 0 ? pick(1000, 100000) : pick(1000000, 80000000);
    const int64_t share = pick(0, 3) == 0 ? 0 : pick(1, 100);
    const int64_t first_rate = pick(0, 5) == 0 ? 0 : pick(1, 6000);
    Rates rates{std::vector<int64_t>(static_cast<std::size_t>(count) + 1, first_rate)};
    std::vector<std::string> texts;
    std::vector<int32_t> change_rows;
    for (int c = static_cast<int>(pick(0, 4)); c > 0; --c) {
      const int32_t row =
          static_cast<int32_t>(pick(0, 2) == 0 ? 60 * pick(1, 6) + pick(-1, 1) : pick(2, count));
      if (row < 2 || row > count ||
          std::find(change_rows.begin(), change_rows.end(), row) != change_rows.end()) {
        continue;
      }
      const int64_t before = rates.at[static_cast<std::size_t>(row)];
      const int64_t rate = pick(0, 5) == 0   ? 0
                           : pick(0, 1) == 0 ? std::min<int64_t>(before + pick(2000, 9000), 16000)
                                             : pick(0, 8000);
      change_rows.push_back(row);
      texts.push_back(RateText(rate));
      for (int32_t k = row; k <= count; ++k) {
        if (k > row && std::find(change_rows.begin(), change_rows.end(), k) != change_rows.end()) {
          break;
        }
        rates.at[static_cast<std::size_t>(k)] = rate;
      }
    }
    std::vector<Lump> lumps;
    for (int c = static_cast<int>(pick(0, 3)); c > 0 && count > 1; --c) {
      const int32_t row = static_cast<int32_t>(std::min<int64_t>(
          count - 1, pick(0, 1) == 0 ? 60 * pick(1, 6) + pick(-1, 0) : pick(1, count - 1)));
      const int64_t amount = pick(0, 5) == 0 ? principal + pick(0, 1000) : pick(1, principal / 3);
      lumps.push_back({std::max(row, 1), std::max<int64_t>(amount, 1), pick(0, 1) == 0});
    }
    // The schedule pays one row's lump sums in the order given.
    std::stable_sort(lumps.begin(), lumps.end(),
                     [](const Lump& a, const Lump& b) { return a.row < b.row; });
    const bool lump = pick(0, 2) == 0;

    const std::string principal_text = std::to_string(principal);
    const std::string count_text = std::to_string(count);
    const std::string rate_text = RateText(first_rate);
    const std::string share_text = std::to_string(share);
    std::vector<std::string> lump_texts;
    for (const Lump& l : lumps) {
      lump_texts.push_back(std::to_string(l.amount));
    }
    Plan plan =
        MonthlyPlan(principal_text.c_str(), rate_text.c_str(), count_text.c_str(), "yen-floor");
    for (std::size_t c = 0; c < change_rows.size(); ++c) {
      plan.rate_changes.push_back({change_rows[c], texts[c]});
    }
    for (std::size_t j = 0; j < lumps.size(); ++j) {
      plan.prepayments.push_back(
          {lumps[j].row, lump_texts[j],
           lumps[j].reduce ? PrepayEffect::kLowerInstallment : PrepayEffect::kShortenTerm});
    }
    if (share > 0) {
      plan.bonus = Bonus{BonusBasis::kShare, share_text};
    }
    plan.review = lump ? Review::kFiveYearsCappedLump : Review::kFiveYearsCapped;
    SCOPED_TRACE(principal_text + " " + rate_text + " " + count_text + " share " + share_text +
                 (lump ? " lump" : ""));
    PlanRefusal refusal{};
    const std::optional<Schedule> schedule = Schedule::Make(plan, refusal);
    if (!schedule) {
      // Only a first instalment at or below its first interest (a tiny
      // part over many rows), or a share that gives no bonus part.
      EXPECT_TRUE(refusal.problem == PlanProblem::kInterestNotCovered ||
                  refusal.problem == PlanProblem::kBonusNone)
          << ProblemName(refusal.problem);
      continue;
    }
    Collect sink;
    const ScheduleTotals totals = *schedule->Run(sink);
    const Expected expected = Reference(principal, share, count, rates, lump, lumps);
    ASSERT_EQ(sink.rows.size(), expected.rows.size());
    double installments = 0;
    double interests = 0;
    double principals = 0;
    double prepaid = 0;
    for (std::size_t k = 0; k < expected.rows.size(); ++k) {
      const ScheduleRow& row = sink.rows[k];
      const ScheduleRow& want = expected.rows[k];
      ASSERT_EQ(row.installment, want.installment) << "row " << k + 1;
      ASSERT_EQ(row.interest, want.interest) << "row " << k + 1;
      ASSERT_EQ(row.principal, want.principal) << "row " << k + 1;
      ASSERT_EQ(row.prepayment, want.prepayment) << "row " << k + 1;
      ASSERT_EQ(row.balance, want.balance) << "row " << k + 1;
      ASSERT_EQ(row.unpaid_interest, want.unpaid_interest) << "row " << k + 1;
      ASSERT_EQ(row.bonus, want.bonus) << "row " << k + 1;
      installments += row.installment;
      interests += row.interest;
      principals += row.principal;
      prepaid += row.prepayment;
      if (row.bonus && row.bonus_interest == row.bonus_installment && row.unpaid_interest > 0 &&
          row.bonus_installment > 0) {
        ++bonus_unpaid;
      }
      if (k > 0 && k % 60 != 0 && sink.rows[k - 1].prepayment > 0 &&
          row.installment > sink.rows[k - 1].installment && !row.bonus && !sink.rows[k - 1].bonus) {
        ++lowered_up;
      }
      if (row.prepayment > 0 && row.balance == 0 && k > 0 && sink.rows[k - 1].unpaid_interest > 0) {
        ++settled_by_lump;
      }
    }
    // Nothing owed is lost: the rows pay the principal, and as interest
    // exactly the interest every row bore.
    EXPECT_EQ(sink.rows.back().balance, 0);
    EXPECT_EQ(sink.rows.back().unpaid_interest, 0);
    EXPECT_EQ(principals + prepaid, static_cast<double>(principal));
    EXPECT_EQ(interests, static_cast<double>(expected.accrued_interest));
    EXPECT_EQ(totals.repaid, installments);
    EXPECT_EQ(totals.interest, interests);
    EXPECT_EQ(totals.principal, principals);
    EXPECT_EQ(totals.prepaid, prepaid);
    EXPECT_LE(totals.unpaid_interest_at_end, totals.unpaid_interest_accrued);
    // Changes after the last row written are said, from the first of them.
    int32_t unreached = 0;
    int32_t first_unreached = 0;
    const auto rows = static_cast<int32_t>(expected.rows.size());
    for (const int32_t row : change_rows) {
      if (row > rows) {
        ++unreached;
        first_unreached = first_unreached == 0 ? row : std::min(first_unreached, row);
      }
    }
    EXPECT_EQ(totals.unreached_rate_changes, unreached);
    EXPECT_EQ(totals.first_unreached_rate_row, first_unreached);
    ended_before_a_change += unreached > 0 ? 1 : 0;
  }
  // The generator reaches the classes that matter.
  EXPECT_GT(ended_before_a_change, 10);
  EXPECT_GT(bonus_unpaid, 20);
  EXPECT_GT(lowered_up, 5);
  EXPECT_GT(settled_by_lump, 5);
}

}  // namespace
}  // namespace tovel::plan

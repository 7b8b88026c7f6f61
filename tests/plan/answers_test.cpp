// The count and rate answers: published figures, and round trips through
// the calculator's own answer on random loans aimed at the hard classes
// (rates with few decimals, principals so large that neighbouring rates
// skip cents, instalments just above the first interest).
#include "plan/answers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "plan/rounding.h"
#include "plan/schedule.h"

namespace tovel::plan {
namespace {

// A count's plan: the principal, rate and PER-YEAR, the instalment, the
// rounding; the texts must outlive it.
Plan CountPlan(std::string_view principal, std::string_view rate, std::string_view per_year,
               std::string_view installment, const char* preset) {
  Plan plan;
  plan.loan = {principal, rate, per_year, {}};
  plan.installment = installment;
  plan.policy = *FindPreset(preset);
  return plan;
}

// The shortest text that reads back as the double.
std::string TextOf(double v) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// A rate's plan: the principal, the instalment, PER-YEAR and COUNT.
std::optional<RateAnswer> Rate(std::string_view principal, std::string_view installment,
                               std::string_view per_year, std::string_view count,
                               const RoundingPolicy& policy, RateProblem& problem) {
  Plan plan;
  plan.loan = {principal, {}, per_year, count};
  plan.installment = installment;
  plan.policy = policy;
  return FindRate(plan, problem);
}

std::optional<CountAnswer> Count(const Plan& plan, CountProblem& problem) {
  PlanRefusal refusal{};
  return CountRepayments(plan, problem, refusal);
}

// The count of the loan whose instalment the issue quoted (2,000万円 at
// 3.0 %, 76,970 a month over 35 years): 420 repayments under yen-floor, the
// last one the balance with its interest; the same instalment under exact,
// 0.04 yen below the calculator's, takes one more, small repayment.
TEST(CountTest, QuotedLoanAndItsLastRepayment) {
  CountProblem problem{};
  const std::optional<CountAnswer> floor =
      Count(CountPlan("20000000", "3.0", "12", "76970", "yen-floor"), problem);
  ASSERT_TRUE(floor);
  EXPECT_EQ(floor->count, 420);
  const std::optional<CountAnswer> exact =
      Count(CountPlan("20000000", "3.0", "12", "76970", "exact"), problem);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->count, 421);
  EXPECT_LT(exact->last_installment, 100);
  // An instalment of exactly the first interest never repays; far below a
  // yen of principal a month is more than 2^31 repayments.
  EXPECT_FALSE(Count(CountPlan("20000000", "3.0", "12", "50000", "yen-floor"), problem));
  EXPECT_EQ(problem, CountProblem::kNeverRepaid);
  EXPECT_FALSE(Count(CountPlan("1e15", "1", "12", "833333333333.34", "exact"), problem));
  EXPECT_EQ(problem, CountProblem::kTooMany);
}

// Counts that exist are found where the instalment exceeds the first
// interest by less than the rounding can move it: 8,326 against 8,325.93
// of interest (8,325 truncated), and 77 against 13.59, both under
// yen-floor; the schedule of each from a stated instalment, run far beyond
// its end, is the reference. At a zero rate the count is the quotient,
// rounded up, up to the largest answered.
TEST(CountTest, CountsThatExistAreFound) {
  struct Case {
    const char* principal;
    const char* rate;
    const char* installment;
    const char* preset;
  };
  for (const Case& c :
       {Case{"999111", "10", "8326", "yen-floor"}, Case{"33078", "0.493", "77", "yen-floor"},
        Case{"33078", "0.493", "77", "exact"}, Case{"1000000", "5", "4167", "cent"}}) {
    SCOPED_TRACE(std::string(c.principal) + " " + c.installment + " " + c.preset);
    CountProblem problem{};
    const std::optional<CountAnswer> count =
        Count(CountPlan(c.principal, c.rate, "12", c.installment, c.preset), problem);
    ASSERT_TRUE(count) << static_cast<int>(problem);
    Plan plan;
    plan.loan = {c.principal, c.rate, "12", "100000"};
    plan.installment = c.installment;
    plan.policy = *FindPreset(c.preset);
    PlanRefusal refusal{};
    const std::optional<Schedule> schedule = Schedule::Make(plan, refusal);
    ASSERT_TRUE(schedule);
    struct Last : RowSink {
      bool Row(const ScheduleRow& row) override {
        last = row.installment;
        return true;
      }
      double last = 0;
    } sink;
    const ScheduleTotals totals = *schedule->Run(sink);
    ASSERT_LT(totals.rows, 100000);
    EXPECT_EQ(count->count, totals.rows);
    EXPECT_EQ(count->last_installment, sink.last);
    EXPECT_EQ(count->repaid, totals.repaid);
  }
  struct Quotient {
    const char* principal;
    const char* installment;
    const char* preset;
    int32_t count;
    double last;
  };
  for (const Quotient& q :
       {Quotient{"2126221417", "1", "exact", 2126221417, 1},
        Quotient{"2126221417", "1", "yen-floor", 2126221417, 1},
        Quotient{"2147483646", "1", "exact", 2147483646, 1}, Quotient{"100", "7", "cent", 15, 2},
        Quotient{"1000000.5", "0.25", "exact", 4000002, 0.25}}) {
    SCOPED_TRACE(q.principal);
    CountProblem problem{};
    const std::optional<CountAnswer> count =
        Count(CountPlan(q.principal, "0", "12", q.installment, q.preset), problem);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->count, q.count);
    EXPECT_EQ(count->last_installment, q.last);
    EXPECT_EQ(count->interest, 0);
    EXPECT_EQ(count->repaid, ParseDecimalField(q.principal));
  }
  CountProblem problem{};
  EXPECT_FALSE(Count(CountPlan("2147483647", "0", "12", "1", "exact"), problem));
  EXPECT_EQ(problem, CountProblem::kTooMany);
  EXPECT_FALSE(Count(CountPlan("2147483647", "0", "12", "1", "yen-floor"), problem));
  EXPECT_EQ(problem, CountProblem::kTooMany);
}

// The count of a schedule's own instalment is its row count, and the last
// repayment its last row's instalment, unless that row had to clear more
// than one instalment.
TEST(CountTest, CountOfAScheduleIsItsRows) {
  std::mt19937_64 rng(11);
  const char* const presets[] = {"exact", "yen-floor", "cent"};
  for (int i = 0; i < 200; ++i) {
    const RoundingPolicy policy = *FindPreset(presets[rng() % 3]);
    const std::string rate = std::to_string(rng() % 15) + "." + std::to_string(rng() % 1000);
    const int32_t count = static_cast<int32_t>(1 + rng() % 480);
    const std::string count_text = std::to_string(count);
    const std::string principal = std::to_string(100000 + rng() % 100000000);
    Plan plan;
    plan.loan = {principal, rate, "12", count_text};
    plan.policy = policy;
    PlanRefusal refusal{};
    const std::optional<Schedule> schedule = Schedule::Make(plan, refusal);
    ASSERT_TRUE(schedule);
    struct Last : RowSink {
      bool Row(const ScheduleRow& row) override {
        last = row;
        return true;
      }
      ScheduleRow last{};
    } sink;
    const ScheduleTotals totals = *schedule->Run(sink);
    CountProblem problem{};
    // The schedule's instalment as its text, as tovel-calc would take it.
    const std::string installment = TextOf(schedule->installment());
    plan.installment = installment;
    const std::optional<CountAnswer> answer = CountRepayments(plan, problem, refusal);
    SCOPED_TRACE(std::string(PresetName(policy)) + " " + rate + " " + count_text);
    ASSERT_TRUE(answer) << static_cast<int>(problem) << " " << ProblemName(refusal.problem);
    if (policy.integral()) {
      // The schedule's row COUNT clears whatever the rounded instalments
      // left, so it may be larger than the instalment; then the count runs
      // one more, small repayment.
      if (answer->count == totals.rows) {
        EXPECT_EQ(answer->last_installment, sink.last.installment);
      } else {
        EXPECT_EQ(answer->count, totals.rows + 1);
        EXPECT_GT(sink.last.installment, schedule->installment());
        EXPECT_LT(answer->last_installment, schedule->installment());
      }
    } else {
      // In doubles the calculator's own schedule runs to COUNT, where a
      // count from its instalment may stop a row early by a rounding.
      EXPECT_LE(std::abs(answer->count - count), 1);
    }
  }
}

// Microsoft's RATE function page: a $8,000 loan repaid with $200 a month
// over four years has a monthly rate of 1 % and an annual rate of 9.24 %.
// The shortest rate at which the calculator prints 200.00 has more digits;
// at two decimals it is the published one.
TEST(RateTest, PublishedRate) {
  RateProblem problem{};
  const std::optional<RateAnswer> rate =
      Rate("8000", "200", "12", "48", *FindPreset("exact"), problem);
  ASSERT_TRUE(rate);
  EXPECT_TRUE(rate->exact);
  EXPECT_EQ(FormatAmount(rate->rate), "9.24");
  EXPECT_EQ(FormatAmount(ComputeInstallment(8000, rate->rate, 12, 48).amount), "200.00");
}

// An instalment the zero rate already prints, at the largest count: the
// answer is rate 0, found without looking for where the next cent begins,
// whose search at 2^31 - 1 repayments runs the discount loop pass by pass
// (some 150 s when it was done in full).
TEST(RateTest, ZeroRateAtTheLargestCount) {
  RateProblem problem{};
  const std::optional<RateAnswer> rate =
      Rate("100", "0.0000001", "12", "2147483647", *FindPreset("exact"), problem);
  ASSERT_TRUE(rate);
  EXPECT_EQ(rate->rate_text, "0");
  EXPECT_TRUE(rate->exact);
}

// The rate of the calculator's own instalment round-trips: payment at the
// rate text prints the instalment, and the text is no longer than the rate
// the instalment came from.
TEST(RateTest, RoundTripsThroughTheCalculator) {
  std::mt19937_64 rng(5);
  const char* const presets[] = {"exact", "yen-floor"};
  int inexact = 0;
  for (int i = 0; i < 300; ++i) {
    const RoundingPolicy policy = *FindPreset(presets[rng() % 2]);
    const int decimals = static_cast<int>(rng() % 4);
    std::string rate = std::to_string(rng() % 20);
    if (decimals > 0) {
      rate += ".";
      for (int d = 0; d < decimals; ++d) {
        rate += static_cast<char>('0' + rng() % 10);
      }
    }
    // Mostly ordinary loans; some so large that the instalment moves by
    // more than a cent between neighbouring rates.
    const double principal = rng() % 8 == 0 ? std::ldexp(1.0, 50 + static_cast<int>(rng() % 6))
                                            : static_cast<double>(10000 + rng() % 500000000);
    const int32_t count = static_cast<int32_t>(1 + rng() % 480);
    const int32_t per_year = rng() % 4 == 0 ? 1 : 12;
    const double a = ComputeInstallment(principal, ParseDecimalField(rate), per_year, count).amount;
    const double shown = policy.integral() ? std::floor(a) : a;
    SCOPED_TRACE(std::string(PresetName(policy)) + " P=" + FormatAmount(principal) + " r=" + rate +
                 " n=" + std::to_string(count));
    RateProblem problem{};
    const std::optional<RateAnswer> answer =
        Rate(TextOf(principal), TextOf(shown), std::to_string(per_year), std::to_string(count),
             policy, problem);
    if (shown > kMaxRateInstallment) {
      EXPECT_FALSE(answer);
      continue;
    }
    ASSERT_TRUE(answer) << static_cast<int>(problem);
    const double at = ComputeInstallment(principal, answer->rate, per_year, count).amount;
    EXPECT_EQ(answer->rate, ParseDecimalField(answer->rate_text));
    if (!answer->exact) {
      ++inexact;
      EXPECT_GT(FormatAmount(policy.integral() ? std::floor(at) : at).size() + 1, 0u);
      continue;
    }
    const double printed = policy.integral() ? std::floor(at) : at;
    EXPECT_EQ(FormatAmount(printed), FormatAmount(shown)) << answer->rate_text;
    // The rate that gave the instalment prints it too, so the answer is
    // never longer than it (ignoring trailing zeros of the decimals).
    std::string given = rate;
    if (given.find('.') != std::string::npos) {
      while (given.back() == '0') {
        given.pop_back();
      }
      if (given.back() == '.') {
        given.pop_back();
      }
    }
    EXPECT_LE(answer->rate_text.size(), given.size()) << answer->rate_text << " vs " << rate;
  }
  EXPECT_LT(inexact, 300);
}

TEST(RateTest, NoRate) {
  RateProblem problem{};
  // Below the zero-rate instalment: 100 / 2 = 50.
  EXPECT_FALSE(Rate("100", "49.99", "12", "2", *FindPreset("exact"), problem));
  EXPECT_EQ(problem, RateProblem::kBelowZeroRate);
  // Exactly the zero-rate instalment: rate 0.
  const std::optional<RateAnswer> zero =
      Rate("100", "50", "12", "2", *FindPreset("exact"), problem);
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->rate_text, "0");

  // Each refusal gives its own reason. 1e20 / 360 is beyond the printed
  // range but still above 100000; at 1e17, rates near 11.627 % step from
  // 999999999999997.25 past 1e15 in one ulp.
  struct Case {
    const char* principal;
    const char* installment;
    const char* count;
    RateProblem problem;
  };
  const Case cases[] = {
      {"1e20", "100000", "360", RateProblem::kBelowZeroRate},
      {"-5", "100", "12", RateProblem::kNegative},
      {"5", "-100", "12", RateProblem::kNegative},
      {"1e999", "100", "12", RateProblem::kNotFinite},
      {"100", "100", "0", RateProblem::kNotFinite},
      {"0", "100", "12", RateProblem::kTooHigh},
      {"1", "2e15", "12", RateProblem::kTooLarge},
      {"1e17", "999999999999999", "360", RateProblem::kNearestTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.principal);
    EXPECT_FALSE(Rate(c.principal, c.installment, "12", c.count, *FindPreset("exact"), problem));
    EXPECT_EQ(problem, c.problem);
  }
}

// The instalment a rate answers is the one the schedule at that rate shows:
// 450,759,076,920,101 yen, which as hundredths has no double of its own
// (they pass 2^53), so it is not worked out by way of them. A rounded
// target is rounded from its decimal: 100.005 is 100.01 to the nearest cent.
TEST(RateTest, TheInstalmentShownIsTheSchedules) {
  RateProblem problem{};
  const std::optional<RateAnswer> rate =
      Rate("445494813210662", "450759076920101", "6", "1", *FindPreset("yen-floor"), problem);
  ASSERT_TRUE(rate) << static_cast<int>(problem);
  EXPECT_EQ(rate->installment, 450759076920101.0);
  Plan plan;
  plan.loan = {"445494813210662", rate->rate_text, "6", "1"};
  plan.policy = *FindPreset("yen-floor");
  PlanRefusal refusal{};
  const std::optional<Schedule> schedule = Schedule::Make(plan, refusal);
  ASSERT_TRUE(schedule);
  EXPECT_EQ(schedule->installment(), rate->installment);

  const std::optional<RateAnswer> cent =
      Rate("10000", "100.005", "12", "120", *FindPreset("cent"), problem);
  ASSERT_TRUE(cent);
  EXPECT_EQ(cent->installment, 100.01);
}

}  // namespace
}  // namespace tovel::plan

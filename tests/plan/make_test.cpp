// How a plan's texts become a schedule: LoanOf reads the loan as the
// calculator's fields do, and Make refuses what no schedule can be made of,
// naming the value a front end points at.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "plan/rounding.h"
#include "plan/schedule.h"

namespace tovel::plan {
namespace {

// The calculator's worked examples: 100 at 12 % over 2 monthly repayments
// is 50.751243781094537 (b = 1.01, S = 2.01, B = 1.0201); 100 at 6 % over
// 12 is 8.6066429707080605. The texts are read as a field reads them: white
// space first, then the longest number, the rest ignored.
TEST(LoanOfTest, ReadsTheTextsAsTheFieldsDo) {
  struct Case {
    FieldTexts texts;
    double principal, rate;
    int32_t per_year, count;
    double installment;
  };
  const Case cases[] = {
      {{"100", "12", "12", "2"}, 100, 12, 12, 2, 50.751243781094537},
      {{" 100yen", "12%", "12 a year", "2."}, 100, 12, 12, 2, 50.751243781094537},
      {{"1e2", "6", "+12", "12"}, 100, 6, 12, 12, 8.6066429707080605},
      // No number reads as 0; no repayments give the calculator's infinity.
      {{"abc", "", "12", "0"}, 0, 0, 12, 0, std::bit_cast<double>(0xFFF8000000000000u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.texts.amount));
    const Loan loan = LoanOf(c.texts);
    EXPECT_EQ(loan.principal, c.principal);
    EXPECT_EQ(loan.annual_rate, c.rate);
    EXPECT_EQ(loan.per_year, c.per_year);
    EXPECT_EQ(loan.count, c.count);
    EXPECT_EQ(std::bit_cast<uint64_t>(loan.installment), std::bit_cast<uint64_t>(c.installment));
    // The rate's text is the one given, not a copy.
    EXPECT_EQ(loan.rate_text.data(), c.texts.annual_rate.data());
    EXPECT_EQ(loan.rate_text.size(), c.texts.annual_rate.size());
  }
}

// Every refusal names its reason and the value it is about; a value that
// cannot be read as stated is refused before the plan's arithmetic.
TEST(MakeTest, EachRefusalNamesItsInput) {
  struct Case {
    const char* what;
    Plan plan;
    PlanProblem problem;
    PlanInput input;
    std::size_t prepayment;
  };
  const RoundingPolicy yen = *FindPreset("yen-floor");
  const RoundingPolicy exact = *FindPreset("exact");
  const FieldTexts loan = {"1000000", "1", "12", "24"};
  const Bonus share40{BonusBasis::kShare, "40"};
  const Case cases[] = {
      {"half a yen",
       {{"100.5", "1", "12", "12"}, yen},
       PlanProblem::kPrincipalNotWhole,
       PlanInput::kPrincipal,
       0},
      {"half a cent",
       {{"100.005", "1", "12", "12"}, *FindPreset("cent")},
       PlanProblem::kPrincipalNotWhole,
       PlanInput::kPrincipal,
       0},
      // 2^53 + 1: its double is 2^53, which a double read would take.
      {"above 2^53",
       {{"9007199254740993", "0", "12", "1"}, yen},
       PlanProblem::kPrincipalNotWhole,
       PlanInput::kPrincipal,
       0},
      {"negative rate",
       {{"100", "-1", "12", "12"}, yen},
       PlanProblem::kRateNegative,
       PlanInput::kRate,
       0},
      {"rate too precise",
       {{"100", "1.00000000000000000001", "12", "12"}, yen},
       PlanProblem::kRateTooPrecise,
       PlanInput::kRate,
       0},
      {"no finite instalment",
       {{"100", "12", "12", "100000"}, exact},
       PlanProblem::kNotFinite,
       PlanInput::kLoan,
       0},
      // No repayment: not even equal parts exist.
      {"no repayment",
       {{"100", "12", "12", "0"}, yen, Method::kEqualPrincipal},
       PlanProblem::kNotFinite,
       PlanInput::kLoan,
       0},
      {"truncation below interest",
       {{"300000000", "1.0", "12", "50000"}, yen},
       PlanProblem::kInterestNotCovered,
       PlanInput::kRounding,
       0},
      {"beyond 2^53 in all",
       {{"9000000000000000", "1", "12", "12"}, yen},
       PlanProblem::kTooLarge,
       PlanInput::kLoan,
       0},
      {"instalment not a number",
       {loan, yen, Method::kLevel, "1,000"},
       PlanProblem::kInstallmentNotValid,
       PlanInput::kInstallment,
       0},
      {"instalment below zero",
       {loan, yen, Method::kLevel, "-1"},
       PlanProblem::kInstallmentNotValid,
       PlanInput::kInstallment,
       0},
      // The first interest is 833 (1,000,000 x 1 % / 12 = 833.33, truncated).
      {"instalment below interest",
       {loan, yen, Method::kLevel, "832"},
       PlanProblem::kInterestNotCovered,
       PlanInput::kInstallment,
       0},
      {"instalment and equal parts",
       {loan, yen, Method::kEqualPrincipal, "50000"},
       PlanProblem::kInstallmentWithEqualPrincipal,
       PlanInput::kInstallment,
       0},
      // An integer plan cannot leave its instalment unrounded: 88.85 would
      // be cut to 88.00.
      {"instalment unrounded",
       {{"1000", "1", "12", "12"}, {{}, {RoundMode::kNearest, 100}}},
       PlanProblem::kInstallmentNotRounded,
       PlanInput::kRounding,
       0},
      {"bonus quarterly",
       {{"1000000", "1", "4", "40"}, yen, Method::kLevel, {}, share40},
       PlanProblem::kBonusNeedsMonthly,
       PlanInput::kBonus,
       0},
      {"bonus unrounded",
       {loan, exact, Method::kLevel, {}, share40},
       PlanProblem::kNeedsRoundedInterest,
       PlanInput::kRounding,
       0},
      {"share above 100",
       {loan, yen, Method::kLevel, {}, Bonus{BonusBasis::kShare, "100.5"}},
       PlanProblem::kBonusNotValid,
       PlanInput::kBonus,
       0},
      {"bonus in month 13",
       {loan, yen, Method::kLevel, {}, Bonus{BonusBasis::kShare, "40", 1, {6, 13}}},
       PlanProblem::kBonusNotValid,
       PlanInput::kBonus,
       0},
      // Five rows hold no sixth one: the bonus would be dropped.
      {"no bonus row",
       {{"1000000", "1", "12", "5"}, yen, Method::kLevel, {}, share40},
       PlanProblem::kBonusNoRows,
       PlanInput::kBonus,
       0},
      {"months not reached",
       {{"1000000", "1", "12", "3"},
        yen,
        Method::kLevel,
        {},
        Bonus{BonusBasis::kShare, "40", 1, {6, 12}}},
       PlanProblem::kBonusNoRows,
       PlanInput::kBonus,
       0},
      {"share giving nothing",
       {loan, yen, Method::kLevel, {}, Bonus{BonusBasis::kShare, "1e-300"}},
       PlanProblem::kBonusNone,
       PlanInput::kBonus,
       0},
      {"bonus beyond the principal",
       {loan, yen, Method::kLevel, {}, Bonus{BonusBasis::kInstallment, "1e12"}},
       PlanProblem::kBonusTooLarge,
       PlanInput::kBonus,
       0},
      {"prepayment unrounded",
       {loan, exact, Method::kLevel, {}, {}, {{12, "1000"}}},
       PlanProblem::kNeedsRoundedInterest,
       PlanInput::kRounding,
       0},
      {"prepayment of nothing",
       {loan, yen, Method::kLevel, {}, {}, {{3, "1000"}, {12, "0"}}},
       PlanProblem::kPrepaymentNotValid,
       PlanInput::kPrepayment,
       1},
      {"prepayment on row 0",
       {loan, yen, Method::kLevel, {}, {}, {{0, "1000"}}},
       PlanProblem::kPrepaymentNotValid,
       PlanInput::kPrepayment,
       0},
      // Row COUNT clears the balance itself; a later row never comes.
      {"prepayment on the last row",
       {loan, yen, Method::kLevel, {}, {}, {{24, "1000"}}},
       PlanProblem::kPrepaymentAfterEnd,
       PlanInput::kPrepayment,
       0},
      {"prepayment after the end",
       {loan, yen, Method::kLevel, {}, {}, {{5, "1000"}, {421, "1000000"}}},
       PlanProblem::kPrepaymentAfterEnd,
       PlanInput::kPrepayment,
       1},
      {"prepayment below a yen",
       {loan, yen, Method::kLevel, {}, {}, {{12, "0.5"}}},
       PlanProblem::kPrepaymentBelowUnit,
       PlanInput::kPrepayment,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlanRefusal refusal{};
    EXPECT_FALSE(Schedule::Make(c.plan, refusal).has_value());
    EXPECT_EQ(ProblemName(refusal.problem), ProblemName(c.problem));
    EXPECT_EQ(static_cast<int>(refusal.input), static_cast<int>(c.input));
    if (c.input == PlanInput::kPrepayment) {
      EXPECT_EQ(refusal.prepayment, c.prepayment);
    }
  }
}

// A schedule keeps no view of the texts it was made of: they may go before
// it runs.
TEST(MakeTest, TheScheduleOutlivesItsTexts) {
  std::optional<Schedule> schedule;
  {
    std::string principal = "1000000";
    std::string rate = "1.5";
    std::string amount = "250000.5";
    Plan plan{{principal, rate, "12", "24"}, *FindPreset("yen-floor")};
    plan.prepayments = {{12, amount, PrepayEffect::kLowerInstallment}};
    PlanRefusal refusal{};
    schedule = Schedule::Make(plan, refusal);
    ASSERT_TRUE(schedule);
    principal.assign(principal.size(), 'x');
    rate.assign(rate.size(), 'x');
    amount.assign(amount.size(), 'x');
  }
  struct Rows : RowSink {
    bool Row(const ScheduleRow& row) override {
      prepaid += row.prepayment;
      return true;
    }
    double prepaid = 0;
  } rows;
  const std::optional<ScheduleTotals> totals = schedule->Run(rows);
  ASSERT_TRUE(totals);
  EXPECT_EQ(rows.prepaid, 250000);
  EXPECT_EQ(totals->principal + totals->prepaid, 1000000);
}

TEST(ProblemNameTest, OneNamePerProblem) {
  std::set<std::string_view> names;
  for (int p = 0; p <= static_cast<int>(PlanProblem::kPrepaymentBelowUnit); ++p) {
    const std::string_view name = ProblemName(static_cast<PlanProblem>(p));
    EXPECT_FALSE(name.empty()) << p;
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string_view::npos);
    EXPECT_TRUE(names.insert(name).second) << name;
  }
}

}  // namespace
}  // namespace tovel::plan

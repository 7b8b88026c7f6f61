// The calendar of dated rows, against a calendar that counts months one at
// a time (the month turning into January of the next year after December),
// from starts aimed at its edges: December, January, year 1 and the last
// years before 9999-12, at every PER-YEAR that divides 12.
#include "plan/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "plan/schedule.h"
#include "tests/oracles/field_case_generator.h"
#include "tests/plan/plan_run.h"

namespace tovel::plan {
namespace {

// The calendar as people count it: one month after another.
YearMonth Step(YearMonth when, int32_t months) {
  for (int32_t k = 0; k < months; ++k) {
    if (++when.month == 13) {
      when.month = 1;
      ++when.year;
    }
  }
  return when;
}

std::string Text(YearMonth when) {
  return std::to_string(when.year) + "-" + std::to_string(when.month);
}

std::vector<YearMonth> Starts(uint64_t seed) {
  std::vector<YearMonth> starts = {{1, 1},     {1, 12},   {2025, 12}, {2025, 1},
                                   {9998, 12}, {9999, 1}, {9999, 12}, {9999, 11}};
  test::Rng rng(seed);
  for (int k = 0; k < 12; ++k) {
    // Years near the end or anywhere; months mostly at the year's turn.
    const int year = rng.Chance(50) ? rng.Uniform(9950, 9999) : rng.Uniform(1, 9999);
    const int month = rng.Chance(60) ? (rng.Chance(50) ? 12 : 1) : rng.Uniform(1, 12);
    starts.push_back({year, month});
  }
  return starts;
}

TEST(CalendarTest, RowsFallEveryTwelfthOfAYearPerRow) {
  const uint64_t seed = test::SeedOrDefault(20251219);
  SCOPED_TRACE("TOVEL_TEST_SEED=" + std::to_string(seed));
  for (const int32_t per_year : {1, 2, 3, 4, 6, 12}) {
    for (const YearMonth start : Starts(seed + static_cast<uint64_t>(per_year))) {
      SCOPED_TRACE("PER-YEAR " + std::to_string(per_year) + " from " + Text(start));
      CalendarProblem problem{};
      const std::optional<Calendar> calendar = CalendarOf(start, per_year, 1, problem);
      ASSERT_TRUE(calendar.has_value());
      // Every row up to the last that falls in 9999-12 or before, and the
      // months between rows, which no row falls in.
      YearMonth expected = start;
      int32_t row = 1;
      for (; expected.year <= 9999; ++row) {
        ASSERT_EQ(calendar->MonthOf(row), expected) << "row " << row;
        ASSERT_EQ(calendar->RowOf(expected), row) << Text(expected);
        YearMonth between = expected;
        for (int32_t k = 1; k < 12 / per_year; ++k) {
          between = Step(between, 1);
          ASSERT_EQ(calendar->RowOf(between), std::nullopt) << Text(between);
        }
        expected = Step(expected, 12 / per_year);
      }
      const int32_t last = row - 1;
      EXPECT_TRUE(CalendarOf(start, per_year, last, problem).has_value());
      for (const int32_t count : {last + 1, std::numeric_limits<int32_t>::max()}) {
        EXPECT_FALSE(CalendarOf(start, per_year, count, problem).has_value()) << count;
        EXPECT_EQ(problem, CalendarProblem::kBeyondLastYear);
      }
      // Before the start no row falls.
      if (start.year > 1 || start.month > 1) {
        const YearMonth before = start.month == 1 ? YearMonth{start.year - 1, 12}
                                                  : YearMonth{start.year, start.month - 1};
        EXPECT_EQ(calendar->RowOf(before), std::nullopt);
      }
    }
  }
}

TEST(CalendarTest, OnlyDivisorsOfTwelveAreDated) {
  for (int32_t per_year = 0; per_year <= 52; ++per_year) {
    const bool divides = per_year >= 1 && 12 % per_year == 0;
    CalendarProblem problem{};
    EXPECT_EQ(CalendarOf({2025, 4}, per_year, 1, problem).has_value(), divides) << per_year;
    EXPECT_EQ(MonthsPerRow(per_year), divides ? 12 / per_year : 0) << per_year;
    if (!divides) {
      EXPECT_EQ(problem, CalendarProblem::kPerYearNotDivisor);
    }
  }
  // The largest PER-YEAR of all is no divisor either.
  EXPECT_EQ(MonthsPerRow(std::numeric_limits<int32_t>::max()), 0);
}

TEST(CalendarTest, TermsInYearsAndMonths) {
  struct Case {
    int64_t rows;
    int32_t per_year;
    std::optional<Term> term;
  };
  const Case cases[] = {
      {399, 12, Term{33, 3}},
      {420, 12, Term{35, 0}},
      {1, 12, Term{0, 1}},
      {11, 12, Term{0, 11}},
      {13, 12, Term{1, 1}},
      {399, 4, Term{99, 9}},  // 1197 months
      {3, 6, Term{0, 6}},
      {1, 1, Term{1, 0}},
      {2147483647, 12, Term{178956970, 7}},
      {2147483647, 1, Term{2147483647, 0}},
      {52, 52, Term{1, 0}},  // weekly for a year
      {26, 52, Term{0, 6}},
      {10, 52, std::nullopt},  // 120 / 52 months
      {399, 24, std::nullopt},
      {398, 24, Term{16, 7}},
      {0, 12, Term{0, 0}},
      {12, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows at " + std::to_string(c.per_year));
    const std::optional<Term> term = TermOf(c.rows, c.per_year);
    ASSERT_EQ(term.has_value(), c.term.has_value());
    if (term) {
      EXPECT_EQ(term->years, c.term->years);
      EXPECT_EQ(term->months, c.term->months);
    }
  }
}

TEST(CalendarTest, YearMonthTexts) {
  struct Case {
    const char* text;
    std::optional<YearMonth> when;
    YearMonthProblem problem;
  };
  const Case cases[] = {
      {"2025-04", YearMonth{2025, 4}, {}},
      {"0001-01", YearMonth{1, 1}, {}},
      {"9999-12", YearMonth{9999, 12}, {}},
      // Out of range.
      {"2025-13", std::nullopt, YearMonthProblem::kMonth},
      {"2025-00", std::nullopt, YearMonthProblem::kMonth},
      {"0000-12", std::nullopt, YearMonthProblem::kForm},
      // Not of the form.
      {"2025-4", std::nullopt, YearMonthProblem::kForm},
      {"25-04", std::nullopt, YearMonthProblem::kForm},
      {"12025-04", std::nullopt, YearMonthProblem::kForm},
      {"2025/04", std::nullopt, YearMonthProblem::kForm},
      {"2025-04-01", std::nullopt, YearMonthProblem::kForm},
      {"+202-04", std::nullopt, YearMonthProblem::kForm},
      {"2025-+4", std::nullopt, YearMonthProblem::kForm},
      {"", std::nullopt, YearMonthProblem::kForm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    YearMonthProblem problem = c.when ? YearMonthProblem::kForm : YearMonthProblem::kMonth;
    EXPECT_EQ(ReadYearMonth(c.text, problem), c.when);
    if (c.when) {
      EXPECT_EQ(YearMonthText(*c.when), c.text);
    } else {
      EXPECT_EQ(problem, c.problem);
    }
  }
  // A month past the calendar's end, as a refusal names it.
  EXPECT_EQ(YearMonthText({10000, 1}), "10000-01");
}

// A plan's start puts row 1 of its bonus in the start's month: the bonus
// rows are those of the calendar's bonus months, whatever first_month says.
TEST(CalendarTest, TheStartPutsTheBonusOnTheCalendar) {
  Plan plan;
  plan.loan = {"1200000", "2.5", "12", "30"};
  plan.policy = *FindPreset("yen-floor");
  plan.bonus = Bonus{BonusBasis::kShare, "40", 1, {7, 12}};
  plan.start = YearMonth{2025, 11};
  const std::optional<PlanRun> dated = RunPlan(plan);
  ASSERT_TRUE(dated.has_value());
  const Calendar calendar{*plan.start, 1};
  int bonus_rows = 0;
  for (const ScheduleRow& row : dated->rows) {
    const int32_t month = calendar.MonthOf(row.number).month;
    EXPECT_EQ(row.bonus, month == 7 || month == 12) << row.number;
    bonus_rows += row.bonus ? 1 : 0;
  }
  EXPECT_EQ(bonus_rows, 5);  // 2025-12, 2026-07, 2026-12, 2027-07, 2027-12
}

}  // namespace
}  // namespace tovel::plan

// The calendar of a schedule: the year-month each row falls in, the row of
// a year-month, and a number of rows as years and months.
//
// A dated schedule starts in a year-month (row 1 falls in it) and its rows
// follow every 12 / PER-YEAR months, so PER-YEAR must be 1, 2, 3, 4, 6 or
// 12: with PER-YEAR 4 from 2025-02 the rows fall in 2025-02, 2025-05,
// 2025-08, 2025-11, 2026-02, ... Year-months run from 0001-01 to 9999-12,
// and a dated schedule's row COUNT must fall in 9999-12 at the latest.
//
// A term of N rows is N x 12 / PER-YEAR months, said as years and months
// (399 monthly rows are 33 years 3 months); a term that is no whole number
// of months (PER-YEAR 24 and an odd N) has none.
//
// Everything here is arithmetic on month numbers (year x 12 + month - 1) in
// 64 bits: no row count reaches its limits, and nothing depends on the
// platform's clock or time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovel::plan {

struct YearMonth {
  int32_t year;   // 1 .. 9999
  int32_t month;  // 1 .. 12
  friend bool operator==(const YearMonth&, const YearMonth&) = default;
};

constexpr YearMonth kFirstYearMonth{1, 1};
constexpr YearMonth kLastYearMonth{9999, 12};

// Why a year-month text is refused: not of the form YYYY-MM (four digits, a
// hyphen, two digits; year 0000 included), or a month outside 01 .. 12.
enum class YearMonthProblem { kForm, kMonth };

// Reads "YYYY-MM" exactly; nothing, with the problem set, otherwise.
std::optional<YearMonth> ReadYearMonth(std::string_view text, YearMonthProblem& problem);

// "2025-04"; a year beyond 9999 (a row past the calendar's end) has more
// digits.
std::string YearMonthText(YearMonth when);

// How many months one row of a schedule with PER-YEAR rows a year spans: 12 /
// PER-YEAR, or 0 when PER-YEAR does not divide 12 (or is below 1).
int32_t MonthsPerRow(int32_t per_year);

// Why a schedule cannot be dated.
enum class CalendarProblem {
  kPerYearNotDivisor,  // PER-YEAR does not divide 12
  kBeyondLastYear,     // row COUNT would fall after 9999-12
};

// The calendar of a dated schedule: its first row's year-month and the
// months between rows.
struct Calendar {
  YearMonth start;
  int32_t months_per_row;  // 1, 2, 3, 4, 6 or 12

  // The year-month of row `row` (1 ..; rows up to COUNT stay in range, later
  // ones may pass 9999-12).
  YearMonth MonthOf(int64_t row) const;
  // The row that falls in `when`; nothing for a year-month before the start
  // or between two rows. The row may lie beyond COUNT (but within 2^31 - 1).
  std::optional<int32_t> RowOf(YearMonth when) const;
};

// The calendar of a schedule of `count` rows at PER-YEAR starting in
// `start`, or nothing with the problem set.
std::optional<Calendar> CalendarOf(YearMonth start, int32_t per_year, int32_t count,
                                   CalendarProblem& problem);

// A length of time in whole months, as years and months.
struct Term {
  int64_t years;
  int32_t months;  // 0 .. 11
};

// The term of `rows` rows at PER-YEAR: rows x 12 / PER-YEAR months, or
// nothing when that is no whole number (or PER-YEAR is below 1).
std::optional<Term> TermOf(int64_t rows, int32_t per_year);

}  // namespace tovel::plan

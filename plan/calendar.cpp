/*
 * Converts between year-months, row numbers and lengths of time by way of a single month index, on
 * which stepping and comparing are plain integer arithmetic. CalendarOf checks the spacing and the
 * last row before it hands out a Calendar, so MonthOf and RowOf can use months_per_row, as a
 * factor and a divisor, without checking it again. Failures come back as an empty optional, and a
 * problem argument is written only then.
 */
#include "plan/calendar.h"

#include <limits>

namespace tovel::plan {
namespace {

// Months since 0000-01.
int64_t Index(YearMonth when) {
  return int64_t{when.year} * 12 + (when.month - 1);
}

// Inverse of Index for an index of 0 or more: 24301 is 2025 x 12 + 1, so 2025-02.
YearMonth FromIndex(int64_t index) {
  return {static_cast<int32_t>(index / 12), static_cast<int32_t>(index % 12) + 1};
}

bool Digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

int32_t Value(std::string_view digits) {
  int32_t value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::optional<YearMonth> ReadYearMonth(std::string_view text, YearMonthProblem& problem) {
  // The length test comes first, so that text[4] and both substr calls stay within the text.
  if (text.size() != 7 || text[4] != '-' || !Digits(text.substr(0, 4)) || !Digits(text.substr(5))) {
    problem = YearMonthProblem::kForm;
    return std::nullopt;
  }
  const YearMonth when{Value(text.substr(0, 4)), Value(text.substr(5))};
  if (when.month < 1 || when.month > 12) {
    problem = YearMonthProblem::kMonth;
    return std::nullopt;
  }
  // Tested after the month, so 0000-13 is refused as kMonth and 0000-05 as kForm.
  if (when.year < 1) {
    problem = YearMonthProblem::kForm;
    return std::nullopt;
  }
  return when;
}

std::string YearMonthText(YearMonth when) {
  std::string year = std::to_string(when.year);
  if (year.size() < 4) {
    year.insert(0, 4 - year.size(), '0');
  }
  return year + (when.month < 10 ? "-0" : "-") + std::to_string(when.month);
}

int32_t MonthsPerRow(int32_t per_year) {
  // The first test also keeps a zero PER-YEAR from reaching the remainder.
  return per_year >= 1 && 12 % per_year == 0 ? 12 / per_year : 0;
}

YearMonth Calendar::MonthOf(int64_t row) const {
  return FromIndex(Index(start) + (row - 1) * months_per_row);
}

std::optional<int32_t> Calendar::RowOf(YearMonth when) const {
  const int64_t months = Index(when) - Index(start);
  // With 3 months a row from 2025-02, 2025-08 is 6 months on and gives row 3; 2025-06 leaves
  // remainder 1 and has no row.
  if (months < 0 || months % months_per_row != 0) {
    return std::nullopt;
  }
  // At most 9999 x 12 months from the start: always a row that fits.
  return static_cast<int32_t>(months / months_per_row + 1);
}

std::optional<Calendar> CalendarOf(YearMonth start, int32_t per_year, int32_t count,
                                   CalendarProblem& problem) {
  const int32_t months_per_row = MonthsPerRow(per_year);
  if (months_per_row == 0) {
    problem = CalendarProblem::kPerYearNotDivisor;
    return std::nullopt;
  }
  const Calendar calendar{start, months_per_row};
  // COUNT is widened before the product, which could overflow 32 bits.
  if (Index(start) + (int64_t{count} - 1) * months_per_row > Index(kLastYearMonth)) {
    problem = CalendarProblem::kBeyondLastYear;
    return std::nullopt;
  }
  return calendar;
}

std::optional<Term> TermOf(int64_t rows, int32_t per_year) {
  // The bound on rows precedes rows * 12, so that product cannot overflow.
  if (per_year < 1 || rows < 0 || rows > std::numeric_limits<int64_t>::max() / 12 ||
      rows * 12 % per_year != 0) {
    return std::nullopt;
  }
  const int64_t months = rows * 12 / per_year;
  return Term{months / 12, static_cast<int32_t>(months % 12)};
}

}  // namespace tovel::plan

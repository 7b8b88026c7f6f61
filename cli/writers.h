// Every output form of tovel-calc: the three forms of a schedule (table,
// CSV, JSON), and the answers of payment, principal, count and rate in each
// of theirs. Every amount is the calculator's text (FormatAmount); JSON adds
// the double itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/output.h"
#include "commands/calc_commands.h"
#include "plan/answers.h"
#include "plan/borrow.h"
#include "plan/calendar.h"
#include "plan/schedule.h"
#include "plan/schedule_csv.h"
#include "texts/language.h"

namespace tovel::cli {

// A double as JSON: the shortest text that reads back as the same double
// (std::to_chars without a precision), e.g. 50.75124378109454, 1e+300, -0,
// 304426787870340096 (the plain form when it is no longer).
// JSON has no number for the non-finite values; they are written as the
// strings "Infinity", "-Infinity" and "NaN".
std::string JsonNumber(double value);

// {"text":"50.75","value":50.75124378109454}
std::string JsonAmount(double value);

// Writes a schedule as its rows arrive; Row() returns false once the output
// has failed, which stops the schedule.
class ScheduleWriter : public plan::RowSink {
 public:
  virtual void Begin() = 0;
  virtual void End(const plan::ScheduleTotals& totals, const plan::ScheduleNotes& notes) = 0;
};

// Widths of the table's columns, in terminal columns: the row number and
// every amount. Wider texts push their row out of line but stay whole.
struct TableWidths {
  std::size_t number;
  std::size_t amount;
};

// The table's widths for a loan: its headings, its row numbers, and its
// widest amounts, which are among the principal, `largest` (the largest
// instalment) and the total repaid, close to COUNT instalments.
TableWidths TableWidthsFor(const plan::Loan& loan, double largest, plan::ScheduleColumns columns,
                           Language language);

// What a schedule's output says of time: the table's summary gives the
// term of its rows in years and months (PER-YEAR 0: none), and a dated
// schedule (plan/calendar.h) gives every row its year-month (a column after
// the number in the table and the CSV, "month" in JSON) and the summary
// the year-month of its last row.
struct ScheduleTime {
  int32_t per_year = 0;
  std::optional<plan::Calendar> calendar;
};

// CSV lines end in CRLF (RFC 4180); rounding is the policy's name as given.
std::unique_ptr<ScheduleWriter> MakeScheduleWriter(Format format, std::string_view rounding,
                                                   plan::ScheduleColumns columns, Language language,
                                                   TableWidths widths, Output& out);
std::unique_ptr<ScheduleWriter> MakeScheduleWriter(Format format, std::string_view rounding,
                                                   plan::ScheduleColumns columns,
                                                   const ScheduleTime& time, Language language,
                                                   TableWidths widths, Output& out);

// payment and principal: the command's two texts, one per line, or as JSON
// both texts and the doubles behind them.
void WriteAnswer(Command command, Format format, const Answer& answer, Output& out);

// count: the count and the last repayment, one per line, and in the table
// the count as years and months at PER-YEAR (where it is whole months);
// CSV and JSON with the totals as well.
void WriteCount(Format format, const plan::CountAnswer& count, int32_t per_year,
                const std::optional<plan::Calendar>& calendar, Language language, Output& out);

// rate: the rate and the instalment printed at it; CSV and JSON say
// whether it is exact.
void WriteRate(Format format, const plan::RateAnswer& rate, Output& out);

// borrow: the ratio applied, the repayments a year it leaves for the loan,
// the instalment, the principal and the borrowable amount, a line each
// with its label (in the language of the messages); CSV and JSON with the
// rule and the unit as well.
void WriteBorrow(Format format, const plan::BorrowResult& result, Language language, Output& out);

}  // namespace tovel::cli

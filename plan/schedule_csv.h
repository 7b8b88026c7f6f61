// A schedule as CSV, for programs: the command line's --format csv and the
// page's download are this one text. Every amount is the calculator's text
// (FormatAmount); lines end in CRLF (RFC 4180).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plan/calendar.h"
#include "plan/schedule.h"

namespace tovel::plan {

// The optional columns: the bonus part's own amounts, the prepayments, and
// the annual rate (a plan with rate changes).
struct ScheduleColumns {
  bool bonus;
  bool prepayment;
  bool rate = false;
  bool unpaid_interest = false;  // a plan with instalment reviews
};

// Where the CSV goes, a line at a time.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view text) = 0;
  // False once the output has failed; the schedule then stops.
  virtual bool ok() const = 0;
};

// Plain CSV: no amount text holds a comma or a quote, so nothing is quoted.
// The header, the totals row and the notes are English whatever the
// language of the rest, for programs; every line has the header's number of
// fields. Begin() writes the header, each row its line, End() the totals
// and the notes "note,<what>,<value>[,<more>]": ends-after-row (a schedule
// that ends before COUNT), instalment-does-not-exceed-interest,
// repaid-less-principal and balance-left (a level total's),
// repaid-with-prepayments and interest-saved (prepayments),
// prepayments-cost-interest,
// prepayments-not-paid (how many, and the first one's row), inexact-from-row
// (the row from which a double schedule no longer carries cents).
// A dated schedule (plan/calendar.h) has a column "month" after the number,
// YYYY-MM on each row and empty on the others, and the note last-month, the
// last, with the year-month of its last row. A plan with rate changes has a
// column "rate" last, the annual rate in force on each row (as its text was
// given), empty on the others. A plan with instalment reviews has a column
// "unpaid_interest" last, the unpaid interest owed after each row, and the
// notes unpaid-interest-accrued and unpaid-interest-at-end (what the last
// row paid of it) where any accrued.
class CsvSchedule : public RowSink {
 public:
  CsvSchedule(ScheduleColumns columns, TextSink& out) : columns_(columns), out_(out) {}
  CsvSchedule(ScheduleColumns columns, std::optional<Calendar> calendar, TextSink& out)
      : columns_(columns), calendar_(calendar), out_(out) {}

  void Begin();
  bool Row(const ScheduleRow& row) override;
  void End(const ScheduleTotals& totals, const ScheduleNotes& notes);

 private:
  void Note(std::string_view what, std::string_view value, std::string_view more = {});

  ScheduleColumns columns_;
  std::optional<Calendar> calendar_;
  TextSink& out_;
  std::string line_;  // reused for every line
  std::string rate_;  // the rate in force
};

}  // namespace tovel::plan

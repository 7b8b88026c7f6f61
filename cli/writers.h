// The three forms of a schedule (table, CSV, JSON) and the JSON of the two
// answers. Every amount is the calculator's text (FormatAmount); JSON adds
// the double itself.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/messages.h"
#include "cli/output.h"
#include "cli/platform.h"
#include "plan/schedule.h"
#include "plan/schedule_csv.h"

namespace tovel::cli {

// A double as JSON: the shortest text that reads back as the same double
// (std::to_chars without a precision), e.g. 50.75124378109454, 1e+300, -0,
// 304426787870340096 (the plain form when it is no longer).
// JSON has no number for the non-finite values; they are written as the
// strings "Infinity", "-Infinity" and "NaN".
std::string JsonNumber(double value);

// {"text":"50.75","value":50.75124378109454}
std::string JsonAmount(double value);

using plan::ScheduleColumns;

// Writes a schedule as its rows arrive; Row() returns false once the output
// has failed, which stops the schedule.
class ScheduleWriter : public plan::RowSink {
 public:
  virtual void Begin() = 0;
  virtual void End(const plan::ScheduleTotals& totals, const ScheduleNotes& notes) = 0;
};

// Widths of the table's columns, in terminal columns: the row number and
// every amount. Wider texts push their row out of line but stay whole.
struct TableWidths {
  std::size_t number;
  std::size_t amount;
};

// CSV lines end in CRLF (RFC 4180); rounding is the policy's name as given.
std::unique_ptr<ScheduleWriter> MakeScheduleWriter(Format format, std::string_view rounding,
                                                   ScheduleColumns columns, Language language,
                                                   TableWidths widths, Output& out);

}  // namespace tovel::cli

// Every text of tovel-calc that is not a number, in English and Japanese:
// the help (made from the tables of commands, arguments and options), the
// refusals of a command line, and the plan's texts, which come from the
// table every front end shares (texts/plan_texts.h). Amounts are never
// localised: they are always the calculator's texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "plan/answers.h"
#include "plan/borrow.h"
#include "plan/calendar.h"
#include "plan/rounding.h"
#include "plan/schedule.h"
#include "plan/schedule_csv.h"
#include "texts/language.h"

namespace tovel::cli {

std::string HelpText(Language language);
std::string VersionText();

// The lines for a refused command line: "tovel-calc: ..." and a hint to --help.
std::string UsageErrorText(Language language, const UsageError& error);

// A schedule that cannot be made for valid arguments, under the rounding
// policy named `rounding`; `installment` is the calculator's instalment as
// written (said where it is not finite), `stated` whether one was given,
// `prepayment` the --prepay the refusal is about (or none), `count` the
// COUNT argument, `balloon` the --balloon as given and `limit` what the
// principal grows to (the bound a balloon must stay below), as written.
struct PlanContext {
  const plan::RoundingPolicy& policy;
  std::string_view rounding;
  bool stated;
  std::string_view installment;
  const Request::Prepay* prepayment;
  std::string_view count;
  // The --rate-from the refusal is about, or none.
  const Request::RateFrom* rate_change = nullptr;
  // The --balloon as given, and what the principal grows to.
  std::string_view balloon = {};
  std::string_view limit = {};
  // The --review as given.
  std::string_view review = {};
};
std::string PlanProblemText(Language language, plan::PlanProblem problem,
                            const PlanContext& context);

// count and rate answers that do not exist; the note of a rate that does
// not give the instalment exactly. first_interest, zero_rate_installment
// and given (the instalment asked for) as written; balloon the --balloon
// as given.
std::string CountProblemText(Language language, plan::CountProblem problem,
                             std::string_view first_interest);
std::string RateProblemText(Language language, plan::RateProblem problem,
                            std::string_view zero_rate_installment, std::string_view given,
                            std::string_view balloon);
std::string InexactRateText(Language language, std::string_view given, std::string_view printed);

// A borrowable amount that does not exist, with the figures the answer
// reached (nothing for the problems the command line refuses itself).
std::string BorrowProblemText(Language language, const plan::BorrowResult& result);

// The lines after a table's totals: a schedule that ends before COUNT, an
// instalment that never exceeds the interest, a level total's balance left,
// the interest prepayments save.
std::string ScheduleNoteText(Language language, const plan::ScheduleTotals& totals,
                             const plan::ScheduleNotes& notes);

// The lines a table has between its totals and those notes: the term of
// `rows` rows in years and months at PER-YEAR (where it is whole months),
// and on a calendar the year-month of the last row.
std::string TimeNoteText(Language language, int32_t rows, int32_t per_year,
                         const std::optional<plan::Calendar>& calendar);
// The line that says the year-month of the last repayment.
std::string LastMonthText(Language language, plan::YearMonth month);

// Output that could not be written, with the system's reason.
std::string WriteErrorText(Language language, std::string_view reason);

// Column headings of the schedule table, and the label of its totals row.
struct TableHeadings {
  std::string_view number;
  std::string_view installment;
  std::string_view interest;
  std::string_view principal;
  std::string_view balance;
  std::string_view totals;
  std::string_view bonus;
  std::string_view prepayment;
};
const TableHeadings& Headings(Language language);

// The labels of a borrowable amount's lines, the last one for its unit.
struct BorrowLabels {
  std::string_view ratio;
  std::string_view yearly;
  std::string_view installment;
  std::string_view principal;
  std::string borrowable;
};
BorrowLabels LabelsOf(Language language, plan::BorrowUnit unit);

// The user's text, quoted for a message: control bytes and bytes that are
// not UTF-8 as \xNN, long texts cut (with "...").
std::string Quoted(std::string_view text);

}  // namespace tovel::cli

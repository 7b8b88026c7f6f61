// What a front end tells people about a repayment plan, in English and
// Japanese: why a schedule, a count or a rate cannot be given, the notes of
// a schedule's summary, and the headings of its table. One table for every
// front end (tovel-calc, the page), so that their texts cannot drift apart.
//
// Each text is a template in UTF-8 in which {name} stands for a value the
// caller fills in (Fill). The values a template takes are listed with its
// key below. Some name a thing the way the caller's own interface does:
//   {principal}, {rate}  the principal and the rate ("PRINCIPAL", "元金 (PRINCIPAL)")
//   {instalment}         a stated instalment ("option --instalment")
//   {rounding}           the setting that chooses the rounding ("--rounding")
//   {policy}             the rounding as it was chosen ("yen-floor")
//   {prepayment}         one stated prepayment ("option --prepay 12:0.5")
//   {rate_change}        one stated rate change ("option --rate-from 13:3.375")
//   {balloon}, {due}     the balloon and payments in advance as stated
//                        ("option --balloon 957000", "option --due start")
//   {income}, {ratio}, {other}  the inputs of a borrowable amount
//                        ("INCOME", "option --ratio", "option --other-repayments")
// the others are amounts, counts and percentages as the program writes them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plan/answers.h"
#include "plan/borrow.h"
#include "plan/calendar.h"
#include "plan/rounding.h"
#include "plan/schedule.h"
#include "texts/language.h"

namespace tovel::texts {

enum class PlanText {
  // A schedule that cannot be made (plan::PlanProblem). Where the integers
  // work in hundredths or in whole yen, the text says which.
  kPrincipalNotWholeHundredths,  // {principal} {rounding} {policy}
  kPrincipalNotWholeYen,         // {principal} {rounding} {policy}
  kRateNegative,                 // {rate} {rounding} {policy}
  kRateTooPreciseHundredths,     // {rate} {rounding} {policy}
  kRateTooPreciseYen,            // {rate} {rounding} {policy}
  kNotFinite,                    //
  kNotFiniteAmount,              // {amount}: the instalment as written
  kInterestNotCoveredStated,     // {policy}
  kInterestNotCoveredYenFloor,   //
  kInterestNotCoveredRounded,    // {policy}
  kTooLargeHundredths,           // {policy}
  kTooLargeYen,                  // {policy}
  kInstallmentNotValid,          // {instalment}
  kBonusNeedsMonthly,
  kBonusTooLarge,
  kBonusWithPrepayment,
  kNeedsRoundedInterest,
  // A count that does not exist (plan::CountProblem).
  kCountNeverRepaid,  // {interest}: the first period's interest
  kCountTooMany,
  // A rate that does not exist (plan::RateProblem), and one that does not
  // give the instalment exactly.
  kRateNotFinite,
  kRateNegativeAmount,
  kRateBelowZeroRate,    // {zero}: the instalment at rate 0
  kRateTooHigh,          //
  kRateTooLarge,         //
  kRateNearestTooLarge,  // {given}: the instalment asked for
  kRateInexact,          // {given}, {printed}: the instalment at the rate found
  // The notes after a schedule's totals, one line each.
  kNoteEndsEarly,      // {rows} {count}
  kNoteNeverRepays,    //
  kNoteBalanceLeft,    // {amount}
  kNoteInterestSaved,  // {amount}
  // The headings of a schedule's table, and the label of its totals.
  kHeadingNumber,
  kHeadingInstallment,
  kHeadingInterest,
  kHeadingPrincipal,
  kHeadingBalance,
  kHeadingTotal,
  kHeadingBonus,
  kHeadingPrepaid,
  // A borrowable amount that does not exist (plan::BorrowProblem).
  kBorrowIncomeNotPositive,  // {income}
  kBorrowIncomeTooLarge,     // {income}
  kBorrowRatioNotAbove0,     // {ratio}
  kBorrowRatioAbove100,      // {ratio}
  kBorrowRateNegative,       // {rate}
  kBorrowRateNotFinite,      // {rate}
  kBorrowOtherNegative,      // {other}
  kBorrowNothingLeft,        // {percent}: the ratio applied; {allowed}: what it allows a year
  kBorrowBelowOneYen,        // {yearly}: what is left for the loan a year
  kBorrowNotFinite,          // {amount}: the principal as written
  kBorrowTooLarge,           // {amount}: the principal as written
  // The labels of a borrowable amount's figures.
  kBorrowLabelRatio,
  kBorrowLabelYearly,
  kBorrowLabelInstallment,
  kBorrowLabelPrincipal,
  kBorrowLabelBorrowable,  // {unit}: the unit in yen
  // A schedule that cannot be made for a stated value of the plan
  // (plan::PlanProblem, its newer reasons).
  kInstallmentNotRounded,          // {rounding} {policy}
  kInstallmentWithEqualPrincipal,  // {instalment}
  kBonusNotValid,                  //
  kBonusNoRows,                    // {count}: the loan's COUNT
  kBonusNone,                      //
  kPrepaymentNotValid,             // {prepayment}
  kPrepaymentAfterEnd,             // {prepayment} {row} {count}
  kPrepaymentBelowUnit,            // {prepayment} {unit}: the schedule's unit (0.01 or 1)
  // More notes after a schedule's totals.
  kNotePrepaymentsCostInterest,  //
  kNotePrepaymentsNotPaid,       // {prepayments}: how many; {row}: the first one's row
  kNoteRateChangesNotReached,    // {count}: how many; {row}: the first one's row
  kNoteInexactFromRow,           // {row}
  // The totals as lenders quote them.
  kNoteRepaidLessPrincipal,    // {amount}
  kNoteRepaidWithPrepayments,  // {amount}
  // A schedule that cannot be dated (plan::CalendarProblem); {start} names
  // the setting of the first year-month ("option --start").
  kCalendarPerYear,     // {start} {per_year}
  kCalendarBeyondYear,  // {start} {month}: the year-month row COUNT would fall in
  // A term in years and months (TermText), and a year-month (MonthText).
  kTermYears,     // {years}
  kTermOneYear,   //
  kTermMonths,    // {months}
  kTermOneMonth,  //
  kTermBoth,      // {years} {months}: the two texts above
  kYearMonth,     // {year} {month}
  // The notes of a schedule's table about its term and its last month.
  kNoteTerm,       // {term}
  kNoteLastMonth,  // {month}
  // The heading of a dated schedule's year-month column.
  kHeadingMonth,
  // A rate change that cannot be made (plan::PlanProblem about
  // plan::PlanInput::kRateChange); {rate_change} names it ("option
  // --rate-from 13:3.375"), {row} is its row. Its negative or too precise
  // rate is said by kRateNegative and kRateTooPrecise*, {rate} naming it.
  kRateChangeNotValid,    // {rate_change}
  kRateChangeAfterEnd,    // {rate_change} {row} {count}
  kRateChangeTwice,       // {rate_change} {row}
  kRateChangeNotCovered,  // {rate_change} {instalment}
  kRateChangeTooLarge,    // {rate_change}
  // The heading of the column of the rates of a plan with rate changes.
  kHeadingRate,
  // A plan with a balloon or payments in advance that cannot be made
  // (plan::PlanProblem, plan::RateProblem).
  kBalloonNotValid,            // {balloon} {unit}
  kBalloonTooLarge,            // {balloon} {limit}: what the principal grows to
  kBalloonNotBelowPrincipal,   // {balloon}
  kBalloonWithEqualPrincipal,  // {balloon}
  kBalloonWithBonus,           // {balloon}
  kBalloonWithPrepayment,      // {balloon}
  kBalloonWithLevelLast,       // {balloon} {rounding} {policy}
  kDueStartWithBonus,          // {due}
  kBalloonWithRateChange,      // {balloon}
  kDueStartWithRateChange,     // {due}
  kRateBalloonNotValid,        // {balloon}
  kReviewNotApplicable,        // {review}
  // A plan with instalment reviews: the heading of its unpaid interest
  // column, and the note of the unpaid interest it accrued and what of it
  // the last repayment paid.
  kHeadingUnpaidInterest,
  kNoteUnpaidInterest,  // {accrued} {at_end}
};

// One row of the table: the key, a stable name for it ("count-too-many",
// for a protocol such as the page's), and its two templates.
struct PlanTextRow {
  PlanText text;
  std::string_view code;
  std::string_view english;
  std::string_view japanese;
};

// Every row, in the order of PlanText.
std::span<const PlanTextRow> PlanTexts();

// The template of a key in a language.
std::string_view Template(PlanText text, Language language);

// A value for a template: {name} is replaced by text.
struct Value {
  std::string_view name;
  std::string_view text;
};

// The template with every {name} that has a value replaced by it, in one
// pass (a value's own text is never read for braces); a {name} without a
// value stays as it is.
std::string Fill(std::string_view text, std::span<const Value> values);
std::string Fill(std::string_view text, std::initializer_list<Value> values);
std::string Fill(PlanText text, Language language, std::initializer_list<Value> values);

// One note of a schedule's summary: its text and the values it takes
// (amounts as the calculator writes them, counts and rows in decimal).
struct ScheduleNote {
  PlanText text = PlanText::kNoteEndsEarly;
  std::size_t count = 0;  // values used
  std::string names[2];
  std::string texts[2];
  std::vector<Value> values() const;
};

// The notes of a schedule that ran to its end, in the order every front end
// says them: a schedule that ends before COUNT, an instalment that never
// exceeds the interest, the interest as total repaid less the principal and
// the balance left (a level total's), the total with prepayments and the
// interest they save, prepayments that cost interest, prepayments never
// paid, the row from which a double schedule no longer carries cents, and
// the unpaid interest of a plan with instalment reviews.
std::vector<ScheduleNote> NotesOf(const plan::ScheduleTotals& totals,
                                  const plan::ScheduleNotes& notes);

// Which text says why a schedule cannot be made, for a plan under this
// rounding policy (chosen by the name policy_name), with or without a
// stated instalment. kNotFinite under an unrounded interest is
// kNotFiniteAmount, which names the instalment. About a rate change
// (rate_change), kNotFinite and kTooLarge are kRateChangeTooLarge.
struct PlanContext {
  const plan::RoundingPolicy& policy;
  std::string_view policy_name;
  bool stated;
  bool rate_change = false;
};
PlanText PlanProblemText(plan::PlanProblem problem, const PlanContext& context);

// Which text says why there is no count (kNeverRepaid, kTooMany) or no rate
// (every problem but kNone); nothing for the others.
std::optional<PlanText> CountProblemText(plan::CountProblem problem);
std::optional<PlanText> RateProblemText(plan::RateProblem problem);

// Which text says why there is no borrowable amount; nothing for kNone and
// kText (a text the strict readers refuse, which each front end words as it
// words its other fields).
std::optional<PlanText> BorrowProblemText(plan::BorrowProblem problem);

// Which text says why a schedule cannot be dated.
PlanText CalendarProblemText(plan::CalendarProblem problem);

// A term as people say it: "33 years 3 months", "1 year", "3 months",
// "33年3か月"; a term of 0 months is "0 months" ("0か月").
std::string TermText(const plan::Term& term, Language language);

// A year-month in a sentence: "2058-03", "2058年3月".
std::string MonthText(plan::YearMonth when, Language language);

}  // namespace tovel::texts

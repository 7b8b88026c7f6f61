// The repayment schedule of a loan, row by row, under a rounding policy
// (plan/rounding.h). Rows are handed to a sink as they are computed; nothing
// is kept, so any count runs in constant memory.
//
// Level repayment (元利均等). Each row: interest = the policy's interest on
// the balance; principal part = instalment - interest; balance -= principal
// part. The instalment is the calculator's (ComputeInstallment), or a stated
// one, rounded by the policy. With LastRepayment::kClears, row COUNT, and
// any earlier row whose principal part would reach the balance, repays the
// balance with its interest and ends the schedule. Under the "exact" policy
// with the calculator's instalment only row COUNT does (the calculator's
// own schedule: rows 1 .. COUNT-1 are A, the last clears the balance); a
// stated instalment ends it early as above.
//
// Equal-principal repayment (元金均等). The principal part is
// PRINCIPAL / COUNT, the exact quotient rounded by the policy's instalment
// rounding; each row pays it with its interest; row COUNT, or the row whose
// part would reach the balance, repays the balance.
//
// Under an unrounded interest the arithmetic is the calculator's: doubles,
// every operation rounded to nearest, interest = balance * i with
// i = PeriodRate(RATE, PER-YEAR) (arith/level_payment.h); a NaN is the
// default NaN; totals are exact sums of the rows' doubles rounded once.
// Such a schedule is exact arithmetic on doubles only while its rounding
// errors stay small: ScheduleTotals::inexact_from_row names the first row
// an amount of which is half a cent or more from the same amount computed
// in exact arithmetic from the same instalment and period rate (an
// ill-conditioned loan, whose instalment exceeds the interest by less than
// its double can show, over hundreds of periods, gets there long before
// its end, and its balances then grow without meaning).
// Under a rounded interest every amount is an integer number of minor
// units (plan/rounding.h), the interest computed from the rate as written
// in decimal, every stated amount read from its decimal text, and totals
// are exact integer sums.
//
// Bonus repayments (ボーナス併用). Monthly loans only (PER-YEAR 12). The bonus
// part of the principal is repaid separately on the bonus rows: rows whose
// calendar month (row 1 falls in first_month) is one of the two bonus
// months, or without months every sixth row. It is a level (or
// equal-principal) loan of its own over the bonus rows, at RATE / 2 per
// bonus period (half a year), its instalment the calculator's for
// PER-YEAR 2 and as many repayments as there are bonus rows, rounded alike;
// its last repayment is on its last bonus row, whenever the monthly part
// ends (rows after the monthly part's end pay only the bonus part, the
// others nothing). The bonus part is either a share of the principal, or
// derived from a stated bonus instalment as the principal that instalment
// repays (ComputePrincipal at PER-YEAR 2), truncated to the policy's
// instalment unit, at most the whole principal. A bonus row shows the sum
// of both parts in its columns and the bonus part's own instalment,
// interest and principal part beside them.
//
// Prepayments (繰上返済). A lump sum paid with the instalment of a stated
// row before the last (the lump sum, truncated to the integers' unit and at
// most the balance left after that row, goes wholly to principal; an
// amount beyond every balance clears it). Shortening the term keeps the
// instalment: the schedule simply ends earlier. Lowering the instalment
// keeps the last row number: the instalment becomes the calculator's for
// the balance left over the rows left, rounded by the policy, never more
// than before (under instalment reviews it may be: plan/rate_changes.h),
// and always above the interest then due (at least that
// interest plus one minor unit, so that the balance keeps falling; this
// raises it only where the instalment before did not exceed that
// interest). A prepayment on a row the schedule no longer reaches, because
// an earlier one ended it, is not paid (ScheduleTotals says so). The
// summary gives the interest saved: the interest of the same plan without
// prepayments less this plan's, negative where they cost interest.
//
// Rate changes (金利変更, plan/rate_changes.h). From a stated row on the
// rate is another one, and each part is re-amortized there for its balance
// and the rows it has left; a row where the rate changes carries the new
// rate's text (ScheduleRow::rate), as does row 1 of a plan with changes.
// Not with payments in advance or a balloon (kRateChangeWithTerms): their
// instalment is not re-amortized at a change.
//
// Payments in advance (Due::kStart, plan/instalment_terms.h). Row 1 falls
// due as the loan begins and carries no interest; every later row's
// interest is on the balance the row before left, as in any schedule. The
// calculator's instalment is replaced by the advance one (LevelInstallment),
// rounded alike; equal principal parts are the same parts, the first without
// interest; prepayments work as above (from row 2 on the rows read as any
// loan's). Not with bonus repayments (kDueStartWithBonus): their own rows
// fall due half-yearly, not at the start of the loan.
//
// A balloon (Plan::balloon, plan/instalment_terms.h). The level instalment
// is the one that leaves the balloon owed after COUNT rows, rounded by the
// policy; the last row clears the balance as always, so it pays the balloon
// with its instalment and the principal parts sum to the principal. A
// balloon at or above the principal makes the balance grow towards it (the
// instalment is then below the interest); at or above what the principal
// grows to with nothing repaid it is refused (kBalloonTooLarge). With a
// stated instalment the balloon must be below the principal, and the
// schedule ends at the first row whose instalment would leave the balloon or
// less owed: that row pays the rest (what the count of an instalment with a
// balloon counts). Level repayment only, and not with bonus repayments,
// prepayments, rate changes or a level last repayment (each refused by name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/calc_commands.h"
#include "plan/calendar.h"
#include "plan/instalment_terms.h"
#include "plan/rate_changes.h"
#include "plan/rounding.h"

namespace tovel::plan {

struct ScheduleRow {
  int32_t number;  // 1 ..
  double installment;
  double interest;
  double principal;
  double balance;     // after this instalment and any prepayment
  double prepayment;  // lump sum paid with this row; 0 on most rows
  // The bonus part's own amounts (all 0 on other rows).
  bool bonus;
  double bonus_installment;
  double bonus_interest;
  double bonus_principal;
  // In a plan with rate changes, the annual rate's text (as given) on row 1
  // and on each row where it changes, empty on the others and in every
  // other plan. It points into the Schedule that ran it: valid while that
  // schedule (or one it is moved into) lives, so a sink that keeps rows
  // keeps their texts or the schedule.
  std::string_view rate;
  // In a plan with instalment reviews, the unpaid interest (未払利息) owed
  // after this row, in currency units; 0 in every other plan.
  double unpaid_interest;
};

struct ScheduleTotals {
  double repaid;        // the instalments' sum
  double interest;      // the interests' sum
  double principal;     // the principal parts' sum
  double prepaid;       // the prepayments' sum
  int32_t rows;         // the number of rows
  double last_balance;  // the balance after the last row (0 unless level)
  // The totals as lenders quote them: what was paid, instalments and
  // prepayments together, and the interest as that less the principal
  // (exactly; it differs from `interest` by what a level total leaves).
  double repaid_with_prepayments;
  double repaid_less_principal;
  // Prepayments: the interest of the same plan without them less this
  // one's, exactly (the difference of two integer sums).
  double interest_saved;
  // What the summary says besides its amounts, found while running:
  // prepayments that cost more interest than they save (interest_saved < 0,
  // which lowering the instalment can do when its rounding loses more than
  // the lump sum saves);
  bool prepayments_cost_interest;
  // prepayments that were not paid, their row coming after the balance was
  // repaid, and the row of the first of them (0 when none);
  int32_t unpaid_prepayments;
  int32_t first_unpaid_row;
  // rate changes on rows after the schedule's last (it ended before them:
  // a prepayment or a stated instalment shortened it), and the row of the
  // first of them (0 when none);
  int32_t unreached_rate_changes;
  int32_t first_unreached_rate_row;
  // under an unrounded interest, the first row an amount of which (its
  // interest, principal part, instalment or balance) is half a cent or more
  // from the same amount in exact arithmetic on the same instalment and
  // period rate: from there on the rows no longer carry cents (0: none).
  int32_t inexact_from_row;
  // In a plan with instalment reviews: the unpaid interest that accrued
  // over the whole schedule, and the part of it the last row paid (what
  // later instalments had not paid by then); 0 in every other plan.
  double unpaid_interest_accrued;
  double unpaid_interest_at_end;
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Takes one row; returns false to stop the schedule (the output is gone).
  virtual bool Row(const ScheduleRow& row) = 0;
};

enum class Method { kLevel, kEqualPrincipal };

// The loan as the calculator reads it: the values its field readers make of
// the four texts, the rate's text as typed, and the calculator's instalment
// for them.
struct Loan {
  double principal;
  double annual_rate;
  std::string_view rate_text;
  int32_t per_year;
  int32_t count;
  double installment;
};

// The loan of four field texts: the values 返済額計算 (Payment) reads from
// them and its instalment, with the rate's text as given (the view points
// into texts.annual_rate).
Loan LoanOf(const FieldTexts& texts);

// A plan as its user states it, filled alike by every front end. The loan is
// its four texts as the calculator's fields hold them (read as the fields
// read them, and for an integer plan the principal's and the rate's
// decimals exactly); every other amount is its text as typed, which must be
// one number of the field grammar in full (ScanMode::kStrict: no white
// space, no sign but a leading one). Make() reads and checks each value
// once, and a refused one is named by a PlanRefusal. The texts need to
// outlive only the call that reads them; a Schedule keeps no view of them.

enum class BonusBasis { kShare, kInstallment };

struct Bonus {
  // kShare: the share of the principal in percent, above 0 and at most 100;
  // kInstallment: the bonus instalment itself, above 0.
  BonusBasis basis = BonusBasis::kShare;
  std::string_view amount = {};
  int32_t first_month = 1;  // the calendar month of row 1, 1 .. 12
  // The two bonus months, 1 .. 12 and different; both 0: every sixth row.
  int32_t months[2] = {0, 0};
};

enum class PrepayEffect { kShortenTerm, kLowerInstallment };

struct Prepayment {
  int32_t row;              // paid with this row's instalment, 1 .. COUNT - 1
  std::string_view amount;  // above 0
  PrepayEffect effect = PrepayEffect::kShortenTerm;
};

struct Plan {
  FieldTexts loan;  // PRINCIPAL, RATE, PER-YEAR, COUNT (at least 1 each)
  RoundingPolicy policy;
  Method method = Method::kLevel;
  // A stated instalment, 0 or more (level only); empty: the calculator's.
  std::string_view installment = {};
  std::optional<Bonus> bonus = {};
  // In any order; prepayments on one row are paid in the order given.
  std::vector<Prepayment> prepayments = {};
  // The year-month of row 1 (plan/calendar.h); nothing: the rows are not
  // dated. It puts row 1 of a bonus in its month, in place of
  // Bonus::first_month, so that the bonus months are the calendar's. The
  // rows' year-months are the front end's to show (CalendarOf).
  std::optional<YearMonth> start = {};
  // Rate changes, in any order (plan/rate_changes.h).
  std::vector<RateChange> rate_changes = {};
  // When each instalment falls due in its period (plan/instalment_terms.h).
  Due due = Due::kEnd;
  // What is still owed after the last level instalment, paid with the last
  // row: an amount of 0 or more (a whole number of the integers' minor
  // units in an integer plan); empty or 0: none.
  std::string_view balloon = {};
  // Instalment reviews of a variable-rate loan (plan/rate_changes.h).
  Review review = Review::kNone;
};

// Why a schedule cannot be made.
enum class PlanProblem {
  kPrincipalNotWhole,  // negative, not a whole number of minor units, or too large
  kRateNegative,
  kRateTooPrecise,        // its exact fraction per period needs more than 64 bits
  kNotFinite,             // the instalment is not a finite amount
  kInterestNotCovered,    // the (rounded) instalment does not reach the first interest
  kTooLarge,              // amounts beyond what the integers hold exactly
  kInstallmentNotValid,   // a stated instalment that is not a finite amount of 0 or more
  kBonusNeedsMonthly,     // bonus repayments with PER-YEAR other than 12
  kBonusTooLarge,         // the bonus part exceeds the principal
  kBonusWithPrepayment,   // no longer given: bonus repayments and prepayments go together
  kNeedsRoundedInterest,  // bonus or prepayments under an unrounded interest
  // A rounded interest with instalment=none: an integer plan needs its
  // instalment rounded (plan/rounding.h).
  kInstallmentNotRounded,
  kInstallmentWithEqualPrincipal,  // a stated instalment for equal principal parts
  kBonusNotValid,  // a share outside (0, 100], a bonus instalment not above 0, months not 1 .. 12
  kBonusNoRows,    // no bonus row among rows 1 .. COUNT (COUNT < 6, or no bonus month reached)
  kBonusNone,      // the bonus part rounds to nothing (a share too small for the principal)
  kPrepaymentNotValid,   // a row below 1, or an amount that is not a number above 0
  kPrepaymentAfterEnd,   // on row COUNT or later, whose instalment already clears the balance
  kPrepaymentBelowUnit,  // an amount below the integers' unit: nothing would be paid
  // A rate change (its negative or too precise rate is kRateNegative or
  // kRateTooPrecise, about PlanInput::kRateChange):
  kRateChangeNotValid,    // a row below 1, or a rate that is not a number
  kRateChangeAfterEnd,    // a row after COUNT
  kRateChangeTwice,       // a second change on one row
  kRateChangeNotCovered,  // a stated instalment below the interest at the change's rate
  kBalloonNotValid,       // not an amount of 0 or more (in an integer plan, whole minor units)
  kBalloonTooLarge,  // at or above what the principal grows to (stated instalment: the principal)
  kBalloonWithEqualPrincipal,  // a balloon for equal principal parts
  kBalloonWithBonus,           // a balloon with bonus repayments
  kBalloonWithPrepayment,      // a balloon with prepayments
  kBalloonWithLevelLast,       // a balloon under a level last repayment (last=level)
  kDueStartWithBonus,          // payments in advance with bonus repayments
  kBalloonWithRateChange,      // a balloon with rate changes
  kDueStartWithRateChange,     // payments in advance with rate changes
  // Instalment reviews in a plan they do not apply to: equal principal
  // parts, an unrounded interest, payments in advance, a balloon or
  // last=level.
  kReviewNotApplicable,
};

// The stated value a refusal is about, for a front end to point at its
// field or option: the principal, the rate, the rounding policy, the
// stated instalment, the bonus (its amount, months or PER-YEAR), one
// prepayment, or the loan as a whole (its four values together: an
// instalment that is not finite, amounts beyond 2^53 units).
enum class PlanInput {
  kLoan,
  kPrincipal,
  kRate,
  kRounding,
  kInstallment,
  kBonus,
  kPrepayment,
  kRateChange,
  kBalloon,
  kDue,
  kReview,
};

struct PlanRefusal {
  PlanProblem problem;
  PlanInput input;
  std::size_t prepayment;       // for PlanInput::kPrepayment: its index in Plan::prepayments
  std::size_t rate_change = 0;  // for PlanInput::kRateChange: its index in Plan::rate_changes
};

// A problem's name for programs and tables of texts: lower case words
// joined by hyphens ("principal-not-whole", "prepayment-after-end"), one
// per problem, never changed once given.
std::string_view ProblemName(PlanProblem problem);

// What a schedule's summary says besides its totals and what Run found:
// that it ended before COUNT rows (totals.rows < count), that its
// instalment never exceeds the first interest (the last row repays the
// whole principal), and whether it has prepayments (the interest saved).
struct ScheduleNotes {
  int32_t count;
  bool never_repays;
  bool prepayments;
};

// The schedule of one plan, checked and converted before the first row:
// once Make() succeeds, Run() cannot fail for arithmetic reasons.
class Schedule {
 public:
  // Reads the plan's loan with LoanOf and makes its schedule, or names the
  // first value refused, in this order: the stated values' texts and
  // ranges, then the plan's arithmetic (principal, rate, bonus part,
  // instalment, prepayments, the 2^53 bound).
  static std::optional<Schedule> Make(const Plan& plan, PlanRefusal& refusal);
  // The same for a loan already read from plan.loan (its texts are used for
  // their exact decimals only); the loan's instalment is used only where the
  // plan has no stated instalment.
  static std::optional<Schedule> Make(const Loan& loan, const Plan& plan, PlanRefusal& refusal);

  // The first instalment (level) or the first principal part
  // (equal-principal), in currency units, and the first period's interest
  // (paid in advance, row 2's, on the balance row 1 leaves: the largest
  // interest of any row while the balance falls).
  double installment() const;
  double first_interest() const;
  // The loan as read (its rate_text empty: the texts are not kept).
  const Loan& loan() const { return loan_; }
  ScheduleNotes notes() const;

  // Streams the rows; the totals, or nothing when the sink stopped it.
  std::optional<ScheduleTotals> Run(RowSink& sink) const;

  // An integer plan's amounts in minor units (nothing for a double plan),
  // for the count's bounds on its rows.
  struct Integers {
    int64_t minor;  // hundredths per minor unit
    int64_t principal;
    int64_t installment;
    int64_t first_interest;
    Fraction rate;
    Rounding interest;
    bool advance;     // payments in advance: row 1 bears no interest
    int64_t balloon;  // what the rows stop at with a stated instalment
  };
  std::optional<Integers> integers() const;

 private:
  // A prepayment as Make() converted it.
  struct Lump {
    int32_t row;
    int64_t amount;  // minor units; beyond every balance for an amount the integers cannot hold
    PrepayEffect effect;
  };
  // The sums of an integer run, in minor units.
  struct IntegerSums {
    int64_t repaid = 0;
    int64_t interest = 0;
    int64_t principal = 0;
    int64_t prepaid = 0;
    int64_t balance = 0;
    int32_t rows = 0;
    int32_t unpaid = 0;
    int32_t first_unpaid_row = 0;
    int32_t unreached_changes = 0;
    int32_t first_unreached_change = 0;
    int64_t unpaid_accrued = 0;  // unpaid interest (reviews), accrued and paid by the last row
    int64_t unpaid_at_end = 0;
  };
  // The unpaid interest of a run with reviews: owed now, accrued so far,
  // and what the last row paid of it.
  struct Reviewed {
    int64_t unpaid = 0;
    int64_t accrued = 0;
    int64_t at_end = 0;
  };
  // A row's amounts in minor units.
  struct RowAmounts {
    int64_t installment;
    int64_t interest;
    int64_t principal;
  };
  // One part of an integer plan (the monthly part, or the bonus part): its
  // balance and its instalment (level) or principal part (equal-principal).
  struct Part {
    int64_t balance;
    int64_t amount;
  };
  // How a part's interest is worked out each row: balance * numerator /
  // divisor, the divisor the rate's denominator times the interest unit
  // (with its reciprocal, worked out once a rate), rounded in the mode's
  // direction and times the unit.
  struct PartRate {
    uint64_t numerator;
    internal::Divisor divisor;
    int64_t unit;
    RoundMode mode;
  };

  Schedule() = default;

  // The steps of Make().
  bool ReadStated(const Plan& plan, PlanRefusal& refusal);
  bool MakeDoublePlan(const Plan& plan, PlanRefusal& refusal);
  bool MakeIntegerLoan(const Plan& plan, PlanRefusal& refusal);
  bool MakeBonusPart(const Plan& plan, PlanRefusal& refusal);
  bool MakeMonthlyPart(const Plan& plan, PlanRefusal& refusal);
  bool MakePrepayments(const Plan& plan, PlanRefusal& refusal);
  bool CheckRange(PlanRefusal& refusal) const;
  // Rate changes (plan/rate_changes.cpp): reading them, the largest
  // instalment they can give a part, and a part's re-amortized instalment.
  bool ReadRateChanges(const Plan& plan, PlanRefusal& refusal);
  bool MakeRateSteps(PlanRefusal& refusal);
  std::optional<int64_t> Reamortized(int64_t balance, double annual_rate, int32_t per_year,
                                     int32_t rows_left) const;
  double DoubleReamortized(double balance, double annual_rate, int32_t rows_left) const;
  bool ReadTerms(const Plan& plan, PlanRefusal& refusal);
  bool ReadReview(const Plan& plan, PlanRefusal& refusal);
  bool MakeIntegerBalloon(const Plan& plan, PlanRefusal& refusal);
  bool CheckBalloonRange(PlanRefusal& refusal) const;
  // The instalment the plan starts from when none is stated: the
  // calculator's, or the level one of the plan's terms.
  double CalculatedInstallment() const;
  // Whether the balance grows, towards a balloon at or above the principal.
  bool Grows() const;

  // The steps of Run().
  std::optional<ScheduleTotals> RunDouble(RowSink& sink) const;
  // Runs the integer plan, with its prepayments or without them, handing
  // each row to the sink (a RowSink, or one that keeps nothing).
  template <typename Sink>
  bool RunIntegers(Sink& sink, bool prepay, IntegerSums& sums) const;
  PartRate RateOf(const Fraction& rate) const;
  // Both parts of a run where a prepayment is paid, the rates then in
  // force, and the bonus rows left after this one.
  struct Parts {
    Part& monthly;
    Part& bonus;
    const PartRate& rate;
    const PartRate& bonus_rate;
    double annual_rate;
    int32_t bonus_rows_left;
  };
  void LowerPart(Part& part, const PartRate& rate, double annual_rate, int32_t per_year,
                 int32_t rows_left) const;
  int64_t PayPrepayments(int32_t row, std::size_t& next, Parts& parts, IntegerSums& sums) const;
  // Where a row falls in a reviewed part: whether it reviews the
  // instalment, whether it is the part's last, and the part's periods a
  // year and rows left (this one included).
  struct ReviewedTurn {
    bool review;
    bool last;
    int32_t per_year;
    int32_t rows_left;
  };
  RowAmounts ReviewedRow(const ReviewedTurn& turn, Part& part, const PartRate& rate,
                         double annual_rate, Reviewed& state) const;
  static int64_t SettleUnpaid(const Part& part, Reviewed& state);
  double Value(int64_t minor_units) const;

  Loan loan_{};
  RoundingPolicy policy_;
  Method method_ = Method::kLevel;
  bool stated_ = false;            // a stated instalment
  double stated_value_ = 0;        // as the calculator's field reader reads it
  std::optional<Bonus> bonus_;     // its months (amount not kept)
  double bonus_value_ = 0;         // the bonus amount as the field reader reads it
  std::vector<Lump> prepayments_;  // in row order
  // The integer plan (interest rounded): amounts in minor units.
  int64_t minor_ = 100;
  int64_t principal_ = 0;
  int64_t installment_ = 0;
  int64_t bonus_principal_ = 0;
  int64_t bonus_installment_ = 0;
  int32_t bonus_rows_ = 0;
  int64_t first_interest_ = 0;
  Fraction rate_{0, 1};
  Fraction bonus_rate_{0, 1};
  // Payments in advance, and the balloon (the value as the field reader
  // reads it; in an integer plan also in minor units).
  Due due_ = Due::kEnd;
  double balloon_value_ = 0;
  int64_t balloon_ = 0;
  double calculated_ = 0;  // CalculatedInstallment(), worked out once
  // The double plan (interest unrounded).
  double double_installment_ = 0;
  bool ends_early_ = true;
  // Rate changes in row order, and the loan's own rate text, which row 1
  // shows when there are any (kept on the heap, as the changes' texts are,
  // so that the rows' views stay valid when the schedule is moved); the
  // largest instalment (with its interest, for equal principal parts) of
  // both parts after any change, in minor units.
  std::vector<internal::RateStep> rate_steps_;
  std::vector<std::string> rate_text_;
  int64_t step_largest_ = 0;
  Review review_ = Review::kNone;
};

namespace internal {

// Whether a row is one of a bonus's rows (its months; its amount is not
// looked at).
bool IsBonusRow(const Bonus& bonus, int32_t row);

// How many of rows 1 .. count are bonus rows, counted arithmetically
// (no loop over the rows: COUNT may be 2^31 - 1).
int32_t BonusRows(const Bonus& bonus, int32_t count);

}  // namespace internal

}  // namespace tovel::plan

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
// PRINCIPAL / COUNT rounded by the policy's instalment rounding; each row
// pays it with its interest; row COUNT, or the row whose part would reach
// the balance, repays the balance.
//
// Under an unrounded interest the arithmetic is the calculator's: doubles,
// every operation rounded to nearest, interest = balance * i with
// i = RATE / (PER-YEAR * 100) computed as the calculator does; a NaN is the
// default NaN; totals are exact sums of the rows' doubles rounded once.
// Under a rounded interest every amount is an integer number of minor
// units (plan/rounding.h), the interest computed from the rate as written
// in decimal, and totals are exact integer sums.
//
// Bonus repayments (ボーナス併用). Monthly loans only (PER-YEAR 12). The bonus
// part of the principal is repaid separately on the bonus rows: rows whose
// calendar month (row 1 falls in first_month) is one of the two bonus
// months, or without months every sixth row. It is a level (or
// equal-principal) loan of its own over the bonus rows, at RATE / 2 per
// bonus period (half a year), its instalment the calculator's for
// PER-YEAR 2 and as many repayments as there are bonus rows, rounded alike.
// The bonus part is either a share of the principal, or derived from a
// stated bonus instalment as the principal that instalment repays
// (ComputePrincipal at PER-YEAR 2) truncated to the policy's instalment
// unit, at most the whole principal. A bonus row shows the sum of both parts
// in its columns and the bonus part's own instalment, interest and principal
// part beside them.
//
// Prepayments (繰上返済). A lump sum paid with the instalment of a stated
// row (the lump sum, at most the balance left after that row, goes wholly to
// principal). Shortening the term keeps the instalment: the schedule simply
// ends earlier. Lowering the instalment keeps the last row number: the
// instalment becomes the calculator's for the balance left over the rows
// left, rounded by the policy (never more than before, and never below
// the interest then due plus one minor unit, so that the balance keeps
// falling). A prepayment on a row the schedule does not
// reach is never paid. The summary gives the interest saved: the interest
// of the same plan without prepayments less this plan's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/calc_commands.h"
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
};

struct ScheduleTotals {
  double repaid;        // the instalments' sum
  double interest;      // the interests' sum
  double principal;     // the principal parts' sum
  double prepaid;       // the prepayments' sum
  int32_t rows;         // the number of rows
  double last_balance;  // the balance after the last row (0 unless level)
  // Prepayments: the interest of the same plan without them less this one's.
  double interest_saved;
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Takes one row; returns false to stop the schedule (the output is gone).
  virtual bool Row(const ScheduleRow& row) = 0;
};

enum class Method { kLevel, kEqualPrincipal };

// The loan as the schedule needs it: the values the calculator's field
// readers made of the arguments, the rate's text as typed, and the
// calculator's instalment for them.
struct Loan {
  double principal;
  double annual_rate;
  std::string_view rate_text;
  int32_t per_year;  // >= 1
  int32_t count;     // >= 1
  double installment;
};

// The loan of four field texts: the values 返済額計算 (Payment) reads from
// them and its instalment, with the rate's text as given (the view points
// into texts.annual_rate).
Loan LoanOf(const FieldTexts& texts);

struct Bonus {
  // Either a share of the principal in percent (0 < share <= 100), or a
  // stated bonus instalment (> 0).
  std::optional<double> share_percent;
  std::optional<double> installment;
  int32_t first_month = 1;  // the calendar month of row 1, 1 .. 12
  // The two bonus months, 1 .. 12; both 0: every sixth row.
  int32_t months[2] = {0, 0};
};

enum class PrepayEffect { kShortenTerm, kLowerInstallment };

struct Prepayment {
  int32_t row;    // paid with this row's instalment, 1 ..
  double amount;  // > 0
  PrepayEffect effect;
};

struct PlanOptions {
  RoundingPolicy policy;
  Method method = Method::kLevel;
  std::optional<double> stated_installment;
  std::optional<Bonus> bonus;
  std::vector<Prepayment> prepayments;  // in row order
};

// Why a schedule cannot be made.
enum class PlanProblem {
  kPrincipalNotWhole,  // negative, not a whole number of minor units, or too large
  kRateNegative,
  kRateTooPrecise,        // its exact fraction per period needs more than 64 bits
  kNotFinite,             // the instalment is not a finite amount
  kInterestNotCovered,    // the instalment does not reach the first interest
  kTooLarge,              // amounts beyond what the integers hold exactly
  kInstallmentNotValid,   // a stated instalment that is negative or not finite
  kBonusNeedsMonthly,     // bonus repayments with PER-YEAR other than 12
  kBonusTooLarge,         // the bonus part exceeds the principal
  kBonusWithPrepayment,   // both at once
  kNeedsRoundedInterest,  // bonus or prepayments under an unrounded interest
};

// The schedule of one loan, checked before the first row: once Make()
// succeeds, Run() cannot fail for arithmetic reasons.
class Schedule {
 public:
  static std::optional<Schedule> Make(const Loan& loan, const PlanOptions& options,
                                      PlanProblem& problem);

  // The first instalment (level) or the first principal part
  // (equal-principal), in currency units, and the first period's interest.
  double installment() const;
  double first_interest() const;

  // Streams the rows; the totals, or nothing when the sink stopped it.
  std::optional<ScheduleTotals> Run(RowSink& sink) const;

 private:
  Schedule() = default;

  Loan loan_{};
  PlanOptions options_;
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
  // The double plan (interest unrounded).
  double double_installment_ = 0;
  bool ends_early_ = true;
};

namespace internal {

// The bonus rows among 1 .. count, for a bonus as given.
bool IsBonusRow(const Bonus& bonus, int32_t row);

}  // namespace internal

}  // namespace tovel::plan

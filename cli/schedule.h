// The repayment schedule of a level-payment loan, row by row, in two
// roundings. Rows are handed to a sink as they are computed; nothing is kept.
//
// exact: the instalment A is the calculator's own (ComputeInstallment), the
// period rate i = RATE / (PER-YEAR * 100) is the quotient the calculator adds
// 1 to, and each row is plain double arithmetic, every operation rounded to
// nearest:
//   interest  = balance * i
//   rows 1 .. n-1: principal = A - interest, balance = balance - principal,
//                  instalment = A
//   row n:         principal = balance, instalment = balance + interest,
//                  balance = 0 (the last instalment clears the balance)
// A NaN is always the default NaN, as in the calculator. The totals are the
// exact sums of the rows' doubles, rounded once to the nearest double.
//
// yen-floor: whole yen. The instalment is the calculator's A truncated to the
// yen; each period's interest is balance * RATE / (100 * PER-YEAR), with the
// rate exactly as written in decimal, truncated to the yen; the principal
// part is instalment - interest. A row whose principal part would reach the
// remaining balance, and in any case row n, repays the balance with its
// interest and ends the schedule. Totals are exact integer sums.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovel::cli {

struct ScheduleRow {
  int32_t number;  // 1 ..
  double installment;
  double interest;
  double principal;
  double balance;  // after this instalment
};

struct ScheduleTotals {
  double repaid;     // the instalments' sum
  double interest;   // the interests' sum
  double principal;  // the principal parts' sum
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Takes one row; returns false to stop the schedule (the output is gone).
  virtual bool Row(const ScheduleRow& row) = 0;
};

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

// Streams the exact schedule; returns its totals, or nothing when the sink
// stopped it.
std::optional<ScheduleTotals> RunExactSchedule(const Loan& loan, RowSink& sink);

// The largest amount the yen-floor schedule works with: every amount and sum
// stays a whole number of yen that a double holds exactly.
constexpr int64_t kMaxExactYen = int64_t{1} << 53;

// Why a yen-floor schedule cannot be made for a loan.
enum class YenFloorProblem {
  kPrincipalNotWholeYen,  // negative, fractional, or above kMaxExactYen
  kRateNegative,
  kRateTooPrecise,      // its exact fraction per period needs more than 64 bits
  kNotFinite,           // the calculator's instalment is not a finite amount
  kInterestNotCovered,  // floor(A) < the first period's interest
  kTooLarge,            // COUNT * floor(A) + PRINCIPAL above kMaxExactYen
};

// The yen-floor schedule of one loan, checked before the first row: once
// Make() succeeds, Run() cannot fail for arithmetic reasons.
class YenFloorSchedule {
 public:
  // A schedule for the loan, or the reason there is none in *problem.
  static std::optional<YenFloorSchedule> Make(const Loan& loan, YenFloorProblem* problem);

  // The instalment truncated to the yen, and the first period's interest.
  int64_t installment() const { return installment_; }
  int64_t first_interest() const { return first_interest_; }

  std::optional<ScheduleTotals> Run(RowSink& sink) const;

 private:
  YenFloorSchedule() = default;
  int64_t Interest(int64_t balance) const;

  int64_t principal_ = 0;
  int64_t installment_ = 0;
  int64_t first_interest_ = 0;
  int32_t count_ = 0;
  // The rate of one period, exactly: numerator_ / denominator_.
  uint64_t numerator_ = 0;
  uint64_t denominator_ = 1;
};

namespace internal {

// floor(a * b / c) for c > 0, exactly, if it is below 2^64.
std::optional<uint64_t> MulDivFloor(uint64_t a, uint64_t b, uint64_t c);

// RATE / (100 * per_year) as a reduced fraction of 64-bit integers, from the
// rate's decimal text (which has passed IsStrictDecimal and is not negative).
// Nothing when either part needs more than 64 bits.
struct Fraction {
  uint64_t numerator;
  uint64_t denominator;
};
std::optional<Fraction> PeriodRate(std::string_view rate_text, int32_t per_year);

}  // namespace internal

}  // namespace tovel::cli

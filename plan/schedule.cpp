#include "plan/schedule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "arith/exact_sum.h"
#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "arith/wide_float.h"

namespace tovel::plan {

Loan LoanOf(const FieldTexts& texts) {
  const Answer payment = Payment(texts);
  return {payment.inputs.amount,   payment.inputs.annual_rate, texts.annual_rate,
          payment.inputs.per_year, payment.inputs.count,       payment.amount.value};
}

namespace {

// Every NaN as the calculator's default NaN, so that rows read the same on
// every processor (they differ in the NaN an invalid operation gives).
double Canonical(double v) {
  return std::isnan(v) ? wide::DefaultNaN() : v;
}

// Every amount and sum of an integer plan stays at most this many minor
// units, which a double holds exactly.
constexpr int64_t kMaxExact = int64_t{1} << 53;

// A prepayment beyond what the integers hold: more than any balance.
constexpr int64_t kBeyondEveryBalance = std::numeric_limits<int64_t>::max();

// A sink that takes every row and keeps nothing: for the plan without
// prepayments, whose sums only are wanted. Known to the compiler, its run
// makes no rows at all (half of such a run's work).
struct NullSink {
  static bool Row(const ScheduleRow&) { return true; }
};

bool Refuse(PlanRefusal& refusal, PlanProblem problem, PlanInput input,
            std::size_t prepayment = 0) {
  refusal = {problem, input, prepayment, 0};
  return false;
}

// A stated amount's text read in full, or nothing.
std::optional<ScannedDecimal> Stated(std::string_view text) {
  return ScanDecimal(text, ScanMode::kStrict);
}

// A loan text's number as the field reader reads it (0 when there is none).
ScannedDecimal FieldNumber(std::string_view text) {
  return ScanDecimal(text, ScanMode::kLenient).value_or(ScannedDecimal{false, "0", {}, 0, 0});
}

// numerator / count rounded to a multiple of unit (all in minor units).
int64_t RoundedPart(int64_t numerator, int32_t count, int64_t unit, RoundMode mode) {
  const uint64_t divisor = static_cast<uint64_t>(count) * static_cast<uint64_t>(unit);
  const uint64_t n = static_cast<uint64_t>(numerator);
  return static_cast<int64_t>(internal::RoundQuotient(n / divisor, n % divisor, divisor, mode)) *
         unit;
}

// The exact error of a floating-point sum and product (Knuth's TwoSum,
// Dekker's product with Veltkamp's split): value + error is the exact
// result, for operands whose product stays well inside the double range.
struct Exact {
  double value;
  double error;
};

Exact TwoSum(double a, double b) {
  const double sum = a + b;
  const double b_part = sum - a;
  return {sum, (a - (sum - b_part)) + (b - b_part)};
}

struct Halves {
  double high;
  double low;
};

Halves Split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double high = c - (c - a);
  return {high, a - high};
}

Exact TwoProduct(double a, const Halves& b_halves, double b) {
  const double product = a * b;
  const Halves a_halves = Split(a);
  const double error = ((a_halves.high * b_halves.high - product) + a_halves.high * b_halves.low +
                        a_halves.low * b_halves.high) +
                       a_halves.low * b_halves.low;
  return {product, error};
}

// Half a cent, the most by which a shown amount may be off.
constexpr double kHalfCent = 0.005;

// The most by which one rounded operation is off, relative to its result,
// with a little more for the roundings of the bound's own arithmetic.
constexpr double kRoundingError = 0x1p-52 * (1 + 0x1p-20);

// Whether an error reaches half a cent (a NaN error, from values beyond
// the split's range, does: they carry no cents).
bool OffByHalfACent(double error) {
  return !(std::abs(error) < kHalfCent);
}

// The rows of a double plan, each from the balance before it.
struct DoubleRows {
  double amount;  // the instalment, or the principal part
  double rate;
  bool equal;
  bool level_last;
  bool ends_early;
  int32_t count;
  bool advance;  // paid in advance: row 1 bears no interest
  double leave;  // a stated instalment's balloon: a row leaving this or less ends it

  // Row k; `clears` says whether it repays the balance.
  ScheduleRow Row(int32_t k, double balance, bool& clears) const {
    ScheduleRow row{};
    row.number = k;
    row.interest = advance && k == 1 ? 0.0 : Canonical(balance * rate);
    const double part = equal ? amount : Canonical(amount - row.interest);
    const bool last = k == count;
    clears = !(last && level_last && !equal) && (last || (ends_early && part >= balance - leave));
    if (clears) {
      row.principal = balance;
      row.installment = Canonical(balance + row.interest);
      row.balance = 0.0;
    } else {
      row.installment = equal ? Canonical(part + row.interest) : amount;
      row.principal = part;
      row.balance = Canonical(balance - part);
    }
    return row;
  }
};

// The exact balance less the computed one, carried row by row from the
// exact errors of each row's operations, and with it each shown amount's
// distance from its exact value: the exact interest is (balance + drift) *
// rate, the exact principal part the instalment less that.
class ExactDrift {
 public:
  explicit ExactDrift(const DoubleRows& rows) : rows_(rows), rate_halves_(Split(rows.rate)) {}

  // Whether an amount of a row (from the balance before it) is half a cent
  // or more from its exact value; the drift moves on past the row.
  bool Off(const ScheduleRow& row, bool clears, double before) {
    const double rate = rows_.rate;
    // Row 1 paid in advance bears no interest, exactly.
    const double interest_error =
        rows_.advance && row.number == 1
            ? 0.0
            : TwoProduct(before, rate_halves_, rate).error + drift_ * rate;
    bool off = OffByHalfACent(interest_error);
    if (clears) {
      // The principal part is the balance; the instalment adds the interest.
      const Exact sum = TwoSum(before, row.interest);
      return off || OffByHalfACent(drift_) || OffByHalfACent(sum.error + interest_error + drift_);
    }
    double part_error = 0;
    if (rows_.equal) {
      off = off || OffByHalfACent(TwoSum(row.principal, row.interest).error + interest_error);
    } else {
      part_error = TwoSum(rows_.amount, -row.interest).error - interest_error;
    }
    drift_ += TwoSum(before, -row.principal).error - part_error;
    return off || OffByHalfACent(part_error) || OffByHalfACent(drift_);
  }

  // The rows 1 .. rows computed again from the principal: the first one
  // that is off, or 0. `step(k, balance, rows)` changes the rows' rate and
  // instalment where a rate change takes effect, as the schedule did, and
  // says whether it did.
  template <typename Step>
  int32_t FirstOffRow(double principal, int32_t rows, Step step) {
    drift_ = 0;
    double balance = principal;
    for (int32_t k = 1; k <= rows; ++k) {
      if (step(k, balance, rows_)) {
        rate_halves_ = Split(rows_.rate);
      }
      bool clears = false;
      const ScheduleRow row = rows_.Row(k, balance, clears);
      if (Off(row, clears, balance)) {
        return k;
      }
      balance = row.balance;
    }
    return 0;
  }

 private:
  DoubleRows rows_;
  Halves rate_halves_;
  double drift_ = 0;
};

// The interest of one row of a part: the balance times the rate, rounded,
// without the checks Make() already did (the balance only falls).
template <typename Rate>
inline int64_t RowInterest(int64_t balance, const Rate& rate) {
  const internal::QuotientRemainder q =
      rate.divisor.DivideProduct(static_cast<uint64_t>(balance), rate.numerator);
  return static_cast<int64_t>(
             internal::RoundQuotient(q.quotient, q.remainder, rate.divisor.value(), rate.mode)) *
         rate.unit;
}

// One row of a part: its interest, principal part and instalment. A part
// already repaid pays nothing; `last` is the part's last row; a row whose
// instalment would leave `leave` or less owed (a stated instalment's
// balloon; else 0) repays the balance.
struct PartRow {
  int64_t installment;
  int64_t interest;
  int64_t principal;
};

template <typename Part, typename Rate>
inline PartRow RowOfPart(Part& part, const Rate& rate, bool equal, bool last, bool keep_level,
                         int64_t leave = 0) {
  if (part.balance == 0) {
    return {0, 0, 0};
  }
  PartRow r{};
  r.interest = RowInterest(part.balance, rate);
  r.principal = equal ? part.amount : part.amount - r.interest;
  r.installment = equal ? part.amount + r.interest : part.amount;
  if (last && keep_level) {
    // The level total: the instalment stays, whatever it leaves.
  } else if (last || r.principal >= part.balance - leave) {
    r.principal = part.balance;
    r.installment = part.balance + r.interest;
  }
  part.balance -= r.principal;
  return r;
}

}  // namespace

namespace internal {

bool IsBonusRow(const Bonus& bonus, int32_t row) {
  if (bonus.months[0] == 0 && bonus.months[1] == 0) {
    return row % 6 == 0;
  }
  const int32_t month = (bonus.first_month - 1 + (row - 1) % 12) % 12 + 1;
  return month == bonus.months[0] || month == bonus.months[1];
}

int32_t BonusRows(const Bonus& bonus, int32_t count) {
  if (count <= 0) {
    return 0;
  }
  if (bonus.months[0] == 0 && bonus.months[1] == 0) {
    return count / 6;
  }
  // Month m first falls on row 1 + (m - first_month) mod 12, then every
  // twelfth row.
  int64_t rows = 0;
  for (const int32_t month : bonus.months) {
    const int64_t first = 1 + ((month - bonus.first_month) % 12 + 12) % 12;
    if (first <= count) {
      rows += (count - first) / 12 + 1;
    }
  }
  return static_cast<int32_t>(rows);
}

}  // namespace internal

std::string_view ProblemName(PlanProblem problem) {
  switch (problem) {
    case PlanProblem::kPrincipalNotWhole:
      return "principal-not-whole";
    case PlanProblem::kRateNegative:
      return "rate-negative";
    case PlanProblem::kRateTooPrecise:
      return "rate-too-precise";
    case PlanProblem::kNotFinite:
      return "not-finite";
    case PlanProblem::kInterestNotCovered:
      return "interest-not-covered";
    case PlanProblem::kTooLarge:
      return "too-large";
    case PlanProblem::kInstallmentNotValid:
      return "instalment-not-valid";
    case PlanProblem::kBonusNeedsMonthly:
      return "bonus-needs-monthly";
    case PlanProblem::kBonusTooLarge:
      return "bonus-too-large";
    case PlanProblem::kBonusWithPrepayment:
      return "bonus-with-prepayment";
    case PlanProblem::kNeedsRoundedInterest:
      return "needs-rounded-interest";
    case PlanProblem::kInstallmentNotRounded:
      return "instalment-not-rounded";
    case PlanProblem::kInstallmentWithEqualPrincipal:
      return "instalment-with-equal-principal";
    case PlanProblem::kBonusNotValid:
      return "bonus-not-valid";
    case PlanProblem::kBonusNoRows:
      return "bonus-no-rows";
    case PlanProblem::kBonusNone:
      return "bonus-none";
    case PlanProblem::kPrepaymentNotValid:
      return "prepayment-not-valid";
    case PlanProblem::kPrepaymentAfterEnd:
      return "prepayment-after-end";
    case PlanProblem::kPrepaymentBelowUnit:
      return "prepayment-below-unit";
    case PlanProblem::kRateChangeNotValid:
      return "rate-change-not-valid";
    case PlanProblem::kRateChangeAfterEnd:
      return "rate-change-after-end";
    case PlanProblem::kRateChangeTwice:
      return "rate-change-twice";
    case PlanProblem::kRateChangeNotCovered:
      return "rate-change-not-covered";
    case PlanProblem::kBalloonNotValid:
      return "balloon-not-valid";
    case PlanProblem::kBalloonTooLarge:
      return "balloon-too-large";
    case PlanProblem::kBalloonWithEqualPrincipal:
      return "balloon-with-equal-principal";
    case PlanProblem::kBalloonWithBonus:
      return "balloon-with-bonus";
    case PlanProblem::kBalloonWithPrepayment:
      return "balloon-with-prepayment";
    case PlanProblem::kBalloonWithLevelLast:
      return "balloon-with-level-last";
    case PlanProblem::kDueStartWithBonus:
      return "due-start-with-bonus";
    case PlanProblem::kBalloonWithRateChange:
      return "balloon-with-rate-change";
    case PlanProblem::kDueStartWithRateChange:
      return "due-start-with-rate-change";
    case PlanProblem::kReviewNotApplicable:
      return "review-not-applicable";
  }
  return {};
}

std::optional<Schedule> Schedule::Make(const Plan& plan, PlanRefusal& refusal) {
  return Make(LoanOf(plan.loan), plan, refusal);
}

std::optional<Schedule> Schedule::Make(const Loan& loan, const Plan& plan, PlanRefusal& refusal) {
  Schedule s;
  s.loan_ = loan;
  s.loan_.rate_text = {};  // the schedule keeps no view of the plan's texts
  s.policy_ = plan.policy;
  s.method_ = plan.method;
  // No repayment at all: the calculator's instalment is infinite, and
  // neither PRINCIPAL / COUNT nor any row exists.
  if (loan.count < 1) {
    Refuse(refusal, PlanProblem::kNotFinite, PlanInput::kLoan);
    return std::nullopt;
  }
  if (!s.ReadStated(plan, refusal) || !s.ReadRateChanges(plan, refusal) ||
      !s.ReadTerms(plan, refusal) || !s.ReadReview(plan, refusal)) {
    return std::nullopt;
  }
  if (!s.policy_.integral()) {
    if (!s.MakeDoublePlan(plan, refusal) || !s.MakeRateSteps(refusal)) {
      return std::nullopt;
    }
    return s;
  }
  if (!s.MakeIntegerLoan(plan, refusal) || !s.MakeIntegerBalloon(plan, refusal) ||
      !s.MakeBonusPart(plan, refusal) || !s.MakeMonthlyPart(plan, refusal) ||
      !s.MakePrepayments(plan, refusal) || !s.MakeRateSteps(refusal) || !s.CheckRange(refusal)) {
    return std::nullopt;
  }
  return s;
}

// The stated values as numbers of their ranges, and the combinations the
// methods allow; their exact decimals are read by the steps that use them.
bool Schedule::ReadStated(const Plan& plan, PlanRefusal& refusal) {
  const bool equal = method_ == Method::kEqualPrincipal;
  if (!plan.installment.empty()) {
    stated_ = true;
    stated_value_ = ParseDecimalField(plan.installment);
    if (!Stated(plan.installment) || !(std::isfinite(stated_value_) && stated_value_ >= 0)) {
      return Refuse(refusal, PlanProblem::kInstallmentNotValid, PlanInput::kInstallment);
    }
    if (equal) {
      return Refuse(refusal, PlanProblem::kInstallmentWithEqualPrincipal, PlanInput::kInstallment);
    }
  }
  if (plan.bonus) {
    const Bonus& bonus = *plan.bonus;
    bonus_value_ = ParseDecimalField(bonus.amount);
    const bool share = bonus.basis == BonusBasis::kShare;
    const bool amount = Stated(bonus.amount) && bonus_value_ > 0 &&
                        (share ? bonus_value_ <= 100 : std::isfinite(bonus_value_));
    const auto month = [](int32_t m) { return m >= 1 && m <= 12; };
    const bool every_sixth = bonus.months[0] == 0 && bonus.months[1] == 0;
    const bool months = every_sixth || (month(bonus.months[0]) && month(bonus.months[1]) &&
                                        bonus.months[0] != bonus.months[1]);
    if (!amount || !months || !month(bonus.first_month)) {
      return Refuse(refusal, PlanProblem::kBonusNotValid, PlanInput::kBonus);
    }
    bonus_ = bonus;
    bonus_->amount = {};
    if (plan.start) {
      bonus_->first_month = plan.start->month;
    }
  }
  for (std::size_t k = 0; k < plan.prepayments.size(); ++k) {
    const Prepayment& p = plan.prepayments[k];
    if (p.row < 1 || !Stated(p.amount) || !(ParseDecimalField(p.amount) > 0)) {
      return Refuse(refusal, PlanProblem::kPrepaymentNotValid, PlanInput::kPrepayment, k);
    }
    if (p.row >= loan_.count) {
      return Refuse(refusal, PlanProblem::kPrepaymentAfterEnd, PlanInput::kPrepayment, k);
    }
  }
  return true;
}

// When the instalments fall due and the balloon: their values and the plans
// they apply to. A balloon of 0 is none.
bool Schedule::ReadTerms(const Plan& plan, PlanRefusal& refusal) {
  due_ = plan.due;
  calculated_ = loan_.installment;
  if (due_ == Due::kStart && plan.bonus) {
    return Refuse(refusal, PlanProblem::kDueStartWithBonus, PlanInput::kDue);
  }
  // A rate change re-amortizes the calculator's instalment, not the
  // instalment of payments in advance or of a balloon.
  if (due_ == Due::kStart && !plan.rate_changes.empty()) {
    return Refuse(refusal, PlanProblem::kDueStartWithRateChange, PlanInput::kDue);
  }
  if (due_ == Due::kStart) {
    calculated_ =
        LevelInstallment(loan_.principal, loan_.annual_rate, loan_.per_year, loan_.count, 0, due_);
  }
  if (plan.balloon.empty()) {
    return true;
  }
  balloon_value_ = ParseDecimalField(plan.balloon);
  if (!Stated(plan.balloon) || !(balloon_value_ >= 0) || !std::isfinite(balloon_value_)) {
    return Refuse(refusal, PlanProblem::kBalloonNotValid, PlanInput::kBalloon);
  }
  balloon_value_ = balloon_value_ == 0 ? 0.0 : balloon_value_;  // -0 is 0
  if (balloon_value_ == 0) {
    return true;
  }
  calculated_ = LevelInstallment(loan_.principal, loan_.annual_rate, loan_.per_year, loan_.count,
                                 balloon_value_, due_);
  // The plans a balloon has no meaning for.
  if (method_ == Method::kEqualPrincipal) {
    return Refuse(refusal, PlanProblem::kBalloonWithEqualPrincipal, PlanInput::kBalloon);
  }
  if (plan.bonus) {
    return Refuse(refusal, PlanProblem::kBalloonWithBonus, PlanInput::kBalloon);
  }
  if (!plan.prepayments.empty()) {
    return Refuse(refusal, PlanProblem::kBalloonWithPrepayment, PlanInput::kBalloon);
  }
  if (!plan.rate_changes.empty()) {
    return Refuse(refusal, PlanProblem::kBalloonWithRateChange, PlanInput::kBalloon);
  }
  if (policy_.last == LastRepayment::kLevel) {
    return Refuse(refusal, PlanProblem::kBalloonWithLevelLast, PlanInput::kBalloon);
  }
  // The instalment reaches 0 where the balloon reaches what the principal
  // grows to (a NaN instalment is left to the checks of a finite one).
  if (!stated_ && CalculatedInstallment() <= 0) {
    return Refuse(refusal, PlanProblem::kBalloonTooLarge, PlanInput::kBalloon);
  }
  // A stated instalment's balloon is compared with the principal in the
  // plan's own numbers: the doubles here, the integers in an integer plan.
  if (stated_ && !policy_.integral() && !(balloon_value_ < loan_.principal)) {
    return Refuse(refusal, PlanProblem::kBalloonTooLarge, PlanInput::kBalloon);
  }
  return true;
}

// Reviews apply to a level loan of the calculator's or a stated
// instalment, repaid at the end of each period, whose last row settles what
// is left: its integers carry the unpaid interest exactly. Its bonus part
// and its prepayments go with them.
bool Schedule::ReadReview(const Plan& plan, PlanRefusal& refusal) {
  review_ = plan.review;
  if (review_ == Review::kNone) {
    return true;
  }
  const bool applies = method_ == Method::kLevel && policy_.integral() &&
                       policy_.last != LastRepayment::kLevel && due_ == Due::kEnd &&
                       balloon_value_ == 0;
  return applies || Refuse(refusal, PlanProblem::kReviewNotApplicable, PlanInput::kReview);
}

double Schedule::CalculatedInstallment() const {
  return calculated_;
}

// The calculator's arithmetic in doubles; only the instalment may be
// rounded.
bool Schedule::MakeDoublePlan(const Plan& plan, PlanRefusal& refusal) {
  if (plan.bonus || !plan.prepayments.empty()) {
    return Refuse(refusal, PlanProblem::kNeedsRoundedInterest, PlanInput::kRounding);
  }
  const bool equal = method_ == Method::kEqualPrincipal;
  const Rounding& rounding = policy_.installment;
  double amount = equal     ? loan_.principal / static_cast<double>(loan_.count)
                  : stated_ ? stated_value_
                            : CalculatedInstallment();
  if (!std::isfinite(amount)) {
    return Refuse(refusal, PlanProblem::kNotFinite,
                  stated_ ? PlanInput::kInstallment : PlanInput::kLoan);
  }
  const bool rounded = rounding.mode != RoundMode::kNone;
  if (rounded) {
    // A stated amount and the principal's quotient are rounded from their
    // decimals; the calculator's instalment from its double.
    const int64_t minor = policy_.minor_unit();
    std::optional<int64_t> units;
    if (equal) {
      const ScannedDecimal principal = FieldNumber(plan.loan.amount);
      const std::optional<int64_t> whole = ExactDecimalUnits(principal, minor);
      units = whole && *whole <= kMaxExact
                  ? std::optional<int64_t>(
                        RoundedPart(*whole, loan_.count, rounding.unit / minor, rounding.mode))
                  : RoundToUnit(amount, minor, rounding);
    } else if (stated_) {
      units = RoundDecimalToUnit(*Stated(plan.installment), minor, rounding);
    } else {
      units = RoundToUnit(amount, minor, rounding);
    }
    if (!units) {
      return Refuse(refusal, amount < 0 ? PlanProblem::kPrincipalNotWhole : PlanProblem::kTooLarge,
                    amount < 0 ? PlanInput::kPrincipal : PlanInput::kLoan);
    }
    amount = static_cast<double>(*units) / static_cast<double>(100 / minor);
    // A rounded instalment below the interest would let the balance grow
    // without end, as integer plans refuse too (unless the balance is to
    // grow, towards a balloon above the principal).
    const double first_balance =
        due_ == Due::kStart ? std::max(loan_.principal - amount, 0.0) : loan_.principal;
    const bool grows = balloon_value_ >= loan_.principal && balloon_value_ > 0;
    if (!equal && !stated_ && !grows &&
        amount < Canonical(first_balance * PeriodRate(loan_.annual_rate, loan_.per_year))) {
      return Refuse(refusal, PlanProblem::kInterestNotCovered, PlanInput::kRounding);
    }
  }
  double_installment_ = amount;
  // The calculator's own schedule runs to COUNT; a stated or rounded
  // instalment, or equal parts, end where the balance is repaid.
  ends_early_ = equal || stated_ || rounded;
  return true;
}

// The integers of the loan: its principal, read exactly, and the exact
// period rates.
bool Schedule::MakeIntegerLoan(const Plan& plan, PlanRefusal& refusal) {
  if (policy_.installment.mode == RoundMode::kNone) {
    return Refuse(refusal, PlanProblem::kInstallmentNotRounded, PlanInput::kRounding);
  }
  const bool equal = method_ == Method::kEqualPrincipal;
  minor_ = policy_.minor_unit();
  const double per_unit = static_cast<double>(100 / minor_);  // minor units per currency unit
  const std::optional<int64_t> principal = ExactDecimalUnits(FieldNumber(plan.loan.amount), minor_);
  if (!principal || *principal > kMaxExact) {
    return Refuse(refusal, PlanProblem::kPrincipalNotWhole, PlanInput::kPrincipal);
  }
  principal_ = *principal;
  if (loan_.annual_rate < 0) {
    return Refuse(refusal, PlanProblem::kRateNegative, PlanInput::kRate);
  }
  const double calculated = stated_ ? stated_value_ : CalculatedInstallment();
  const PlanInput installment_input = stated_ ? PlanInput::kInstallment : PlanInput::kLoan;
  if (!equal && !std::isfinite(calculated)) {
    return Refuse(refusal, PlanProblem::kNotFinite, installment_input);
  }
  // Both are now non-negative: A is P * B / S with P, B, S >= 0.
  if (!equal && calculated > static_cast<double>(kMaxExact) / per_unit) {
    return Refuse(refusal, PlanProblem::kTooLarge, installment_input);
  }
  const std::optional<Fraction> rate = ExactPeriodRate(plan.loan.annual_rate, loan_.per_year);
  const std::optional<Fraction> bonus_rate =
      bonus_ ? ExactPeriodRate(plan.loan.annual_rate, 2) : Fraction{0, 1};
  if (!rate || !bonus_rate) {
    return Refuse(refusal, PlanProblem::kRateTooPrecise, PlanInput::kRate);
  }
  rate_ = *rate;
  bonus_rate_ = *bonus_rate;
  // The divisors of every row's interest.
  const int64_t interest_unit = policy_.interest.unit / minor_;
  for (const Fraction& f : {rate_, bonus_rate_}) {
    if (f.denominator > UINT64_MAX / static_cast<uint64_t>(interest_unit)) {
      return Refuse(refusal, PlanProblem::kRateTooPrecise, PlanInput::kRate);
    }
  }
  return true;
}

// The balloon in minor units, exactly as written.
bool Schedule::MakeIntegerBalloon(const Plan& plan, PlanRefusal& refusal) {
  if (balloon_value_ == 0) {
    return true;
  }
  const std::optional<int64_t> units = ExactDecimalUnits(*Stated(plan.balloon), minor_);
  if (!units) {
    return Refuse(refusal, PlanProblem::kBalloonNotValid, PlanInput::kBalloon);
  }
  if (*units > kMaxExact) {
    return Refuse(refusal, PlanProblem::kTooLarge, PlanInput::kBalloon);
  }
  if (stated_ && *units >= principal_) {
    return Refuse(refusal, PlanProblem::kBalloonTooLarge, PlanInput::kBalloon);
  }
  balloon_ = *units;
  return true;
}

// The bonus part of the principal and its instalment.
bool Schedule::MakeBonusPart(const Plan& plan, PlanRefusal& refusal) {
  if (!bonus_) {
    return true;
  }
  if (loan_.per_year != 12) {
    return Refuse(refusal, PlanProblem::kBonusNeedsMonthly, PlanInput::kBonus);
  }
  bonus_rows_ = internal::BonusRows(*bonus_, loan_.count);
  if (bonus_rows_ == 0) {
    return Refuse(refusal, PlanProblem::kBonusNoRows, PlanInput::kBonus);
  }
  const bool equal = method_ == Method::kEqualPrincipal;
  const double per_unit = static_cast<double>(100 / minor_);
  const int64_t unit = policy_.installment.unit / minor_;
  const ScannedDecimal amount = *Stated(plan.bonus->amount);
  std::optional<int64_t> part;
  if (plan.bonus->basis == BonusBasis::kShare) {
    part = RoundedShare(principal_, amount, unit, RoundMode::kFloor);
  } else {
    const double repays = ComputePrincipal(bonus_value_, loan_.annual_rate, 2, bonus_rows_).amount;
    part = RoundToUnit(repays, minor_, {RoundMode::kFloor, policy_.installment.unit});
  }
  if (!part || *part > principal_) {
    return Refuse(refusal, PlanProblem::kBonusTooLarge, PlanInput::kBonus);
  }
  if (*part == 0) {
    return Refuse(refusal, PlanProblem::kBonusNone, PlanInput::kBonus);
  }
  bonus_principal_ = *part;
  std::optional<int64_t> rounded;
  double bonus_amount = 0;
  if (equal) {
    rounded = RoundedPart(bonus_principal_, bonus_rows_, unit, policy_.installment.mode);
  } else if (plan.bonus->basis == BonusBasis::kInstallment) {
    bonus_amount = bonus_value_;
    rounded = RoundDecimalToUnit(amount, minor_, policy_.installment);
  } else {
    bonus_amount = ComputeInstallment(static_cast<double>(bonus_principal_) / per_unit,
                                      loan_.annual_rate, 2, bonus_rows_)
                       .amount;
    rounded = RoundToUnit(bonus_amount, minor_, policy_.installment);
  }
  if (!rounded) {
    return Refuse(refusal,
                  std::isfinite(bonus_amount) ? PlanProblem::kTooLarge : PlanProblem::kNotFinite,
                  PlanInput::kBonus);
  }
  bonus_installment_ = *rounded;
  const std::optional<int64_t> first_bonus_interest = RoundedProduct(
      bonus_principal_, bonus_rate_, policy_.interest.unit / minor_, policy_.interest.mode);
  if (!first_bonus_interest || (!equal && *first_bonus_interest > bonus_installment_)) {
    return Refuse(refusal, PlanProblem::kInterestNotCovered, PlanInput::kBonus);
  }
  return true;
}

// The monthly part's instalment (or principal part) and its first interest.
bool Schedule::MakeMonthlyPart(const Plan& plan, PlanRefusal& refusal) {
  const bool equal = method_ == Method::kEqualPrincipal;
  const double per_unit = static_cast<double>(100 / minor_);
  const int64_t monthly_principal = principal_ - bonus_principal_;
  const PlanInput input = stated_ ? PlanInput::kInstallment : PlanInput::kLoan;
  std::optional<int64_t> rounded;
  if (equal) {
    rounded = RoundedPart(monthly_principal, loan_.count, policy_.installment.unit / minor_,
                          policy_.installment.mode);
  } else if (stated_) {
    rounded = RoundDecimalToUnit(*Stated(plan.installment), minor_, policy_.installment);
  } else {
    double amount = CalculatedInstallment();
    if (bonus_principal_ > 0) {
      amount = ComputeInstallment(static_cast<double>(monthly_principal) / per_unit,
                                  loan_.annual_rate, loan_.per_year, loan_.count)
                   .amount;
      if (!std::isfinite(amount)) {
        return Refuse(refusal, PlanProblem::kNotFinite, input);
      }
      if (amount > static_cast<double>(kMaxExact) / per_unit) {
        return Refuse(refusal, PlanProblem::kTooLarge, input);
      }
    }
    rounded = RoundToUnit(amount, minor_, policy_.installment);
  }
  if (!rounded) {
    return Refuse(refusal, PlanProblem::kTooLarge, input);
  }
  installment_ = *rounded;
  // Paid in advance, the first interest is row 2's, on what row 1 leaves;
  // none where row 1 ends the schedule.
  const int64_t first_balance = due_ != Due::kStart ? monthly_principal
                                : monthly_principal - installment_ > (stated_ ? balloon_ : 0)
                                    ? monthly_principal - installment_
                                    : 0;
  const std::optional<int64_t> first =
      RoundedProduct(first_balance, rate_, policy_.interest.unit / minor_, policy_.interest.mode);
  if (!first || (!equal && !Grows() && *first > installment_)) {
    return Refuse(refusal, PlanProblem::kInterestNotCovered,
                  stated_ ? PlanInput::kInstallment : PlanInput::kRounding);
  }
  first_interest_ = *first;
  return true;
}

// Each lump sum in minor units, truncated; in row order.
bool Schedule::MakePrepayments(const Plan& plan, PlanRefusal& refusal) {
  for (std::size_t k = 0; k < plan.prepayments.size(); ++k) {
    const Prepayment& p = plan.prepayments[k];
    const std::optional<int64_t> units =
        RoundDecimalToUnit(*Stated(p.amount), minor_, {RoundMode::kFloor, minor_});
    if (units == 0) {
      return Refuse(refusal, PlanProblem::kPrepaymentBelowUnit, PlanInput::kPrepayment, k);
    }
    prepayments_.push_back({p.row, units.value_or(kBeyondEveryBalance), p.effect});
  }
  std::stable_sort(prepayments_.begin(), prepayments_.end(),
                   [](const Lump& a, const Lump& b) { return a.row < b.row; });
  return true;
}

// Every instalment but the last is at most the instalment (or the principal
// part and the first interest; a lowered one at most one unit above the
// instalment); the last at most the principal plus one more interest. So
// every amount and sum is at most COUNT times the largest instalment plus
// the principal, bonus part included.
bool Schedule::CheckRange(PlanRefusal& refusal) const {
  if (Grows()) {
    return CheckBalloonRange(refusal);
  }
  const bool equal = method_ == Method::kEqualPrincipal;
  const int64_t largest = std::max((equal ? installment_ + first_interest_ : installment_) +
                                       bonus_installment_ + (equal ? bonus_principal_ : 0),
                                   step_largest_) +
                          (prepayments_.empty() ? 0 : 1);
  if (largest > 0 && (kMaxExact - principal_) / largest < loan_.count) {
    return Refuse(refusal, PlanProblem::kTooLarge, PlanInput::kLoan);
  }
  return true;
}

// A balloon at or above the principal: the balance grows towards it, and a
// rounded instalment below the exact one lets it grow further, by less than
// one instalment unit a row (half a unit rounded to nearest, nothing rounded
// up), compounded at the period rate: it stays below B + unit * (S + 1),
// S = (b^n - 1) / i (n at a zero rate). Every row's interest
// is at most that bound's interest, every sum at most COUNT rows of the
// instalment and that interest, and the last row the bound with its
// interest; worked out in doubles with room to spare.
bool Schedule::CheckBalloonRange(PlanRefusal& refusal) const {
  const double i = static_cast<double>(rate_.numerator) / static_cast<double>(rate_.denominator);
  const double n = static_cast<double>(loan_.count);
  const double grown = GrownPrincipal(1.0, loan_.annual_rate, loan_.per_year, loan_.count, due_);
  const double sum = i > 0 ? (grown - 1) / i : n;
  const RoundMode mode = policy_.installment.mode;
  const double unit = mode == RoundMode::kCeiling ? 0.0
                      : mode == RoundMode::kNearest
                          ? static_cast<double>(policy_.installment.unit / minor_) / 2
                          : static_cast<double>(policy_.installment.unit / minor_);
  const double top = static_cast<double>(balloon_) + unit * (sum + 1);
  const double interest = top * i + static_cast<double>(policy_.interest.unit / minor_);
  const double total = n * (static_cast<double>(installment_) + interest) + top + interest;
  if (!(total * 1.01 < static_cast<double>(kMaxExact))) {
    return Refuse(refusal, PlanProblem::kTooLarge, PlanInput::kLoan);
  }
  return true;
}

bool Schedule::Grows() const {
  return !stated_ && balloon_ > 0 && balloon_ >= principal_;
}

double Schedule::installment() const {
  if (!policy_.integral()) {
    return double_installment_;
  }
  return Value(installment_);
}

double Schedule::first_interest() const {
  if (!policy_.integral()) {
    // Paid in advance, on what row 1 leaves; none where row 1 ends it.
    const double left = loan_.principal - double_installment_;
    const double balance = due_ != Due::kStart                       ? loan_.principal
                           : left > (stated_ ? balloon_value_ : 0.0) ? left
                                                                     : 0.0;
    return Canonical(balance * PeriodRate(loan_.annual_rate, loan_.per_year));
  }
  return Value(first_interest_);
}

ScheduleNotes Schedule::notes() const {
  // A rate change re-amortizes the loan, so the first interest tells
  // nothing of its later rows.
  const bool never_repays = method_ == Method::kLevel && !(installment() > first_interest()) &&
                            loan_.principal > 0 && rate_steps_.empty();
  return {loan_.count, never_repays, !prepayments_.empty()};
}

std::optional<Schedule::Integers> Schedule::integers() const {
  if (!policy_.integral()) {
    return std::nullopt;
  }
  return Integers{minor_, principal_,       installment_,        first_interest_,
                  rate_,  policy_.interest, due_ == Due::kStart, stated_ ? balloon_ : 0};
}

double Schedule::Value(int64_t minor_units) const {
  return minor_ == 100 ? static_cast<double>(minor_units)
                       : static_cast<double>(minor_units) / static_cast<double>(100 / minor_);
}

// The double plan: the calculator's arithmetic. A bound on every shown
// amount's rounding error comes with it nearly for free: each operation is
// off by at most 2^-52 of its result, a row's amounts are at most
// 2 (1 + 2 |rate|) |balance before| + 3 |instalment| together, and what the
// balance carries grows by at most g = 1 + |rate| a row; so after n rows no
// amount is off by more than 2^-52 g^n times those amounts summed over the
// rows. Only where that reaches half a cent are the rows computed once more
// with their exact errors (error-free transformations), to find the first
// row that no longer carries cents.
std::optional<ScheduleTotals> Schedule::RunDouble(RowSink& sink) const {
  DoubleRows rows{double_installment_,
                  PeriodRate(loan_.annual_rate, loan_.per_year),
                  method_ == Method::kEqualPrincipal,
                  policy_.last == LastRepayment::kLevel,
                  ends_early_,
                  loan_.count,
                  due_ == Due::kStart,
                  stated_ ? balloon_value_ : 0.0};
  // Where a rate change takes effect, its rate and (level) the instalment
  // for the balance over the rows left.
  const auto step_at = [this, next = std::size_t{0}](int32_t k, double before,
                                                     DoubleRows& r) mutable {
    if (next == rate_steps_.size() || rate_steps_[next].row != k) {
      return false;
    }
    const internal::RateStep& step = rate_steps_[next++];
    r.rate = PeriodRate(step.annual_rate, loan_.per_year);
    if (!r.equal && !stated_) {
      r.amount = DoubleReamortized(before, step.annual_rate, loan_.count - k + 1);
    }
    return true;
  };
  auto step = step_at;
  // The bound below takes the largest rate and instalment of any row.
  double largest_rate = std::abs(rows.rate);
  for (const internal::RateStep& s : rate_steps_) {
    largest_rate = std::max(largest_rate, std::abs(PeriodRate(s.annual_rate, loan_.per_year)));
  }
  double largest_amount = std::abs(rows.amount);
  std::size_t steps_taken = 0;
  const double growth = 1 + largest_rate;
  double balances = 0;  // the balances before each row, in magnitude
  double grown = 1;     // g^k
  ExactSum repaid;
  ExactSum interest;
  ExactSum principal;
  double balance = loan_.principal;
  int32_t k = 1;
  for (;; ++k) {
    std::string_view rate_text =
        k == 1 && !rate_steps_.empty() ? std::string_view(rate_text_[0]) : std::string_view();
    if (step(k, balance, rows)) {
      rate_text = rate_steps_[steps_taken++].text;
      largest_amount = std::max(largest_amount, std::abs(rows.amount));
    }
    bool clears = false;
    ScheduleRow row = rows.Row(k, balance, clears);
    row.rate = rate_text;
    balances += std::abs(balance);
    grown *= growth;
    balance = row.balance;
    repaid.Add(row.installment);
    interest.Add(row.interest);
    principal.Add(row.principal);
    if (!sink.Row(row)) {
      return std::nullopt;
    }
    if (k == loan_.count || (ends_early_ && balance == 0.0)) {
      break;
    }
  }
  ScheduleTotals totals{};
  totals.repaid = repaid.Rounded();
  totals.interest = interest.Rounded();
  totals.principal = principal.Rounded();
  totals.rows = k;
  totals.last_balance = balance;
  if (steps_taken < rate_steps_.size()) {
    totals.unreached_rate_changes = static_cast<int32_t>(rate_steps_.size() - steps_taken);
    totals.first_unreached_rate_row = rate_steps_[steps_taken].row;
  }
  totals.repaid_with_prepayments = totals.repaid;
  repaid.Add(-loan_.principal);
  totals.repaid_less_principal = repaid.Rounded();
  const double amounts =
      2 * (1 + 2 * largest_rate) * balances + 3 * largest_amount * static_cast<double>(k);
  if (!(kRoundingError * grown * amounts < kHalfCent)) {
    const DoubleRows first{double_installment_, PeriodRate(loan_.annual_rate, loan_.per_year),
                           rows.equal,          rows.level_last,
                           ends_early_,         loan_.count,
                           rows.advance,        rows.leave};
    totals.inexact_from_row = ExactDrift(first).FirstOffRow(loan_.principal, k, step_at);
  }
  return totals;
}

Schedule::PartRate Schedule::RateOf(const Fraction& rate) const {
  const int64_t unit = policy_.interest.unit / minor_;
  return {rate.numerator, internal::Divisor(rate.denominator * static_cast<uint64_t>(unit)), unit,
          policy_.interest.mode};
}

// A part's instalment (or principal part) lowered for its balance after a
// prepayment over the rows it has left.
void Schedule::LowerPart(Part& part, const PartRate& rate, double annual_rate, int32_t per_year,
                         int32_t rows_left) const {
  if (part.balance == 0 || rows_left < 1) {
    return;
  }
  if (method_ == Method::kEqualPrincipal) {
    part.amount = std::min(RoundedPart(part.balance, rows_left, policy_.installment.unit / minor_,
                                       policy_.installment.mode),
                           part.amount);
    return;
  }
  // Never more than before, and always above the interest the balance now
  // bears, so that it keeps falling, whatever the rounding (or the
  // instalment before) did. (An instalment the integers cannot hold, the
  // calculator's being infinite over very many rows, keeps it.) Under
  // reviews it is set afresh from the balance, the rate in force and the
  // rows left, outside the five-year rule and its cap, as lenders do: it may
  // then be more than before, where a rise in the rate had not yet reached
  // the instalment.
  const std::optional<int64_t> rounded =
      Reamortized(part.balance, annual_rate, per_year, rows_left);
  const int64_t level = rounded.value_or(part.amount);
  part.amount = std::max(review_ == Review::kNone ? std::min(level, part.amount) : level,
                         RowInterest(part.balance, rate) + 1);
}

// The prepayments of one row, in the order given, from the monthly part
// and, for what exceeds its balance, the bonus part; returns the lump sum
// paid. Those that find the balance repaid are not paid.
int64_t Schedule::PayPrepayments(int32_t row, std::size_t& next, Parts& parts,
                                 IntegerSums& sums) const {
  int64_t lump = 0;
  for (; next < prepayments_.size() && prepayments_[next].row == row; ++next) {
    const Lump& pre = prepayments_[next];
    if (parts.monthly.balance == 0 && parts.bonus.balance == 0) {
      sums.first_unpaid_row = sums.unpaid == 0 ? row : sums.first_unpaid_row;
      ++sums.unpaid;
      continue;
    }
    const int64_t paid = std::min(pre.amount, parts.monthly.balance);
    const int64_t to_bonus = std::min(pre.amount - paid, parts.bonus.balance);
    parts.monthly.balance -= paid;
    parts.bonus.balance -= to_bonus;
    lump += paid + to_bonus;
    if (pre.effect == PrepayEffect::kLowerInstallment) {
      if (paid > 0) {
        LowerPart(parts.monthly, parts.rate, parts.annual_rate, loan_.per_year, loan_.count - row);
      }
      if (to_bonus > 0) {
        LowerPart(parts.bonus, parts.bonus_rate, parts.annual_rate, 2, parts.bonus_rows_left);
      }
    }
  }
  return lump;
}

// One row of a level part under instalment reviews (plan/rate_changes.h):
// on a review row the instalment is recomputed for the part's balance over
// its `rows_left` rows (this one included) at `per_year` (the lump variant
// first pays the unpaid interest with it), then the instalment pays the
// unpaid interest, the row's interest and principal, in that order; what
// interest it does not reach is left unpaid. The part's last row, or the
// row that repays its balance, pays everything owed. The interest shown is
// what the row paid of interest, unpaid interest included, so that
// instalment = interest + principal.
Schedule::RowAmounts Schedule::ReviewedRow(const ReviewedTurn& turn, Part& part,
                                           const PartRate& rate, double annual_rate,
                                           Reviewed& state) const {
  if (part.balance == 0) {
    return {0, 0, 0};
  }
  const int64_t interest = RowInterest(part.balance, rate);
  int64_t lump = 0;
  if (turn.review) {
    if (review_ == Review::kFiveYearsCappedLump) {
      lump = state.unpaid;
      state.unpaid = 0;
    }
    // 1.25 times the instalment before (a stated one too), rounded down to
    // the unit; the operands stay below 2^56, far inside 64 bits.
    const int64_t unit = policy_.installment.unit / minor_;
    const int64_t cap = part.amount * 5 / 4 / unit * unit;
    const int64_t level = std::max(
        Reamortized(part.balance, annual_rate, turn.per_year, turn.rows_left).value_or(cap),
        interest + 1);
    part.amount = std::min(level, cap);
  }
  const int64_t owed = state.unpaid + interest;
  RowAmounts r{};
  if (turn.last || part.amount - owed >= part.balance) {
    // The last row: the balance, its interest and the unpaid interest left.
    state.at_end += state.unpaid;
    r.interest = owed;
    r.principal = part.balance;
  } else {
    r.interest = std::min(owed, part.amount);
    r.principal = part.amount - r.interest;
    // What the row adds to the unpaid interest (its own interest beyond
    // the instalment; which interest counts as paid first does not matter).
    state.accrued += std::max<int64_t>(0, interest - part.amount);
  }
  state.unpaid = owed - r.interest;
  r.interest += lump;
  r.installment = r.interest + r.principal;
  part.balance -= r.principal;
  return r;
}

// The unpaid interest of a part whose balance a prepayment repaid: paid
// with that row, as a last row pays it; returns the amount.
int64_t Schedule::SettleUnpaid(const Part& part, Reviewed& state) {
  if (part.balance > 0 || state.unpaid == 0) {
    return 0;
  }
  const int64_t unpaid = state.unpaid;
  state.at_end += unpaid;
  state.unpaid = 0;
  return unpaid;
}

// The integer plan, its sums in minor units; false when the sink stopped
// it. Without `prepay` the prepayments are left out (the plan they are
// compared with).
template <typename Sink>
bool Schedule::RunIntegers(Sink& sink, bool prepay, IntegerSums& sums) const {
  const bool equal = method_ == Method::kEqualPrincipal;
  const bool level_last = policy_.last == LastRepayment::kLevel && !equal;
  PartRate rate = RateOf(rate_);
  PartRate bonus_rate = RateOf(bonus_rate_);
  double annual_rate = loan_.annual_rate;
  std::size_t next_step = 0;
  // Row 1 paid in advance bears no interest; a stated instalment's balloon
  // is where the rows stop. (Neither comes with rate changes.)
  const PartRate no_interest{0, internal::Divisor(1), rate.unit, rate.mode};
  const bool advance = due_ == Due::kStart;
  const int64_t leave = stated_ ? balloon_ : 0;
  // Whole yen need no division (the common case, once per amount of a row).
  const bool whole = minor_ == 100;
  const double per_unit = static_cast<double>(100 / minor_);
  const auto value = [whole, per_unit](int64_t v) {
    return whole ? static_cast<double>(v) : static_cast<double>(v) / per_unit;
  };
  Part monthly{principal_ - bonus_principal_, installment_};
  Part bonus{bonus_principal_, bonus_installment_};
  int32_t bonus_seen = 0;
  const std::size_t prepayment_count = prepayments_.size();
  std::size_t next_prepayment = prepay ? 0 : prepayment_count;
  int64_t repaid = 0;
  int64_t interest_sum = 0;
  int64_t principal_sum = 0;
  int64_t prepaid = 0;
  // Under reviews each part has its own unpaid interest, and the bonus part
  // its own reviews: on its first bonus row of each five years of rows.
  Reviewed reviewed;
  Reviewed bonus_reviewed;
  const int64_t review_period = int64_t{5} * loan_.per_year;
  int64_t bonus_reviewed_period = 0;
  int32_t k = 1;
  for (;; ++k) {
    const bool last = k == loan_.count;
    // Every member is set below; the bonus's and the rate's here (a
    // zeroed row of this size costs a string store a row).
    ScheduleRow row;
    row.number = k;
    row.bonus = false;
    row.bonus_installment = 0;
    row.bonus_interest = 0;
    row.bonus_principal = 0;
    row.rate = {};
    if (next_step < rate_steps_.size() && rate_steps_[next_step].row == k) {
      // From this row on the rate is the change's; each level part is
      // re-amortized for its balance over the rows it has left.
      const internal::RateStep& step = rate_steps_[next_step++];
      annual_rate = step.annual_rate;
      rate = RateOf(step.rate);
      bonus_rate = RateOf(step.bonus_rate);
      row.rate = step.text;
      // (A stated instalment stays: only its split changes.)
      const auto reamortize = [&](Part& part, const PartRate& r, int32_t per_year,
                                  int32_t rows_left) {
        if (!equal && part.balance > 0) {
          const int64_t interest = RowInterest(part.balance, r);
          part.amount = std::max(
              Reamortized(part.balance, annual_rate, per_year, rows_left).value_or(part.amount),
              interest + 1);
        }
      };
      // Under reviews the instalment stays until a review, but a change on
      // row 1 is the loan's own rate.
      if (!stated_ && (review_ == Review::kNone || k == 1)) {
        reamortize(monthly, rate, loan_.per_year, loan_.count - k + 1);
      }
      if (review_ == Review::kNone || k == 1) {
        reamortize(bonus, bonus_rate, 2, bonus_rows_ - bonus_seen);
      }
    } else if (k == 1 && !rate_steps_.empty()) {
      row.rate = rate_text_[0];
    }
    row.unpaid_interest = 0;
    PartRow m{};
    if (review_ != Review::kNone) {
      const ReviewedTurn turn{k > 1 && (k - 1) % review_period == 0, last, loan_.per_year,
                              loan_.count - k + 1};
      const RowAmounts a = ReviewedRow(turn, monthly, rate, annual_rate, reviewed);
      m = {a.installment, a.interest, a.principal};
    } else {
      m = RowOfPart(monthly, advance && k == 1 ? no_interest : rate, equal, last, level_last,
                    leave);
    }
    int64_t installment = m.installment;
    int64_t interest = m.interest;
    int64_t principal = m.principal;
    // The bonus part is repaid on its own rows only, its last bonus row
    // clearing it.
    if (bonus.balance > 0 && internal::IsBonusRow(*bonus_, k)) {
      ++bonus_seen;
      PartRow b{};
      if (review_ != Review::kNone) {
        const int64_t period = (k - 1) / review_period;
        const ReviewedTurn turn{period > bonus_reviewed_period, bonus_seen == bonus_rows_, 2,
                                bonus_rows_ - bonus_seen + 1};
        bonus_reviewed_period = period;
        const RowAmounts a = ReviewedRow(turn, bonus, bonus_rate, annual_rate, bonus_reviewed);
        b = {a.installment, a.interest, a.principal};
      } else {
        b = RowOfPart(bonus, bonus_rate, equal, bonus_seen == bonus_rows_, false);
      }
      row.bonus = true;
      row.bonus_installment = value(b.installment);
      row.bonus_interest = value(b.interest);
      row.bonus_principal = value(b.principal);
      installment += b.installment;
      interest += b.interest;
      principal += b.principal;
    }
    int64_t lump = 0;
    if (next_prepayment < prepayment_count && prepayments_[next_prepayment].row == k) {
      Parts parts{monthly, bonus, rate, bonus_rate, annual_rate, bonus_rows_ - bonus_seen};
      lump = PayPrepayments(k, next_prepayment, parts, sums);
      if (review_ != Review::kNone) {
        // A part the lump sums repaid owes its unpaid interest now.
        const int64_t settled =
            SettleUnpaid(monthly, reviewed) + SettleUnpaid(bonus, bonus_reviewed);
        installment += settled;
        interest += settled;
      }
    }
    if (review_ != Review::kNone) {
      row.unpaid_interest = value(reviewed.unpaid + bonus_reviewed.unpaid);
    }
    row.installment = value(installment);
    row.interest = value(interest);
    row.principal = value(principal);
    row.prepayment = value(lump);
    row.balance = value(monthly.balance + bonus.balance);
    repaid += installment;
    interest_sum += interest;
    principal_sum += principal;
    prepaid += lump;
    if (!sink.Row(row)) {
      return false;
    }
    if (last || (monthly.balance == 0 && bonus.balance == 0)) {
      break;
    }
  }
  // Rate changes and prepayments on rows the schedule did not reach.
  if (next_step < rate_steps_.size()) {
    sums.unreached_changes = static_cast<int32_t>(rate_steps_.size() - next_step);
    sums.first_unreached_change = rate_steps_[next_step].row;
  }
  if (next_prepayment < prepayments_.size()) {
    sums.first_unpaid_row =
        sums.unpaid == 0 ? prepayments_[next_prepayment].row : sums.first_unpaid_row;
    sums.unpaid += static_cast<int32_t>(prepayments_.size() - next_prepayment);
  }
  sums.repaid = repaid;
  sums.interest = interest_sum;
  sums.principal = principal_sum;
  sums.prepaid = prepaid;
  sums.rows = k;
  sums.balance = monthly.balance + bonus.balance;
  sums.unpaid_accrued = reviewed.accrued + bonus_reviewed.accrued;
  sums.unpaid_at_end = reviewed.at_end + bonus_reviewed.at_end;
  return true;
}

std::optional<ScheduleTotals> Schedule::Run(RowSink& sink) const {
  if (!policy_.integral()) {
    return RunDouble(sink);
  }
  IntegerSums sums;
  if (!RunIntegers(sink, true, sums)) {
    return std::nullopt;
  }
  ScheduleTotals totals{};
  totals.repaid = Value(sums.repaid);
  totals.interest = Value(sums.interest);
  totals.principal = Value(sums.principal);
  totals.prepaid = Value(sums.prepaid);
  totals.rows = sums.rows;
  totals.last_balance = Value(sums.balance);
  totals.repaid_with_prepayments = Value(sums.repaid + sums.prepaid);
  totals.repaid_less_principal = Value(sums.repaid + sums.prepaid - principal_);
  totals.unpaid_prepayments = sums.unpaid;
  totals.first_unpaid_row = sums.first_unpaid_row;
  totals.unreached_rate_changes = sums.unreached_changes;
  totals.first_unreached_rate_row = sums.first_unreached_change;
  totals.unpaid_interest_accrued = Value(sums.unpaid_accrued);
  totals.unpaid_interest_at_end = Value(sums.unpaid_at_end);
  if (!prepayments_.empty()) {
    NullSink null_sink;
    IntegerSums without;
    RunIntegers(null_sink, false, without);
    const int64_t saved = without.interest - sums.interest;
    totals.interest_saved = Value(saved);
    totals.prepayments_cost_interest = saved < 0;
  }
  return totals;
}

}  // namespace tovel::plan

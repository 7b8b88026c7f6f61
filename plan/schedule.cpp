#include "plan/schedule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "arith/exact_sum.h"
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

// A sink that takes every row: for the plan without prepayments.
class NullSink : public RowSink {
 public:
  bool Row(const ScheduleRow&) override { return true; }
};

// One part of an integer plan (the monthly part, or the bonus part): its
// balance and its instalment (level) or principal part (equal-principal).
struct Part {
  int64_t balance;
  int64_t amount;
};

// The row of one part: its interest, principal part and instalment, and
// whether it clears the part.
struct PartRow {
  int64_t installment;
  int64_t interest;
  int64_t principal;
};

// balance * numerator / (divisor / unit), rounded to a multiple of unit, for
// a divisor that is the rate's denominator times the unit: the interest of
// one row, without the checks Make() already did.
int64_t RowInterest(int64_t balance, uint64_t numerator, uint64_t divisor, int64_t unit,
                    RoundMode mode) {
  const internal::QuotientRemainder q =
      *internal::MulDiv(static_cast<uint64_t>(balance), numerator, divisor);
  return static_cast<int64_t>(internal::RoundQuotient(q.quotient, q.remainder, divisor, mode)) *
         unit;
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

}  // namespace internal

std::optional<Schedule> Schedule::Make(const Loan& loan, const PlanOptions& options,
                                       PlanProblem& problem) {
  Schedule s;
  s.loan_ = loan;
  s.options_ = options;
  const RoundingPolicy& policy = options.policy;
  const bool equal = options.method == Method::kEqualPrincipal;
  if (options.stated_installment &&
      !(std::isfinite(*options.stated_installment) && *options.stated_installment >= 0)) {
    problem = PlanProblem::kInstallmentNotValid;
    return std::nullopt;
  }
  const double calculated =
      options.stated_installment ? *options.stated_installment : loan.installment;

  if (!policy.integral()) {
    if (options.bonus || !options.prepayments.empty()) {
      problem = PlanProblem::kNeedsRoundedInterest;
      return std::nullopt;
    }
    double amount = equal ? loan.principal / static_cast<double>(loan.count) : calculated;
    if (!std::isfinite(amount)) {
      problem = PlanProblem::kNotFinite;
      return std::nullopt;
    }
    if (policy.installment.mode != RoundMode::kNone) {
      const std::optional<int64_t> rounded =
          RoundToUnit(amount, policy.minor_unit(), policy.installment);
      if (!rounded) {
        problem = amount < 0 ? PlanProblem::kPrincipalNotWhole : PlanProblem::kTooLarge;
        return std::nullopt;
      }
      amount = static_cast<double>(*rounded) / static_cast<double>(100 / policy.minor_unit());
    }
    s.double_installment_ = amount;
    // The calculator's own schedule runs to COUNT; a stated or rounded
    // instalment, or equal parts, end where the balance is repaid.
    s.ends_early_ = equal || options.stated_installment.has_value() ||
                    policy.installment.mode != RoundMode::kNone;
    return s;
  }

  // Integer plan.
  const int64_t minor = policy.minor_unit();
  s.minor_ = minor;
  const double per_unit = static_cast<double>(100 / minor);  // minor units per currency unit
  const double p = loan.principal * per_unit;
  if (!(p >= 0) || p != std::floor(p) || p > static_cast<double>(kMaxExact)) {
    problem = PlanProblem::kPrincipalNotWhole;
    return std::nullopt;
  }
  s.principal_ = static_cast<int64_t>(p);
  if (loan.annual_rate < 0) {
    problem = PlanProblem::kRateNegative;
    return std::nullopt;
  }
  if (!equal && !std::isfinite(calculated)) {
    problem = PlanProblem::kNotFinite;
    return std::nullopt;
  }
  // Both are now non-negative: A is P * B / S with P, B, S >= 0.
  if (!equal && calculated > static_cast<double>(kMaxExact) / per_unit) {
    problem = PlanProblem::kTooLarge;
    return std::nullopt;
  }
  const std::optional<Fraction> rate = ExactPeriodRate(loan.rate_text, loan.per_year);
  const std::optional<Fraction> bonus_rate =
      options.bonus ? ExactPeriodRate(loan.rate_text, 2) : Fraction{0, 1};
  if (!rate || !bonus_rate) {
    problem = PlanProblem::kRateTooPrecise;
    return std::nullopt;
  }
  s.rate_ = *rate;
  s.bonus_rate_ = *bonus_rate;
  const int64_t interest_unit = policy.interest.unit / minor;
  // The divisors of every row's interest.
  for (const Fraction& f : {s.rate_, s.bonus_rate_}) {
    if (f.denominator > UINT64_MAX / static_cast<uint64_t>(interest_unit)) {
      problem = PlanProblem::kRateTooPrecise;
      return std::nullopt;
    }
  }

  // The bonus part and its instalment.
  int64_t monthly_principal = s.principal_;
  if (options.bonus) {
    if (loan.per_year != 12) {
      problem = PlanProblem::kBonusNeedsMonthly;
      return std::nullopt;
    }
    if (!options.prepayments.empty()) {
      problem = PlanProblem::kBonusWithPrepayment;
      return std::nullopt;
    }
    for (int32_t row = 1; row <= loan.count; ++row) {
      if (internal::IsBonusRow(*options.bonus, row)) {
        ++s.bonus_rows_;
      }
    }
    const Rounding truncate{RoundMode::kFloor, policy.installment.unit};
    std::optional<int64_t> part;
    if (options.bonus->share_percent) {
      part = RoundToUnit(loan.principal * *options.bonus->share_percent / 100.0, minor, truncate);
    } else if (options.bonus->installment && s.bonus_rows_ > 0) {
      const double repays =
          ComputePrincipal(*options.bonus->installment, loan.annual_rate, 2, s.bonus_rows_).amount;
      part = RoundToUnit(repays, minor, truncate);
    } else {
      part = 0;
    }
    if (!part || *part > s.principal_) {
      problem = PlanProblem::kBonusTooLarge;
      return std::nullopt;
    }
    s.bonus_principal_ = s.bonus_rows_ > 0 ? *part : 0;
    monthly_principal -= s.bonus_principal_;
    if (s.bonus_principal_ > 0) {
      const double bonus_amount =
          equal ? static_cast<double>(s.bonus_principal_) / per_unit / s.bonus_rows_
          : options.bonus->installment
              ? *options.bonus->installment
              : ComputeInstallment(static_cast<double>(s.bonus_principal_) / per_unit,
                                   loan.annual_rate, 2, s.bonus_rows_)
                    .amount;
      const std::optional<int64_t> rounded = RoundToUnit(bonus_amount, minor, policy.installment);
      if (!rounded) {
        problem = std::isfinite(bonus_amount) ? PlanProblem::kTooLarge : PlanProblem::kNotFinite;
        return std::nullopt;
      }
      s.bonus_installment_ = *rounded;
      const std::optional<int64_t> first_bonus_interest =
          RoundedProduct(s.bonus_principal_, s.bonus_rate_, interest_unit, policy.interest.mode);
      if (!first_bonus_interest || (!equal && *first_bonus_interest > s.bonus_installment_)) {
        problem = PlanProblem::kInterestNotCovered;
        return std::nullopt;
      }
    }
  }

  // The monthly part's instalment (or principal part).
  double amount = calculated;
  if (equal) {
    amount = static_cast<double>(monthly_principal) / per_unit / static_cast<double>(loan.count);
  } else if (s.bonus_principal_ > 0 && !options.stated_installment) {
    amount = ComputeInstallment(static_cast<double>(monthly_principal) / per_unit, loan.annual_rate,
                                loan.per_year, loan.count)
                 .amount;
  }
  if (!std::isfinite(amount)) {
    problem = PlanProblem::kNotFinite;
    return std::nullopt;
  }
  if (amount > static_cast<double>(kMaxExact) / per_unit) {
    problem = PlanProblem::kTooLarge;
    return std::nullopt;
  }
  const std::optional<int64_t> rounded = RoundToUnit(amount, minor, policy.installment);
  if (!rounded) {
    problem = PlanProblem::kTooLarge;
    return std::nullopt;
  }
  s.installment_ = *rounded;
  const std::optional<int64_t> first =
      RoundedProduct(monthly_principal, s.rate_, interest_unit, policy.interest.mode);
  if (!first || (!equal && *first > s.installment_)) {
    problem = PlanProblem::kInterestNotCovered;
    return std::nullopt;
  }
  s.first_interest_ = *first;
  // Every instalment but the last is at most the instalment (or the
  // principal part and the first interest); the last at most the principal
  // plus one more interest. So every amount and sum is at most COUNT times
  // the largest instalment plus the principal, bonus part included.
  const int64_t largest = (equal ? s.installment_ + s.first_interest_ : s.installment_) +
                          s.bonus_installment_ + (equal ? s.bonus_principal_ : 0);
  if (largest > 0 && (kMaxExact - s.principal_) / largest < loan.count) {
    problem = PlanProblem::kTooLarge;
    return std::nullopt;
  }
  return s;
}

double Schedule::installment() const {
  if (!options_.policy.integral()) {
    return double_installment_;
  }
  return static_cast<double>(installment_) / static_cast<double>(100 / minor_);
}

double Schedule::first_interest() const {
  if (!options_.policy.integral()) {
    return Canonical(loan_.principal * PeriodRate(loan_.annual_rate, loan_.per_year));
  }
  return static_cast<double>(first_interest_) / static_cast<double>(100 / minor_);
}

namespace {

// The double plan: the calculator's arithmetic.
std::optional<ScheduleTotals> RunDouble(const Loan& loan, const PlanOptions& options, double amount,
                                        bool ends_early, RowSink& sink) {
  const double rate = PeriodRate(loan.annual_rate, loan.per_year);
  const bool equal = options.method == Method::kEqualPrincipal;
  const bool level_last = options.policy.last == LastRepayment::kLevel;
  ExactSum repaid;
  ExactSum interest;
  ExactSum principal;
  double balance = loan.principal;
  int32_t k = 1;
  for (;; ++k) {
    ScheduleRow row{};
    row.number = k;
    row.interest = Canonical(balance * rate);
    const double part = equal ? amount : Canonical(amount - row.interest);
    const bool last = k == loan.count;
    if (last && level_last && !equal) {
      row.installment = amount;
      row.principal = part;
      row.balance = Canonical(balance - part);
    } else if (last || (ends_early && part >= balance)) {
      row.principal = balance;
      row.installment = Canonical(balance + row.interest);
      row.balance = 0.0;
    } else {
      row.installment = equal ? Canonical(part + row.interest) : amount;
      row.principal = part;
      row.balance = Canonical(balance - part);
    }
    balance = row.balance;
    repaid.Add(row.installment);
    interest.Add(row.interest);
    principal.Add(row.principal);
    if (!sink.Row(row)) {
      return std::nullopt;
    }
    if (last || (ends_early && balance == 0.0)) {
      break;
    }
  }
  ScheduleTotals totals{};
  totals.repaid = repaid.Rounded();
  totals.interest = interest.Rounded();
  totals.principal = principal.Rounded();
  totals.rows = k;
  totals.last_balance = balance;
  return totals;
}

}  // namespace

std::optional<ScheduleTotals> Schedule::Run(RowSink& sink) const {
  if (!options_.policy.integral()) {
    return RunDouble(loan_, options_, double_installment_, ends_early_, sink);
  }
  const RoundingPolicy& policy = options_.policy;
  const bool equal = options_.method == Method::kEqualPrincipal;
  const bool level_last = policy.last == LastRepayment::kLevel && !equal;
  const int64_t interest_unit = policy.interest.unit / minor_;
  const double per_unit = static_cast<double>(100 / minor_);
  // Whole yen need no division (the common case, once per amount of a row).
  const bool whole = minor_ == 100;
  const auto value = [per_unit, whole](int64_t v) {
    return whole ? static_cast<double>(v) : static_cast<double>(v) / per_unit;
  };

  const uint64_t divisor = rate_.denominator * static_cast<uint64_t>(interest_unit);
  const uint64_t bonus_divisor = bonus_rate_.denominator * static_cast<uint64_t>(interest_unit);
  const RoundMode interest_mode = policy.interest.mode;
  // One row of a part; `last` is the part's last row number.
  const auto part_row = [&](Part& part, bool bonus_part, bool last, bool keep_level) {
    PartRow r{};
    // The balance only falls, so its interest stays within what Make() checked.
    r.interest = bonus_part ? RowInterest(part.balance, bonus_rate_.numerator, bonus_divisor,
                                          interest_unit, interest_mode)
                            : RowInterest(part.balance, rate_.numerator, divisor, interest_unit,
                                          interest_mode);
    r.principal = equal ? part.amount : part.amount - r.interest;
    r.installment = equal ? part.amount + r.interest : part.amount;
    if (last && keep_level) {
      // The level total: the instalment stays, whatever it leaves.
    } else if (last || r.principal >= part.balance) {
      r.principal = part.balance;
      r.installment = part.balance + r.interest;
    }
    part.balance -= r.principal;
    return r;
  };

  Part monthly{principal_ - bonus_principal_, installment_};
  Part bonus{bonus_principal_, bonus_installment_};
  int32_t bonus_seen = 0;
  std::size_t next_prepayment = 0;
  int64_t repaid = 0;
  int64_t interest_sum = 0;
  int64_t principal_sum = 0;
  int64_t prepaid = 0;
  int32_t k = 1;
  for (;; ++k) {
    const bool last = k == loan_.count;
    ScheduleRow row{};
    row.number = k;
    const PartRow m = part_row(monthly, false, last, level_last);
    int64_t installment = m.installment;
    int64_t interest = m.interest;
    int64_t principal = m.principal;
    const bool bonus_due =
        bonus.balance > 0 && options_.bonus && internal::IsBonusRow(*options_.bonus, k);
    // The row that clears the monthly part also clears the bonus part.
    if (bonus_due || (bonus.balance > 0 && monthly.balance <= 0)) {
      if (bonus_due) {
        ++bonus_seen;
      }
      const bool bonus_last = bonus_seen == bonus_rows_ || monthly.balance <= 0 || last;
      const PartRow b = part_row(bonus, true, bonus_last, false);
      row.bonus = true;
      row.bonus_installment = value(b.installment);
      row.bonus_interest = value(b.interest);
      row.bonus_principal = value(b.principal);
      installment += b.installment;
      interest += b.interest;
      principal += b.principal;
    }
    // Prepayments on this row, in the order given.
    int64_t lump = 0;
    for (; next_prepayment < options_.prepayments.size() &&
           options_.prepayments[next_prepayment].row <= k;
         ++next_prepayment) {
      const Prepayment& pre = options_.prepayments[next_prepayment];
      if (pre.row != k || monthly.balance <= 0 || last) {
        continue;
      }
      const int64_t amount =
          RoundToUnit(pre.amount, minor_, {RoundMode::kFloor, minor_}).value_or(0);
      const int64_t paid = std::min(amount, monthly.balance);
      monthly.balance -= paid;
      lump += paid;
      if (pre.effect == PrepayEffect::kLowerInstallment && monthly.balance > 0) {
        const int32_t left = loan_.count - k;
        const double next = equal ? value(monthly.balance) / left
                                  : ComputeInstallment(value(monthly.balance), loan_.annual_rate,
                                                       loan_.per_year, left)
                                        .amount;
        int64_t lowered = RoundToUnit(next, minor_, policy.installment).value_or(monthly.amount);
        if (!equal) {
          // Never below the interest the balance now bears: the balance
          // must keep falling, whatever the rounding did.
          const int64_t bears =
              RowInterest(monthly.balance, rate_.numerator, divisor, interest_unit, interest_mode);
          lowered = std::max(lowered, bears + 1);
        }
        monthly.amount = std::min(lowered, monthly.amount);
      }
    }
    const int64_t balance = monthly.balance + bonus.balance;
    row.installment = value(installment);
    row.interest = value(interest);
    row.principal = value(principal);
    row.prepayment = value(lump);
    row.balance = value(balance);
    repaid += installment;
    interest_sum += interest;
    principal_sum += principal;
    prepaid += lump;
    if (!sink.Row(row)) {
      return std::nullopt;
    }
    if (last || (monthly.balance <= 0 && bonus.balance <= 0)) {
      break;
    }
  }
  ScheduleTotals totals{};
  totals.repaid = value(repaid);
  totals.interest = value(interest_sum);
  totals.principal = value(principal_sum);
  totals.prepaid = value(prepaid);
  totals.rows = k;
  totals.last_balance = value(monthly.balance + bonus.balance);
  if (!options_.prepayments.empty()) {
    Schedule without = *this;
    without.options_.prepayments.clear();
    NullSink null_sink;
    const std::optional<ScheduleTotals> base = without.Run(null_sink);
    totals.interest_saved = base->interest - totals.interest;
  }
  return totals;
}

}  // namespace tovel::plan

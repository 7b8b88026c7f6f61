// The rate changes of a schedule: reading and checking them (Make), and the
// instalment a part is re-amortized to where one takes effect (Run).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "arith/field_value.h"
#include "arith/level_payment.h"
#include "plan/schedule.h"

namespace tovel::plan {
namespace {

constexpr int64_t kMaxExact = int64_t{1} << 53;

bool RefuseChange(PlanRefusal& refusal, PlanProblem problem, std::size_t index) {
  refusal = {problem, PlanInput::kRateChange, 0, index};
  return false;
}

// An upper bound on the calculator's level instalment for `principal` at
// `rate` per period over `rows` rows, from the closed form rather than the
// calculator's loop over the rows (which costs a microsecond a change): the
// margin of 2^-16 is far above what either's rounding can reach.
double LevelBound(double principal, double rate, int32_t rows) {
  const double level =
      rate == 0 ? principal / static_cast<double>(rows)
                : principal * rate / -std::expm1(-static_cast<double>(rows) * std::log1p(rate));
  return level * (1 + 0x1p-16);
}

}  // namespace

// The changes' rows and texts, in row order; the first refused one (in the
// order given) is named.
bool Schedule::ReadRateChanges(const Plan& plan, PlanRefusal& refusal) {
  const std::vector<RateChange>& changes = plan.rate_changes;
  for (std::size_t k = 0; k < changes.size(); ++k) {
    const RateChange& c = changes[k];
    if (c.row < 1 || !ScanDecimal(c.rate, ScanMode::kStrict) ||
        !std::isfinite(ParseDecimalField(c.rate))) {
      return RefuseChange(refusal, PlanProblem::kRateChangeNotValid, k);
    }
    if (c.row > loan_.count) {
      return RefuseChange(refusal, PlanProblem::kRateChangeAfterEnd, k);
    }
    // A second change on a row already named.
    for (std::size_t j = 0; j < k; ++j) {
      if (changes[j].row == c.row) {
        return RefuseChange(refusal, PlanProblem::kRateChangeTwice, k);
      }
    }
  }
  rate_steps_.clear();
  for (std::size_t k = 0; k < changes.size(); ++k) {
    const RateChange& c = changes[k];
    rate_steps_.push_back(
        {c.row, k, ParseDecimalField(c.rate), Fraction{0, 1}, Fraction{0, 1}, std::string(c.rate)});
  }
  std::sort(rate_steps_.begin(), rate_steps_.end(),
            [](const internal::RateStep& a, const internal::RateStep& b) { return a.row < b.row; });
  if (!rate_steps_.empty()) {
    rate_text_.assign(1, std::string(plan.loan.annual_rate));
  }
  return true;
}

// Each change's exact rates, and the largest instalment each part can have
// after it: a part's balance never exceeds its principal, and the
// calculator's instalment grows with the balance and falls with the rows
// left, so the part's principal over the rows it has left at the change
// bounds it (or the interest plus one unit, its least).
// Under an unrounded interest only a rounded instalment is checked.
bool Schedule::MakeRateSteps(PlanRefusal& refusal) {
  const bool equal = method_ == Method::kEqualPrincipal;
  const bool integral = policy_.integral();
  const int64_t interest_unit = integral ? policy_.interest.unit / minor_ : 1;
  const int64_t minor = policy_.minor_unit();
  const double per_unit = static_cast<double>(100 / minor);
  for (internal::RateStep& step : rate_steps_) {
    const std::size_t index = step.given;
    if (!integral) {
      if (stated_ &&
          loan_.principal * PeriodRate(step.annual_rate, loan_.per_year) > double_installment_) {
        return RefuseChange(refusal, PlanProblem::kRateChangeNotCovered, index);
      }
      if (equal || stated_ || policy_.installment.mode == RoundMode::kNone) {
        continue;
      }
      const double amount =
          LevelBound(loan_.principal, PeriodRate(step.annual_rate, loan_.per_year),
                     loan_.count - step.row + 1);
      if (!std::isfinite(amount) || !RoundToUnit(amount, minor, policy_.installment)) {
        return RefuseChange(refusal, PlanProblem::kNotFinite, index);
      }
      continue;
    }
    if (step.annual_rate < 0) {
      return RefuseChange(refusal, PlanProblem::kRateNegative, index);
    }
    const std::optional<Fraction> rate = ExactPeriodRate(step.text, loan_.per_year);
    const std::optional<Fraction> bonus_rate =
        bonus_ ? ExactPeriodRate(step.text, 2) : Fraction{0, 1};
    if (!rate || !bonus_rate ||
        rate->denominator > UINT64_MAX / static_cast<uint64_t>(interest_unit) ||
        bonus_rate->denominator > UINT64_MAX / static_cast<uint64_t>(interest_unit)) {
      return RefuseChange(refusal, PlanProblem::kRateTooPrecise, index);
    }
    step.rate = *rate;
    step.bonus_rate = *bonus_rate;
    // The largest instalment of a part of `principal` with `rows` rows
    // left at this change, or nothing when the integers cannot hold it.
    const auto largest = [&](int64_t principal, const Fraction& f, int32_t per_year, int32_t rows,
                             int64_t amount, bool kept) -> std::optional<int64_t> {
      if (principal == 0 || rows < 1) {
        return 0;
      }
      const std::optional<int64_t> interest =
          RoundedProduct(principal, f, interest_unit, policy_.interest.mode);
      if (!interest || *interest > kMaxExact) {
        return std::nullopt;
      }
      if (equal) {
        return amount + *interest;
      }
      if (kept && review_ != Review::kNone) {
        // Reviewed, a stated instalment may leave interest unpaid; every
        // row's interest is still at most this one.
        return std::max(amount, *interest + 1);
      }
      if (kept) {
        // A stated instalment stays, and must cover the interest.
        return *interest > amount ? std::nullopt : std::optional<int64_t>(amount);
      }
      const double level = LevelBound(static_cast<double>(principal) / per_unit,
                                      PeriodRate(step.annual_rate, per_year), rows);
      const std::optional<int64_t> rounded =
          std::isfinite(level)
              ? RoundToUnit(level, minor_, {RoundMode::kCeiling, policy_.installment.unit})
              : std::nullopt;
      if (!rounded || *rounded > kMaxExact) {
        return std::nullopt;
      }
      return std::max(*rounded, *interest + 1);
    };
    const int32_t bonus_rows_left =
        bonus_ ? bonus_rows_ - internal::BonusRows(*bonus_, step.row - 1) : 0;
    const std::optional<int64_t> monthly =
        largest(principal_ - bonus_principal_, step.rate, loan_.per_year,
                loan_.count - step.row + 1, installment_, stated_);
    const std::optional<int64_t> bonus =
        largest(bonus_principal_, step.bonus_rate, 2, bonus_rows_left, bonus_installment_, false);
    if (stated_ && !monthly) {
      return RefuseChange(refusal, PlanProblem::kRateChangeNotCovered, index);
    }
    if (!monthly || !bonus) {
      return RefuseChange(refusal, PlanProblem::kTooLarge, index);
    }
    step_largest_ = std::max(step_largest_, *monthly + *bonus);
  }
  return true;
}

// The calculator's instalment for a part's balance at a rate over the rows
// it has left, rounded by the policy; nothing when the integers cannot hold
// it.
std::optional<int64_t> Schedule::Reamortized(int64_t balance, double annual_rate, int32_t per_year,
                                             int32_t rows_left) const {
  const double amount = ComputeInstallment(Value(balance), annual_rate, per_year, rows_left).amount;
  return RoundToUnit(amount, minor_, policy_.installment);
}

// The same in a double plan: the calculator's instalment, rounded by the
// policy's instalment rounding if it has one, and rounded up where rounding
// it down would not reach the interest.
double Schedule::DoubleReamortized(double balance, double annual_rate, int32_t rows_left) const {
  const double amount = ComputeInstallment(balance, annual_rate, loan_.per_year, rows_left).amount;
  const Rounding& rounding = policy_.installment;
  if (rounding.mode == RoundMode::kNone || !std::isfinite(amount)) {
    return amount;
  }
  const int64_t minor = policy_.minor_unit();
  const double per_unit = static_cast<double>(100 / minor);
  std::optional<int64_t> units = RoundToUnit(amount, minor, rounding);
  if (units &&
      static_cast<double>(*units) / per_unit < balance * PeriodRate(annual_rate, loan_.per_year)) {
    units = RoundToUnit(amount, minor, {RoundMode::kCeiling, rounding.unit});
  }
  return units ? static_cast<double>(*units) / per_unit : amount;
}

}  // namespace tovel::plan

#include "plan/answers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "arith/field_value.h"
#include "arith/leading_digits.h"
#include "arith/level_payment.h"
#include "arith/wide_float.h"

namespace tovel::plan {
namespace {

class CountingSink : public RowSink {
 public:
  bool Row(const ScheduleRow& row) override {
    last = row.installment;
    return true;
  }
  double last = 0;
};

constexpr int32_t kMaxCount = std::numeric_limits<int32_t>::max();

// The largest count answered: a schedule of one row more must still end by
// itself within the count a schedule can have.
constexpr int64_t kMaxAnswer = kMaxCount - 1;

// The rows a loan repaying `repaid` a row at the real period rate i takes
// before a row's instalment would leave the balloon B or less owed: the k at
// which P (1 + i)^k - repaid ((1 + i)^k - 1) / i falls to
// (repaid + B) / (1 + i), plus the row that clears. Needs repaid > P i.
double RealRows(double principal, double repaid, double i, double balloon) {
  if (i == 0) {
    return (principal - balloon) / repaid + 1;
  }
  return std::log((repaid - balloon * i) / ((1 + i) * (repaid - principal * i))) / std::log1p(i) +
         1;
}

// At a zero rate every interest is 0 and every part the instalment: the
// count of `units` repaid by `step` a row, the last row paying the rest;
// amounts are units * multiplier / divisor, as the rows show them. A
// balloon is paid on top of the last row, `units` the balance above it.
CountAnswer QuotientCount(uint64_t units, uint64_t step, double multiplier, double divisor,
                          uint64_t balloon = 0) {
  const uint64_t rows = units == 0 ? 1 : (units + step - 1) / step;
  const uint64_t last = units - (rows - 1) * step;
  const auto value = [&](uint64_t v) { return static_cast<double>(v) * multiplier / divisor; };
  return {static_cast<int32_t>(std::min<uint64_t>(rows, static_cast<uint64_t>(kMaxCount))),
          value(last + balloon), value(units + balloon), 0.0};
}

// The zero-rate count of a double plan, where the differences P - k A are
// all exact: P and A are whole multiples of one power of two, and P in
// those units below 2^53.
std::optional<CountAnswer> ExactZeroRateCount(double principal, double installment) {
  if (!(principal >= 0) || !(installment > 0) || !std::isfinite(installment)) {
    return std::nullopt;
  }
  if (installment >= principal) {
    return CountAnswer{1, principal, principal, 0.0};
  }
  const wide::BinaryParts p = wide::SplitBinary(principal);
  const wide::BinaryParts a = wide::SplitBinary(installment);
  const int32_t low = std::min(p.exponent + std::countr_zero(p.significand),
                               a.exponent + std::countr_zero(a.significand));
  // Both in units of 2^low: shifted right only past their trailing zeros.
  const auto scaled = [low](const wide::BinaryParts& v) -> std::optional<uint64_t> {
    const int32_t shift = v.exponent - low;
    if (shift <= 0) {
      return v.significand >> -shift;
    }
    if (shift >= 11 || (v.significand << shift) >= (uint64_t{1} << 53)) {
      return std::nullopt;
    }
    return v.significand << shift;
  };
  const std::optional<uint64_t> units = scaled(p);
  const std::optional<uint64_t> step = scaled(a);
  if (!units || !step) {
    return std::nullopt;
  }
  return QuotientCount(*units, *step, std::ldexp(1.0, low), 1.0);
}

// Bounds on an integer plan's rows: from below, to refuse a count beyond
// 2147483646 without running it, and from above, a row by which the
// schedule has surely ended.
struct RowBounds {
  double below;
  int64_t above;
};

RowBounds IntegerRowBounds(const Schedule::Integers& n) {
  // Paid in advance, row 1 repays the instalment without interest, and the
  // rest is an ordinary loan of one row fewer.
  const int64_t principal = n.advance ? n.principal - n.installment : n.principal;
  const int64_t advance_rows = n.advance ? 1 : 0;
  if (principal <= n.balloon) {
    return {0.0, advance_rows + 1};
  }
  const double p = static_cast<double>(principal);
  const double b = static_cast<double>(n.balloon);
  const double a = static_cast<double>(n.installment);
  const double i = static_cast<double>(n.rate.numerator) / static_cast<double>(n.rate.denominator);
  const int64_t unit = n.interest.unit / n.minor;
  // How far a row's rounded interest may lie above and below balance * i.
  const double up = n.interest.mode == RoundMode::kFloor     ? 0.0
                    : n.interest.mode == RoundMode::kNearest ? static_cast<double>(unit) / 2
                                                             : static_cast<double>(unit);
  const double down = n.interest.mode == RoundMode::kCeiling ? 0.0 : static_cast<double>(unit);
  // Every row's interest is at most the first's, the balance only falling.
  const int64_t least_part = n.installment - n.first_interest;
  int64_t above = (principal - n.balloon + least_part - 1) / least_part + 1;
  if (a - up > p * i) {
    const double real = RealRows(p, a - up, i, b) * (1 + 1e-9) + 2;
    if (real < static_cast<double>(above)) {
      above = static_cast<int64_t>(real);
    }
  }
  // Where the doubles cannot tell the two amounts apart, no bound from below.
  const double below = (RealRows(p, a + down, i, b) - 1) * (1 - 1e-9) - 2;
  return {std::isfinite(below) ? below + static_cast<double>(advance_rows) : 0.0,
          above + advance_rows};
}

}  // namespace

std::optional<CountAnswer> CountRepayments(const Plan& plan, CountProblem& problem,
                                           PlanRefusal& refusal) {
  if (plan.installment.empty()) {
    refusal = {PlanProblem::kInstallmentNotValid, PlanInput::kInstallment, 0};
    problem = CountProblem::kPlan;
    return std::nullopt;
  }
  // When the instalments fall due and the balloon are the plan's own.
  Plan level = plan;
  level.method = Method::kLevel;
  level.bonus.reset();
  level.prepayments.clear();
  level.policy.last = LastRepayment::kClears;
  // First over one row, to learn the instalment as rounded and the first
  // interest (without the calculator's instalment for any long count).
  Loan loan = LoanOf({plan.loan.amount, plan.loan.annual_rate, plan.loan.per_year, "1"});
  std::optional<Schedule> schedule = Schedule::Make(loan, level, refusal);
  if (!schedule) {
    problem = refusal.problem == PlanProblem::kInterestNotCovered ? CountProblem::kNeverRepaid
                                                                  : CountProblem::kPlan;
    return std::nullopt;
  }
  const double a = schedule->installment();
  const double first = schedule->first_interest();
  if (!(a > first)) {
    problem = CountProblem::kNeverRepaid;
    return std::nullopt;
  }
  problem = CountProblem::kNone;
  const std::optional<Schedule::Integers> integers = schedule->integers();
  const double balloon = plan.balloon.empty() ? 0.0 : ParseDecimalField(plan.balloon);
  std::optional<CountAnswer> quotient;
  if (integers && integers->rate.numerator == 0) {
    // The balance above the balloon is repaid a row at a time; the last row
    // pays the balloon too.
    quotient = QuotientCount(static_cast<uint64_t>(integers->principal - integers->balloon),
                             static_cast<uint64_t>(integers->installment), 1.0,
                             static_cast<double>(100 / integers->minor),
                             static_cast<uint64_t>(integers->balloon));
  } else if (!integers && balloon == 0 && PeriodRate(loan.annual_rate, loan.per_year) == 0) {
    quotient = ExactZeroRateCount(loan.principal, a);
  }
  if (quotient) {
    if (quotient->count > kMaxAnswer) {
      problem = CountProblem::kTooMany;
      return std::nullopt;
    }
    return quotient;
  }

  // How many rows the loan takes: far more than the limit is refused before
  // any row is run. The schedule runs to a count with room beyond its
  // bound, so that it ends by itself; one that reaches that count is
  // refused too.
  int64_t run_to = 0;
  if (integers) {
    const RowBounds bounds = IntegerRowBounds(*integers);
    if (!(bounds.below <= static_cast<double>(kMaxAnswer))) {
      problem = CountProblem::kTooMany;
      return std::nullopt;
    }
    run_to = std::min<int64_t>(bounds.above + 1, kMaxCount);
  } else {
    const double i = PeriodRate(loan.annual_rate, loan.per_year);
    const double estimate = (i > 0 ? std::log((a - balloon * i) / (a - first)) / std::log1p(i)
                                   : (loan.principal - balloon) / a) +
                            (plan.due == Due::kStart ? 1 : 0);
    if (!(estimate < kMaxCount / 1.01 - 16)) {
      problem = CountProblem::kTooMany;
      return std::nullopt;
    }
    run_to = static_cast<int64_t>(estimate * 1.01) + 16;
  }
  loan.count = static_cast<int32_t>(run_to);
  schedule = Schedule::Make(loan, level, refusal);
  if (!schedule) {
    problem = CountProblem::kPlan;
    return std::nullopt;
  }
  CountingSink sink;
  const std::optional<ScheduleTotals> totals = schedule->Run(sink);
  if (totals->rows >= run_to || totals->rows > kMaxAnswer) {
    problem = CountProblem::kTooMany;
    return std::nullopt;
  }
  return CountAnswer{totals->rows, sink.last, totals->repaid, totals->interest};
}

namespace {

// Where a double lies among the non-negative doubles, in order.
uint64_t Order(double v) {
  return std::bit_cast<uint64_t>(v);
}
double FromOrder(uint64_t bits) {
  return std::bit_cast<double>(bits);
}

// text + 10^-decimals, for a fixed-point text of that many decimals.
std::string StepUp(std::string text) {
  int k = static_cast<int>(text.size()) - 1;
  for (; k >= 0; --k) {
    if (text[static_cast<std::size_t>(k)] == '.') {
      continue;
    }
    if (text[static_cast<std::size_t>(k)] != '9') {
      ++text[static_cast<std::size_t>(k)];
      return text;
    }
    text[static_cast<std::size_t>(k)] = '0';
  }
  return "1" + text;
}

// Trailing zeros of the decimals say nothing: 2.50 is 2.5.
std::string WithoutTrailingZeros(std::string text) {
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') {
      text.pop_back();
    }
    if (text.back() == '.') {
      text.pop_back();
    }
  }
  return text;
}

// A whole number of hundredths as the double nearest to it (hundredths
// beyond 2^53 are not all doubles, so not by way of one).
double HundredthsValue(int64_t hundredths) {
  const std::string text = std::to_string(hundredths / 100) + "." +
                           std::to_string(hundredths % 100 / 10) + std::to_string(hundredths % 10);
  return ParseDecimalField(text);
}

// The search for a rate over the calculator's instalment at a principal,
// PER-YEAR and COUNT, comparing instalments as printed.
class RateSearch {
 public:
  RateSearch(double principal, int32_t per_year, int32_t count, const RoundingPolicy& policy,
             double balloon, Due due)
      : principal_(principal),
        per_year_(per_year),
        count_(count),
        policy_(policy),
        balloon_(balloon),
        due_(due) {}

  double At(double rate) const {
    return LevelInstallment(principal_, rate, per_year_, count_, balloon_, due_);
  }

  // The printed instalment, in hundredths, as an integer for comparison:
  // the cents of FormatAmount, or the policy's rounding.
  std::optional<int64_t> Printed(double installment) const {
    if (!std::isfinite(installment) || installment < 0 || installment > kMaxRateInstallment) {
      return std::nullopt;
    }
    if (rounded()) {
      return RoundToUnit(installment, 1, policy_.installment);
    }
    const std::string text = FormatAmount(installment);
    int64_t hundredths = 0;
    for (char c : text) {
      if (IsFieldDigit(c)) {
        hundredths = hundredths * 10 + (c - '0');
      }
    }
    return hundredths;
  }

  // The stated instalment as printed: a rounded one from its decimal.
  std::optional<int64_t> Target(std::string_view text, double installment) const {
    if (!rounded()) {
      return Printed(installment);
    }
    if (!(installment <= kMaxRateInstallment)) {
      return std::nullopt;
    }
    const std::optional<ScannedDecimal> number = ScanDecimal(text, ScanMode::kLenient);
    return number ? RoundDecimalToUnit(*number, 1, policy_.installment) : 0;
  }

  // printed(rate) >= key, a test that only changes once along the rates;
  // no printed amount is beyond every one.
  bool Reaches(double rate, int64_t key) const {
    const std::optional<int64_t> printed = Printed(At(rate));
    return !printed || *printed >= key;
  }

  // A rate whose instalment reaches the target: the instalment is more than
  // the interest, so RATE = instalment / principal * PER-YEAR * 100 is
  // enough, doubled until it is; nothing when no finite rate reaches it.
  std::optional<double> UpperRate(double installment, int64_t target) const {
    double high = principal_ > 0 ? installment / principal_ * per_year_ * 100.0 + 1.0 : 1.0;
    while (!Reaches(high, target)) {
      high *= 2;
      if (!std::isfinite(high)) {
        return std::nullopt;
      }
    }
    return high;
  }

  // The smallest rate up to `high` reaching key, by bisection over the
  // doubles' order.
  double FirstReaching(int64_t key, double high) const {
    if (Reaches(0.0, key)) {
      return 0.0;
    }
    uint64_t lo = Order(0.0);  // does not reach
    uint64_t hi = Order(high);
    while (hi - lo > 1) {
      const uint64_t mid = lo + (hi - lo) / 2;
      if (Reaches(FromOrder(mid), key)) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    return FromOrder(hi);
  }

  // The bisection of FirstReaching(key, high), taken only as far as a
  // question about its result needs: whether a rate lies below it. Its
  // steps are kept between questions, so that all of them together cost at
  // most the whole bisection, and a rate the first steps already place
  // (such as the lowest rate itself) costs none, where every step at a very
  // long COUNT may take seconds.
  class Bound {
   public:
    Bound(const RateSearch& search, int64_t key, double high)
        : search_(search), key_(key), at_zero_(search.Reaches(0.0, key)), hi_(Order(high)) {}

    bool Below(double rate) {
      if (at_zero_) {
        return false;  // the result is 0
      }
      const uint64_t order = Order(rate);
      // The result lies in (lo, hi].
      while (true) {
        if (order <= lo_) {
          return true;
        }
        if (order >= hi_ || hi_ - lo_ <= 1) {
          return order < hi_;
        }
        const uint64_t mid = lo_ + (hi_ - lo_) / 2;
        if (search_.Reaches(FromOrder(mid), key_)) {
          hi_ = mid;
        } else {
          lo_ = mid;
        }
      }
    }

   private:
    const RateSearch& search_;
    int64_t key_;
    bool at_zero_;
    uint64_t lo_ = Order(0.0);
    uint64_t hi_;
  };

  // The shortest rate text from low_rate printing `found` and below `next`
  // (the first rate printing more), checked by reading it back as a field
  // would; only a text that prints `found` asks where `next` is. Every
  // double's exact expansion ends within kMostDecimals decimals, and reads
  // back as itself, so low_rate's own digits end the search at the latest.
  RateAnswer Shortest(double low_rate, Bound& next, int64_t found, int64_t target) const {
    constexpr int kMostDecimals = 1074;  // 2^-1074's
    for (int decimals = 0; decimals <= kMostDecimals; ++decimals) {
      std::string text = tovel::internal::FixedDecimalText(low_rate, decimals);
      if (ParseDecimalField(text) < low_rate) {
        text = StepUp(text);
      }
      const double rate = ParseDecimalField(text);
      const double value = At(rate);
      if (Printed(value) == found && next.Below(rate)) {
        return {WithoutTrailingZeros(text), rate, Shown(value, found), found == target};
      }
    }
    return {WithoutTrailingZeros(tovel::internal::FixedDecimalText(low_rate, kMostDecimals)),
            low_rate, Shown(At(low_rate), found), found == target};
  }

 private:
  bool rounded() const { return policy_.installment.mode != RoundMode::kNone; }

  // The instalment as the policy shows it: the calculator's double, or the
  // rounded amount.
  double Shown(double installment, int64_t hundredths) const {
    return rounded() ? HundredthsValue(hundredths) : installment;
  }

  double principal_;
  int32_t per_year_;
  int32_t count_;
  RoundingPolicy policy_;
  double balloon_;
  Due due_;
};

}  // namespace

std::optional<RateAnswer> FindRate(const Plan& plan, RateProblem& problem) {
  problem = RateProblem::kNone;
  const double principal = ParseDecimalField(plan.loan.amount);
  const double installment = ParseDecimalField(plan.installment);
  const int32_t per_year = ParseIntegerField(plan.loan.per_year);
  const int32_t count = ParseIntegerField(plan.loan.count);
  if (!std::isfinite(installment) || !std::isfinite(principal) || count <= 0 || per_year <= 0) {
    problem = RateProblem::kNotFinite;
    return std::nullopt;
  }
  if (installment < 0 || principal < 0) {
    problem = RateProblem::kNegative;
    return std::nullopt;
  }
  // A balloon below the principal: the instalment then rises with the rate
  // from (P - B) / COUNT at rate 0, as without one.
  const double balloon = plan.balloon.empty() ? 0.0 : ParseDecimalField(plan.balloon);
  if (!plan.balloon.empty() && (!ScanDecimal(plan.balloon, ScanMode::kStrict) || !(balloon >= 0) ||
                                !(balloon == 0 || balloon < principal))) {
    problem = RateProblem::kBalloonNotValid;
    return std::nullopt;
  }
  const RateSearch search(principal, per_year, count, plan.policy, balloon, plan.due);
  const std::optional<int64_t> target = search.Target(plan.installment, installment);
  if (!target) {
    problem = RateProblem::kTooLarge;
    return std::nullopt;
  }
  // The zero-rate instalment is the least of all; beyond the printed range
  // it is still above the instalment.
  const double zero = search.At(0.0);
  const std::optional<int64_t> at_zero = search.Printed(zero);
  if (!at_zero) {
    problem = zero > installment ? RateProblem::kBelowZeroRate : RateProblem::kNotFinite;
    return std::nullopt;
  }
  if (*at_zero > *target) {
    problem = RateProblem::kBelowZeroRate;
    return std::nullopt;
  }
  const std::optional<double> high = search.UpperRate(installment, *target);
  if (!high) {
    problem = RateProblem::kTooHigh;
    return std::nullopt;
  }
  const double low_rate = search.FirstReaching(*target, *high);
  const double low = search.At(low_rate);
  const std::optional<int64_t> found = search.Printed(low);
  if (!found) {
    // The first rate reaching the target prints nothing: no rate gives the
    // target itself, and the next instalment a rate gives is beyond the
    // limit, or no longer a finite amount (a zero principal stays at 0).
    problem = std::isfinite(low) ? RateProblem::kNearestTooLarge : RateProblem::kTooHigh;
    return std::nullopt;
  }
  // The rates printing `found` lie in [low_rate, next).
  RateSearch::Bound next(search, *found + 1, *high);
  return search.Shortest(low_rate, next, *found, *target);
}

}  // namespace tovel::plan

#include "plan/answers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "arith/field_value.h"
#include "arith/level_payment.h"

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

// The printed instalment at a rate, in hundredths, as an integer for
// comparison: the cents of FormatAmount, or the policy's rounding.
std::optional<int64_t> Printed(double installment, const RoundingPolicy& policy) {
  if (!std::isfinite(installment) || installment < 0 || installment > kMaxRateInstallment) {
    return std::nullopt;
  }
  if (policy.installment.mode != RoundMode::kNone) {
    return RoundToUnit(installment, 1, policy.installment);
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

// The instalment as the policy shows it: the calculator's double, or the
// rounded amount.
double Shown(double installment, int64_t hundredths, const RoundingPolicy& policy) {
  return policy.installment.mode == RoundMode::kNone ? installment
                                                     : static_cast<double>(hundredths) / 100.0;
}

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

}  // namespace

std::optional<CountAnswer> CountRepayments(const Loan& loan, double installment,
                                           const RoundingPolicy& policy, CountProblem& problem,
                                           PlanProblem& plan_problem) {
  PlanOptions options;
  options.policy = policy;
  options.policy.last = LastRepayment::kClears;
  options.stated_installment = installment;
  // First over one row, to learn the instalment as rounded and the
  // first interest.
  Loan open = loan;
  open.count = 1;
  std::optional<Schedule> schedule = Schedule::Make(open, options, plan_problem);
  if (!schedule) {
    problem = plan_problem == PlanProblem::kInterestNotCovered ? CountProblem::kNeverRepaid
                                                               : CountProblem::kPlan;
    return std::nullopt;
  }
  const double a = schedule->installment();
  const double first = schedule->first_interest();
  if (!(a > first)) {
    problem = CountProblem::kNeverRepaid;
    return std::nullopt;
  }
  // How many rows the real-valued loan takes: far more than the limit is
  // refused before any row is run. The schedule runs to a count with room
  // beyond the estimate, so that it ends by itself; one that reaches that
  // count is refused too.
  const double i = PeriodRate(loan.annual_rate, loan.per_year);
  const double estimate = i > 0 ? std::log(a / (a - first)) / std::log1p(i) : loan.principal / a;
  if (!(estimate < kMaxCount / 1.01 - 16)) {
    problem = CountProblem::kTooMany;
    return std::nullopt;
  }
  open.count = static_cast<int32_t>(estimate * 1.01) + 16;
  schedule = Schedule::Make(open, options, plan_problem);
  if (!schedule) {
    problem = CountProblem::kPlan;
    return std::nullopt;
  }
  CountingSink sink;
  const std::optional<ScheduleTotals> totals = schedule->Run(sink);
  if (totals->rows >= open.count) {
    problem = CountProblem::kTooMany;
    return std::nullopt;
  }
  problem = CountProblem::kNone;
  return CountAnswer{totals->rows, sink.last, totals->repaid, totals->interest};
}

std::optional<RateAnswer> FindRate(double principal, double installment, int32_t per_year,
                                   int32_t count, const RoundingPolicy& policy,
                                   RateProblem& problem) {
  problem = RateProblem::kNone;
  const auto at = [&](double rate) {
    return ComputeInstallment(principal, rate, per_year, count).amount;
  };
  if (!std::isfinite(installment) || !std::isfinite(principal) || installment < 0 ||
      principal < 0 || count <= 0 || per_year <= 0) {
    problem = RateProblem::kNotFinite;
    return std::nullopt;
  }
  const std::optional<int64_t> target = Printed(installment, policy);
  if (!target) {
    problem = RateProblem::kTooLarge;
    return std::nullopt;
  }
  // key(rate) >= target, as a test that only changes once along the rates.
  const auto reaches = [&](double rate, int64_t key) {
    const std::optional<int64_t> printed = Printed(at(rate), policy);
    return !printed || *printed >= key;  // no printed amount: beyond every one
  };
  const std::optional<int64_t> at_zero = Printed(at(0.0), policy);
  if (!at_zero) {
    problem = RateProblem::kNotFinite;
    return std::nullopt;
  }
  if (*at_zero > *target) {
    problem = RateProblem::kBelowZeroRate;
    return std::nullopt;
  }
  // An upper rate whose instalment reaches the target: the instalment is
  // more than the interest, so RATE = instalment / principal * PER-YEAR *
  // 100 is enough, doubled until it is.
  double high = principal > 0 ? installment / principal * per_year * 100.0 + 1.0 : 1.0;
  while (!reaches(high, *target)) {
    high *= 2;
    if (!std::isfinite(high)) {
      problem = RateProblem::kTooHigh;
      return std::nullopt;
    }
  }
  // The smallest rate reaching key, by bisection over the doubles' order.
  const auto first_reaching = [&](int64_t key) {
    uint64_t lo = Order(0.0);  // does not reach, or is the answer itself
    uint64_t hi = Order(high);
    if (reaches(0.0, key)) {
      return 0.0;
    }
    while (hi - lo > 1) {
      const uint64_t mid = lo + (hi - lo) / 2;
      if (reaches(FromOrder(mid), key)) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    return FromOrder(hi);
  };
  const double low_rate = first_reaching(*target);
  const std::optional<int64_t> found = Printed(at(low_rate), policy);
  if (!found) {
    problem = RateProblem::kTooHigh;
    return std::nullopt;
  }
  // The rates printing `found` lie in [low_rate, next): the shortest text
  // among them, checked by reading it back as a field would.
  const double next = first_reaching(*found + 1);
  for (int decimals = 0; decimals <= 40; ++decimals) {
    char buffer[400];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, low_rate, std::chars_format::fixed, decimals)
            .ptr;
    std::string text(buffer, end);
    if (ParseDecimalField(text) < low_rate) {
      text = StepUp(text);
    }
    const double rate = ParseDecimalField(text);
    if (rate >= next) {
      continue;
    }
    const double value = at(rate);
    if (Printed(value, policy) == found) {
      // Trailing zeros of the decimals say nothing: 2.50 is 2.5.
      if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
          text.pop_back();
        }
        if (text.back() == '.') {
          text.pop_back();
        }
      }
      return RateAnswer{text, rate, Shown(value, *found, policy), *found == *target};
    }
  }
  // The decimal digits of low_rate itself always read back as low_rate.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, low_rate).ptr;
  const std::string text(buffer, end);
  return RateAnswer{text, low_rate, Shown(at(low_rate), *found, policy), *found == *target};
}

}  // namespace tovel::plan

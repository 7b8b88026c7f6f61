// Two answers the calculator's dialog does not give: how many repayments an
// instalment takes, and what rate an instalment implies.
//
// The count. For a principal, a rate and an instalment, the number of rows
// of the schedule that starts from that instalment (plan/schedule.h, level
// repayment, the policy's rounding, the last repayment clearing the
// balance) with no limit on the count: the first row whose principal part
// reaches the balance is the last, and its instalment (the balance with its
// interest) is the last repayment. An instalment that does not exceed the
// first period's interest never repays the principal: no count. Counts up to
// 2147483646 are answered. An integer plan's rows run up to a bound they
// cannot pass (each row repays at least the instalment less the first
// interest, and at least what the real-valued loan repays less the most the
// interest's rounding can add), so every count that exists is found; one
// that a bound from below puts beyond 2147483646 is refused without
// running its rows. At a zero rate the count is PRINCIPAL / INSTALMENT
// rounded up, worked out without the rows wherever their arithmetic is
// exact (integers, or doubles whose differences are all exact).
//
// The rate. For a principal, an instalment, PER-YEAR and COUNT, the shortest
// decimal rate text (fewest decimals, then smallest) at which the
// calculator's instalment, as printed (FormatAmount, or rounded by the
// policy's instalment rounding), is the given instalment as printed. Where
// no rate of 0 or more gives exactly that instalment (its cents are skipped
// over between two neighbouring rates), the answer is the shortest rate
// giving the smallest printed instalment above it, marked not exact.
// An instalment below PRINCIPAL / COUNT (the zero-rate instalment) has no
// rate of 0 or more. The instalment sought is the one stated, as the policy
// rounds its decimal (or, unrounded, as the calculator prints it); the one
// answered is the double nearest to the amount the policy prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plan/rounding.h"
#include "plan/schedule.h"

namespace tovel::plan {

struct CountAnswer {
  int32_t count;
  double last_installment;
  double repaid;    // the total of all instalments
  double interest;  // the total interest
};

enum class CountProblem {
  kNone,
  kNeverRepaid,  // the instalment does not exceed the first interest
  kTooMany,      // more than 2147483646 repayments
  kPlan,         // the schedule itself cannot be made: see plan_problem
};

// The count of plan.installment for plan.loan's principal, rate and
// PER-YEAR under plan.policy (its last repayment taken as clearing), due as
// plan.due says; with plan.balloon (below the principal) the count is that
// of the rows until one would leave the balloon or less owed, and the last
// repayment pays the rest with it. The loan's COUNT, the method, bonus and
// prepayments are not used. A plan that
// cannot be made is refused with kPlan and the refusal.
std::optional<CountAnswer> CountRepayments(const Plan& plan, CountProblem& problem,
                                           PlanRefusal& refusal);

struct RateAnswer {
  std::string rate_text;  // e.g. "3", "2.375"
  double rate;            // the rate text read as a field reads it
  double installment;     // the instalment at that rate, as the policy rounds it
  bool exact;             // whether it prints as the given instalment
};

enum class RateProblem {
  kNone,
  kNotFinite,        // principal or instalment not a finite amount, or no count
  kNegative,         // a negative principal or instalment
  kBelowZeroRate,    // below the zero-rate instalment (however large that is)
  kTooHigh,          // above the instalment of any finite rate
  kTooLarge,         // an instalment above kMaxRateInstallment
  kNearestTooLarge,  // not given exactly, and the nearest instalment above it
                     // that a rate gives is above kMaxRateInstallment
  kBalloonNotValid,  // a balloon that is not an amount of 0 or more below the principal
};

// The largest instalment a rate is looked for: its hundredths are exact.
constexpr double kMaxRateInstallment = 1e15;

// The rate of plan.installment for plan.loan's principal, PER-YEAR and
// COUNT under plan.policy's instalment rounding, the instalment due as
// plan.due says and leaving plan.balloon owed (LevelInstallment; a balloon
// must be below the principal); the loan's rate, the method, bonus and
// prepayments are not used. The texts are read as the
// calculator's fields read them (the instalment's decimal exactly where
// the policy rounds it).
std::optional<RateAnswer> FindRate(const Plan& plan, RateProblem& problem);

}  // namespace tovel::plan

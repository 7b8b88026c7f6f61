// A plan's schedule kept whole, for the tests that look at its rows.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "plan/schedule.h"

namespace tovel::plan {

class Collect : public RowSink {
 public:
  bool Row(const ScheduleRow& row) override {
    rows.push_back(row);
    return true;
  }
  std::vector<ScheduleRow> rows;
};

struct PlanRun {
  std::optional<Schedule> schedule;  // kept, as the rows' rate texts point into it
  std::vector<ScheduleRow> rows;
  ScheduleTotals totals{};
  double installment = 0;  // the first instalment
  Loan loan{};             // as the schedule read it
};

// A monthly plan of texts typed as the command line takes them (literals,
// which outlive it), under a preset.
inline Plan MonthlyPlan(const char* principal, const char* rate, const char* count,
                        const char* preset) {
  Plan plan;
  plan.loan = {principal, rate, "12", count};
  plan.policy = *FindPreset(preset);
  return plan;
}

// The schedule of a plan, or a failure of the test when it is refused.
inline std::optional<PlanRun> RunPlan(const Plan& plan) {
  PlanRefusal refusal{};
  PlanRun run;
  run.schedule = Schedule::Make(plan, refusal);
  if (!run.schedule) {
    ADD_FAILURE() << "no plan: " << ProblemName(refusal.problem);
    return std::nullopt;
  }
  const std::optional<Schedule>& schedule = run.schedule;
  Collect sink;
  run.totals = *schedule->Run(sink);
  run.rows = std::move(sink.rows);
  run.installment = schedule->installment();
  run.loan = schedule->loan();
  return run;
}

}  // namespace tovel::plan

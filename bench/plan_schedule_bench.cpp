// The schedule engine: a 420-row plan under each kind of rounding (and with
// rate changes every 5 years), computed with its rows handed to a sink that
// keeps nothing, and the rows of a long plan written as CSV into a buffer
// that goes nowhere (the work of `tovel-calc schedule --format csv` without
// the system's write); the count and rate answers of a 420-row loan, plain,
// paid in advance, with a balloon and with both.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "cli/output.h"
#include "cli/writers.h"
#include "plan/answers.h"
#include "plan/rounding.h"
#include "plan/schedule.h"

namespace {

class Discard : public tovel::plan::RowSink {
 public:
  bool Row(const tovel::plan::ScheduleRow& row) override {
    benchmark::DoNotOptimize(row.balance);
    return true;
  }
};

// Each iteration makes the plan's schedule and runs it; the calculator's
// instalment is worked out once, as the front ends do.
void MakeAndRun(benchmark::State& state, const tovel::plan::Plan& plan) {
  const tovel::plan::Loan loan = tovel::plan::LoanOf(plan.loan);
  Discard sink;
  for (auto _ : state) {
    tovel::plan::PlanRefusal refusal{};
    const auto schedule = tovel::plan::Schedule::Make(loan, plan, refusal);
    benchmark::DoNotOptimize(schedule->Run(sink));
  }
  state.SetItemsProcessed(state.iterations() * std::stoll(std::string(plan.loan.count)));
}

// Arguments: the preset (0 exact, 1 yen-floor, 2 cent), the method (0 level,
// 1 equal-principal, 2 level with a 40 % bonus share, 3 level paid in
// advance with a balloon of a quarter of the principal).
void BM_Schedule420(benchmark::State& state) {
  static const char* const kPresets[] = {"exact", "yen-floor", "cent"};
  tovel::plan::Plan plan;
  plan.loan = {"30000000", "1.5", "12", "420"};
  plan.policy = *tovel::plan::FindPreset(kPresets[state.range(0)]);
  if (state.range(1) == 1) {
    plan.method = tovel::plan::Method::kEqualPrincipal;
  } else if (state.range(1) == 2) {
    plan.bonus = tovel::plan::Bonus{tovel::plan::BonusBasis::kShare, "40"};
  } else if (state.range(1) == 3) {
    plan.due = tovel::plan::Due::kStart;
    plan.balloon = "7500000";
  }
  MakeAndRun(state, plan);
}
BENCHMARK(BM_Schedule420)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Args({1, 2})
    ->Args({0, 3})
    ->Args({1, 3})
    ->Unit(benchmark::kMicrosecond);

// The same 420-row loan with the rate changing every 5 years (rows 61, 121,
// ..., 361) and dated rows from 2026-04, under yen-floor (0) or exact (1);
// the second argument adds a 40 % bonus share with bonus months 6 and 12
// (1), three prepayments, two lowering the instalment (2), or five-yearly
// instalment reviews with unpaid interest settled at the end (3), or those
// reviews with the bonus part and the prepayments together (4). Compare with
// BM_Schedule420 of the same preset in the same run.
void BM_Schedule420RateChanges(benchmark::State& state) {
  tovel::plan::Plan plan;
  plan.loan = {"30000000", "1.5", "12", "420"};
  plan.policy = *tovel::plan::FindPreset(state.range(0) == 0 ? "yen-floor" : "exact");
  plan.start = tovel::plan::YearMonth{2026, 4};
  plan.rate_changes = {{61, "2.1"},   {121, "2.875"}, {181, "3.5"},
                       {241, "2.25"}, {301, "1.75"},  {361, "4"}};
  const int64_t kind = state.range(1);
  if (kind == 1 || kind == 4) {
    tovel::plan::Bonus bonus{tovel::plan::BonusBasis::kShare, "40"};
    bonus.months[0] = 6;
    bonus.months[1] = 12;
    plan.bonus = bonus;
  }
  if (kind == 2 || kind == 4) {
    plan.prepayments = {{60, "1000000", tovel::plan::PrepayEffect::kLowerInstallment},
                        {120, "2000000", tovel::plan::PrepayEffect::kShortenTerm},
                        {240, "1500000", tovel::plan::PrepayEffect::kLowerInstallment}};
  }
  if (kind >= 3) {
    // Rising far enough that the 25 % cap holds and interest goes unpaid.
    plan.rate_changes[1].rate = "6";
    plan.review = tovel::plan::Review::kFiveYearsCapped;
  }
  MakeAndRun(state, plan);
}
BENCHMARK(BM_Schedule420RateChanges)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({0, 3})
    ->Args({0, 4})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);
// The terms of argument 0 (0 none, 1 paid in advance, 2 a balloon of
// 5,000,000, 3 both) and the preset of argument 1 (0 exact, 1 yen-floor),
// on 20,000,000 at 3 % over 420 months and the instalment it gives.
tovel::plan::Plan TermsPlan(const benchmark::State& state, const char* installment) {
  tovel::plan::Plan plan;
  plan.loan = {"20000000", "3", "12", "420"};
  plan.policy = *tovel::plan::FindPreset(state.range(1) == 0 ? "exact" : "yen-floor");
  plan.installment = installment;
  if ((state.range(0) & 1) != 0) {
    plan.due = tovel::plan::Due::kStart;
  }
  if ((state.range(0) & 2) != 0) {
    plan.balloon = "5000000";
  }
  return plan;
}

// The instalments of those terms, yen-floor.
const char* const kTermsInstallments[] = {"76970", "76778", "70227", "70035"};

void BM_Count(benchmark::State& state) {
  const tovel::plan::Plan plan = TermsPlan(state, kTermsInstallments[state.range(0)]);
  for (auto _ : state) {
    tovel::plan::CountProblem problem{};
    tovel::plan::PlanRefusal refusal{};
    benchmark::DoNotOptimize(tovel::plan::CountRepayments(plan, problem, refusal));
  }
}
BENCHMARK(BM_Count)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_Rate(benchmark::State& state) {
  tovel::plan::Plan plan = TermsPlan(state, kTermsInstallments[state.range(0)]);
  plan.loan.annual_rate = "0";
  for (auto _ : state) {
    tovel::plan::RateProblem problem{};
    benchmark::DoNotOptimize(tovel::plan::FindRate(plan, problem));
  }
}
BENCHMARK(BM_Rate)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

tovel::cli::WriteResult Nowhere(tovel::cli::Stream, const char*, std::size_t, int&) {
  return tovel::cli::WriteResult::kOk;
}

// 10^5 rows as CSV, exact (0) or yen-floor (1).
void BM_CsvRows(benchmark::State& state) {
  const char* const preset = state.range(0) == 0 ? "exact" : "yen-floor";
  tovel::plan::Plan plan;
  plan.loan = {"100000000000000", "0.001", "12", "100000"};
  plan.policy = *tovel::plan::FindPreset(preset);
  const tovel::plan::Loan loan = tovel::plan::LoanOf(plan.loan);
  tovel::cli::Output out(tovel::cli::Stream::kOut, Nowhere);
  for (auto _ : state) {
    tovel::plan::PlanRefusal refusal{};
    const auto schedule = tovel::plan::Schedule::Make(loan, plan, refusal);
    const auto writer = tovel::cli::MakeScheduleWriter(tovel::cli::Format::kCsv, preset, {},
                                                       tovel::Language::kEnglish, {}, out);
    writer->Begin();
    benchmark::DoNotOptimize(schedule->Run(*writer));
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CsvRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The discount loop against its floor: a plain double loop of the same passes,
// whose speed is one multiply latency per pass.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "arith/level_payment.h"

namespace {

struct Scenario {
  double rate;
  int32_t per_year;
  int32_t count;
};

// Arguments index into this table.
constexpr Scenario kScenarios[] = {
    {12, 12, 50'000},         // stays in the double range
    {1e-6, 12, 100'000'000},  // tiny rate, long loop, in the double range
    {12, 12, 1'000'000},      // S and B far above the double range
    {-12, 12, 1'000'000},     // B far below the double range
};

void SetLabel(benchmark::State& state, const Scenario& s) {
  state.SetLabel(std::to_string(s.rate) + " % / " + std::to_string(s.per_year) +
                 ", n = " + std::to_string(s.count));
  state.counters["ns/pass"] = benchmark::Counter(
      static_cast<double>(s.count),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor: the same dependent chain in plain doubles (which overflow or
// underflow where the wide format would not).
void BM_PlainDoubleLoop(benchmark::State& state) {
  const Scenario& s = kScenarios[state.range(0)];
  for (auto _ : state) {
    double rate = s.rate;
    double per_year = s.per_year;
    benchmark::DoNotOptimize(rate);
    benchmark::DoNotOptimize(per_year);
    const double b = rate / (per_year * 100.0) + 1.0;
    double sum = 0;
    double factor = 1;
    for (int32_t i = 0; i < s.count; ++i) {
      sum += factor;
      factor *= b;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(factor);
  }
  SetLabel(state, s);
}

void BM_ComputePrincipal(benchmark::State& state) {
  const Scenario& s = kScenarios[state.range(0)];
  for (auto _ : state) {
    double installment = 1;
    benchmark::DoNotOptimize(installment);
    benchmark::DoNotOptimize(tovel::ComputePrincipal(installment, s.rate, s.per_year, s.count));
  }
  SetLabel(state, s);
}

void BM_ComputeInstallment(benchmark::State& state) {
  const Scenario& s = kScenarios[state.range(0)];
  for (auto _ : state) {
    double principal = 100;
    benchmark::DoNotOptimize(principal);
    benchmark::DoNotOptimize(tovel::ComputeInstallment(principal, s.rate, s.per_year, s.count));
  }
  SetLabel(state, s);
}

BENCHMARK(BM_PlainDoubleLoop)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputePrincipal)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeInstallment)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// States that stop changing: the loop ends early with the same result.
void BM_FrozenEarly(benchmark::State& state) {
  const double rate = state.range(0) == 0 ? 0.0 : 12.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovel::ComputePrincipal(1, rate, 12, INT32_MAX));
  }
  state.SetLabel(state.range(0) == 0 ? "0 %, n = 2^31 - 1" : "12 % / 12, n = 2^31 - 1");
}
BENCHMARK(BM_FrozenEarly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

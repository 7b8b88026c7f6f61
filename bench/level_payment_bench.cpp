// The discount loop against its floor: a plain double loop of the same passes,
// whose speed is one multiply latency per pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "arith/level_payment.h"

namespace {

struct Scenario {
  double rate;
  int32_t per_year;
  int32_t count;
  double principal = 100;
  double installment = 1;
};

// Arguments index into this table.
constexpr Scenario kScenarios[] = {
    {12, 12, 50'000},         // stays in the double range
    {1e-6, 12, 100'000'000},  // tiny rate, long loop, in the double range
    {12, 12, 1'000'000},      // S and B far above the double range
    {-12, 12, 1'000'000},     // B far below the double range
    // B below the double range, a finite principal (S * amount / B about 2^460)
    {-12, 12, 100'000, 100, 1e-300},
    {12, 12, 12},  // short loans
    {6, 12, 60},
    {12, 12, 360},
};
constexpr int kScenarioCount = static_cast<int>(std::size(kScenarios));

// An input the compiler cannot see through. (benchmark::DoNotOptimize on a
// double lvalue hands the call a garbage value under GCC 12 with the "+m,r"
// constraint of Debian's libbenchmark 1.7.)
double Opaque(double v) {
  volatile double x = v;
  return x;
}

void SetLabel(benchmark::State& state, const Scenario& s) {
  state.SetLabel(std::to_string(s.rate) + " % / " + std::to_string(s.per_year) +
                 ", n = " + std::to_string(s.count) + ", amounts " + std::to_string(s.principal) +
                 " / " + std::to_string(s.installment));
  state.counters["ns/pass"] = benchmark::Counter(
      static_cast<double>(s.count),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor: the same dependent chain in plain doubles (which overflow or
// underflow where the wide format would not).
void PlainDoubleLoop(benchmark::State& state, const Scenario& s) {
  for (auto _ : state) {
    const double b = Opaque(s.rate) / (Opaque(s.per_year) * 100.0) + 1.0;
    double sum = 0;
    double factor = 1;
    for (int32_t i = 0; i < s.count; ++i) {
      sum += factor;
      factor *= b;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(factor);
  }
}

void Principal(benchmark::State& state, const Scenario& s) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tovel::ComputePrincipal(Opaque(s.installment), s.rate, s.per_year, s.count));
  }
}

void Installment(benchmark::State& state, const Scenario& s) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        tovel::ComputeInstallment(Opaque(s.principal), s.rate, s.per_year, s.count));
  }
}

void BM_PlainDoubleLoop(benchmark::State& state) {
  const Scenario& s = kScenarios[state.range(0)];
  PlainDoubleLoop(state, s);
  SetLabel(state, s);
}

void BM_ComputePrincipal(benchmark::State& state) {
  const Scenario& s = kScenarios[state.range(0)];
  Principal(state, s);
  SetLabel(state, s);
}

void BM_ComputeInstallment(benchmark::State& state) {
  const Scenario& s = kScenarios[state.range(0)];
  Installment(state, s);
  SetLabel(state, s);
}

BENCHMARK(BM_PlainDoubleLoop)->DenseRange(0, kScenarioCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputePrincipal)->DenseRange(0, kScenarioCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComputeInstallment)->DenseRange(0, kScenarioCount - 1)->Unit(benchmark::kMicrosecond);

// States that stop changing: the loop ends early with the same result.
void BM_FrozenEarly(benchmark::State& state) {
  const double rate = state.range(0) == 0 ? 0.0 : 12.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovel::ComputePrincipal(Opaque(1), rate, 12, INT32_MAX));
  }
  state.SetLabel(state.range(0) == 0 ? "0 %, n = 2^31 - 1" : "12 % / 12, n = 2^31 - 1");
}
BENCHMARK(BM_FrozenEarly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The map of the slow inputs: b = 1 + d (rate 100 * d %, one repayment a
// year) at the largest count, for d = +-1, 2, 5 * 10^j from 1e-12 to 1e-2.
// Each d runs the plain loop of the same passes, then both computations, one
// after the other, so that the three times come from the same run. Run it
// alone with --benchmark_filter=BM_Map (a pass-by-pass cell takes seconds);
// --benchmark_filter='BM_Map/d=-?1e-10/' picks one d.
void RegisterMap() {
  const double mantissas[] = {1, 2, 5};
  for (const double sign : {1.0, -1.0}) {
    for (int exp10 = -12; exp10 <= -2; ++exp10) {
      for (const double m : mantissas) {
        if (exp10 == -2 && m > 1) {
          continue;
        }
        char name[32];
        std::snprintf(name, sizeof name, "%.0fe%d", sign * m, exp10);
        const double d = sign * m * std::pow(10.0, exp10);
        const Scenario s{100 * d, 1, INT32_MAX};
        const std::string prefix = std::string("BM_Map/d=") + name + "/";
        benchmark::RegisterBenchmark((prefix + "plain").c_str(), PlainDoubleLoop, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "installment").c_str(), Installment, s)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((prefix + "principal").c_str(), Principal, s)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}
[[maybe_unused]] const bool kMapRegistered = (RegisterMap(), true);

}  // namespace

// Cost of the field conversions: amounts as the calculator shows them, and
// doubles of any magnitude (the exact expansion is longest for tiny ones).
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "arith/field_value.h"

namespace {

std::vector<double> Amounts() {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> yen(0, 1e8);
  std::vector<double> values(1024);
  for (double& v : values) {
    v = yen(rng);
  }
  return values;
}

std::vector<double> AnyDoubles() {
  std::mt19937_64 rng(2);
  std::vector<double> values(1024);
  for (double& v : values) {
    do {
      v = std::bit_cast<double>(rng());
    } while (!(v == v) || v - v != 0);  // finite only
  }
  return values;
}

void RunFormat(benchmark::State& state, const std::vector<double>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovel::FormatAmount(values[i++ & 1023]));
  }
}

void BM_FormatAmount_Amounts(benchmark::State& state) {
  RunFormat(state, Amounts());
}
void BM_FormatAmount_AnyDouble(benchmark::State& state) {
  RunFormat(state, AnyDoubles());
}

void BM_ParseDecimalField(benchmark::State& state) {
  std::vector<std::string> texts;
  for (double v : Amounts()) {
    texts.push_back(tovel::FormatAmount(v));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovel::ParseDecimalField(texts[i++ & 1023]));
  }
}

void BM_ParseIntegerField(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovel::ParseIntegerField(" 360"));
  }
}

BENCHMARK(BM_FormatAmount_Amounts);
BENCHMARK(BM_FormatAmount_AnyDouble);
BENCHMARK(BM_ParseDecimalField);
BENCHMARK(BM_ParseIntegerField);

}  // namespace

// Reading tovel-calc's command line with many prepayments: each --prepay is
// read once and the list is sorted once, so the time grows as n log n (it
// used to insert each into a sorted list, quadratic: 40,000 took seconds).
// The rows come in a scrambled order, the worst case for insertion.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/arguments.h"

namespace {

std::vector<std::string> Line(int64_t prepayments) {
  std::vector<std::string> args = {"schedule", "30000000",   "1.5",      "12",
                                   "420",      "--rounding", "yen-floor"};
  uint64_t row = 1;
  for (int64_t k = 0; k < prepayments; ++k) {
    row = row * 48271 % 2147483647;  // a scrambled row order
    args.push_back("--prepay");
    args.push_back(std::to_string(row % 1000000 + 1) + ":1000");
  }
  return args;
}

void BM_Prepayments(benchmark::State& state) {
  const std::vector<std::string> args = Line(state.range(0));
  for (auto _ : state) {
    const tovel::cli::Parsed parsed = tovel::cli::ParseCommandLine(args);
    benchmark::DoNotOptimize(parsed.request.prepayments.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Prepayments)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

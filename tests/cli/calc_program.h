// The program under test, tovel-calc, run as a user runs it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "run_program.h"

namespace tovel::test {

enum class Lang { kEnglish, kJapanese };

// Runs tovel-calc with args. On POSIX the locale variables are set for the
// language asked for; on Windows the language is the session's, which the
// tests' CTest environment makes English (see CMakeLists.txt).
RunResult RunCalc(const std::vector<std::string>& args, Lang lang = Lang::kEnglish,
                  RunOptions options = {});

// Runs tovel-calc once for each of runs, in lang as RunCalc does, in as few
// processes as it takes: all through the program's entry point in one process of this
// build's target (tovel_calc_batch), and every kProcessEvery-th run also
// as the program itself, whose result must be the batch's byte for byte
// (a failure of the test otherwise). A run that ends the batch early (a
// crash) is reported as a failure and then runs as the program, the batch
// going on after it. The results are in the order of runs.
std::vector<RunResult> RunCalcMany(const std::vector<std::vector<std::string>>& runs,
                                   Lang lang = Lang::kEnglish);

// Every run as its own process where a start is cheap; every 7th where it
// costs more than the run (TOVEL_CALC_PROCESS_EVERY, see CMakeLists.txt).
// 7 is prime to the 2 and the 4 runs that the tests make of each case, so
// the sample takes every kind of run.
inline constexpr std::size_t kProcessEvery = TOVEL_CALC_PROCESS_EVERY;

// Whether RunCalc can show the program in that language here: always on
// POSIX; on Windows only when it is the session's display language.
bool CanRunIn(Lang lang);

// The emulator that runs the program in this build ("node" for a WASI
// module, "qemu-aarch64"), empty where it runs natively or under Wine.
#ifdef TOVEL_CALC_EMULATOR
inline constexpr std::string_view kCalcEmulator = TOVEL_CALC_EMULATOR;
#else
inline constexpr std::string_view kCalcEmulator;
#endif

// Whether the program is a WASI module. No signal reaches one: a write to a
// closed pipe fails (EPIPE), whatever the SIGPIPE disposition it started with.
inline bool CalcIsWasi() {
  return kCalcEmulator == "node";
}

// Whole-program failures carry the command line and both streams.
std::string Describe(const std::vector<std::string>& args, const RunResult& r);

}  // namespace tovel::test

// The program under test, tovel-calc, run as a user runs it.
#pragma once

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

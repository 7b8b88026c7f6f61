// The program under test, tovel-calc, run as a user runs it.
#pragma once

#include <string>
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

// Whole-program failures carry the command line and both streams.
std::string Describe(const std::vector<std::string>& args, const RunResult& r);

}  // namespace tovel::test

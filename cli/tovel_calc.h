// tovel-calc: the calculator's two answers and the repayment schedule on the
// command line. The entry point of each platform calls Run.
#pragma once

#include <string>
#include <vector>

#include "cli/output.h"
#include "cli/platform.h"

namespace tovel::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitWriteFailed = 1;
constexpr int kExitUsage = 2;
// The reader of the output went away; what a shell reports for a program
// ended by SIGPIPE (128 + 13), used where the signal does not end it.
constexpr int kExitClosed = 141;

// What the program needs of the operating system, handed in by each
// platform's entry point (cli/platform.h), or by a test.
struct System {
  Language language;
  WriteFunction write;
  std::string (*error_text)(int error);
};

// Runs the program on its arguments (UTF-8, the program name excluded) and
// returns the exit status.
int Run(const std::vector<std::string>& args, const System& system);

}  // namespace tovel::cli

// tovel-calc: the calculator's two answers and the repayment schedule on the
// command line. The entry point of each platform calls Run.
#pragma once

#include <string>
#include <vector>

namespace tovel::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitWriteFailed = 1;
constexpr int kExitUsage = 2;
// The reader of the output went away; what a shell reports for a program
// ended by SIGPIPE (128 + 13), used where the signal does not end it.
constexpr int kExitClosed = 141;

// Runs the program on its arguments (UTF-8, the program name excluded) and
// returns the exit status.
int Run(const std::vector<std::string>& args);

}  // namespace tovel::cli

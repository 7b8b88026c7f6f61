// tovel-calc's output through pipes as shells and runtimes set them up: a
// reader that comes late to a non-blocking pipe (node hands a WASI program
// non-blocking pipes; any program can inherit one) must still get every
// byte, the program waiting for room instead of giving up when the pipe is
// full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc_program.h"

namespace tovel::test {
namespace {

TEST(StreamsTest, ASlowReaderOfANonBlockingPipeGetsEverything) {
  // About 500 KB, several times what a pipe holds (64 KiB on Linux).
  const std::vector<std::string> args = {"schedule", "100000000", "1",   "12",
                                         "2000",     "--format",  "json"};
  const RunResult prompt = RunCalc(args);
  ASSERT_TRUE(prompt.exited && prompt.status == 0) << Describe(args, prompt);
  ASSERT_GT(prompt.out.size(), 400000u);

  RunOptions options;
  options.nonblocking_stdout = true;
  options.read_delay_ms = 1500;
  const RunResult slow = RunCalc(args, Lang::kEnglish, options);
  EXPECT_TRUE(slow.exited && slow.status == 0) << Describe(args, slow);
  EXPECT_EQ(slow.err, "");
  EXPECT_EQ(slow.out.size(), prompt.out.size());
  EXPECT_TRUE(slow.out == prompt.out);
}

}  // namespace
}  // namespace tovel::test

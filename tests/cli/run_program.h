// Runs a program as a child process with its standard output and error
// captured, the way a shell or a script would, on POSIX and on Windows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovel::test {

struct RunOptions {
  // Environment variables to set (a value) or to remove (nullopt); the rest
  // of the environment is inherited.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // Closes the reading end of standard output once this many bytes have
  // arrived, as `| head -c N` would; 0 reads everything.
  std::size_t close_output_after = 0;
  // POSIX: start the program with SIGPIPE ignored instead of the default.
  bool ignore_sigpipe = false;
  // POSIX: standard output goes to this file instead of a pipe.
  std::string stdout_file;
  // POSIX: the program's end of the output pipe is non-blocking (O_NONBLOCK),
  // as node makes it for a WASI program, so that its writes to a full pipe
  // fail with EAGAIN instead of waiting.
  bool nonblocking_stdout = false;
  // Standard output is read only this long after the start, a slow reader
  // such as `(sleep 2; wc -c)`: the pipe fills and the program must wait.
  int read_delay_ms = 0;
  // The program is killed when it has not ended by then.
  int timeout_seconds = 120;
};

struct RunResult {
  bool exited = false;  // ended by itself, with `status`
  int status = -1;
  int signal = 0;  // POSIX: the signal that ended it
  bool timed_out = false;
  std::string out;
  std::string err;
};

// Runs program with args (UTF-8); stdin is empty.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

#ifdef _WIN32
// Runs program with its standard handles on a console, a new one of this
// process's own, and returns the text the console shows (rows up to the
// cursor, trailing blanks removed, UTF-8) with the exit status in out.status.
RunResult RunOnConsole(const std::string& program, const std::vector<std::string>& args);
#endif

}  // namespace tovel::test

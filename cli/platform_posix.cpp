// tovel-calc on Linux and other POSIX systems (and WASI): output through
// write(2), the language from the locale variables (without consulting any
// installed locale or message catalogue), and the entry point.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/platform.h"
#include "cli/tovel_calc.h"

namespace tovel::cli {
namespace {

// "ja", "ja_JP", "ja_JP.UTF-8", "ja_JP.eucJP@modifier", ...
bool IsJapaneseLocaleName(std::string_view name) {
  return name.substr(0, 2) == "ja" &&
         (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

// Waits until fd takes more output, for a descriptor that is non-blocking
// (the caller's choice, or node's for a WASI program's pipes) and full. True
// when a write may go on: the descriptor is writable, or in a state that the
// next write reports (the reader gone, an error).
bool WaitUntilWritable(int fd) {
  pollfd polled = {fd, POLLOUT, 0};
  while (poll(&polled, 1, -1) < 0) {
    if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

WriteResult WriteAll(Stream stream, const char* data, std::size_t size, int& error) {
  const int fd = stream == Stream::kOut ? STDOUT_FILENO : STDERR_FILENO;
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitUntilWritable(fd)) {
        continue;
      }
      error = errno;
      // EPIPE reaches here only when SIGPIPE is ignored; by default the
      // signal ends the program at the write, as it does any pipeline tool.
      return errno == EPIPE ? WriteResult::kClosed : WriteResult::kFailed;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return WriteResult::kOk;
}

// POSIX precedence for messages: LC_ALL, then LC_MESSAGES, then LANG; the
// first that is set and not empty decides.
Language UserLanguage() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      return IsJapaneseLocaleName(value) ? Language::kJapanese : Language::kEnglish;
    }
  }
  return Language::kEnglish;
}

std::string ErrorText(int error) {
  return std::strerror(error);
}

}  // namespace tovel::cli

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tovel::cli::Run(args,
                         {tovel::cli::UserLanguage(), tovel::cli::WriteAll, tovel::cli::ErrorText});
}

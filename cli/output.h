// Buffered text output to one standard stream. The system gets the text in
// whole UTF-8 sequences (a console converts each write on its own, so a
// character cut in two would show as two bad ones). After the first failed
// write the stream stays failed and takes nothing more, so that a schedule
// can stop as soon as its reader has gone. The buffer is on the heap: a
// program keeps two Outputs on its stack, and the WebAssembly build's stack
// is small.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "cli/platform.h"

namespace tovel::cli {

// How an Output hands text to the system: WriteAll, or a stand-in.
using WriteFunction = WriteResult (*)(Stream stream, const char* data, std::size_t size,
                                      int& error);

class Output {
 public:
  Output(Stream stream, WriteFunction write)
      : stream_(stream),
        write_(write),
        buffer_(std::make_unique_for_overwrite<char[]>(kCapacity)) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view text);
  void Write(char c) {
    if (used_ == kCapacity) {
      Drain(false);
    }
    buffer_[used_++] = c;
  }

  // Hands everything buffered to the system, an incomplete sequence at the
  // very end included; false when it failed now or before.
  bool Flush();

  bool ok() const { return result_ == WriteResult::kOk; }
  WriteResult result() const { return result_; }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kCapacity = std::size_t{1} << 16;
  // Writes the buffer out up to its last complete sequence (all of it when
  // `all`), keeping the rest for later.
  void Drain(bool all);

  Stream stream_;
  WriteFunction write_;
  WriteResult result_ = WriteResult::kOk;
  int error_ = 0;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace tovel::cli

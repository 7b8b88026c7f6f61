// Buffered text output to one standard stream. After the first failed write
// the stream stays failed and takes nothing more, so that a schedule can
// stop as soon as its reader has gone.
#pragma once

#include <cstddef>
#include <string_view>

#include "cli/platform.h"

namespace tovel::cli {

class Output {
 public:
  explicit Output(Stream stream) : stream_(stream) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void Write(std::string_view text);
  void Write(char c) {
    if (used_ == kCapacity) {
      Drain();
    }
    buffer_[used_++] = c;
  }

  // Hands everything buffered to the system; false when it failed now or before.
  bool Flush();

  bool ok() const { return result_ == WriteResult::kOk; }
  WriteResult result() const { return result_; }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kCapacity = std::size_t{1} << 16;
  void Drain();

  Stream stream_;
  WriteResult result_ = WriteResult::kOk;
  int error_ = 0;
  std::size_t used_ = 0;
  char buffer_[kCapacity];
};

}  // namespace tovel::cli

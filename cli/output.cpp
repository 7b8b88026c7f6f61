#include "cli/output.h"

#include <algorithm>
#include <cstring>

#include "cli/utf8.h"

namespace tovel::cli {

void Output::Write(std::string_view text) {
  while (!text.empty()) {
    if (used_ == kCapacity) {
      Drain(false);
    }
    const std::size_t n = std::min(kCapacity - used_, text.size());
    std::memcpy(buffer_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void Output::Drain(bool all) {
  if (result_ != WriteResult::kOk) {
    used_ = 0;  // after a failure, output is dropped
    return;
  }
  const std::size_t complete = all ? used_ : CompleteUtf8Length(buffer_.get(), used_);
  if (complete > 0) {
    result_ = write_(stream_, buffer_.get(), complete, error_);
  }
  std::memmove(buffer_.get(), buffer_.get() + complete, used_ - complete);
  used_ -= complete;
}

bool Output::Flush() {
  Drain(true);
  return ok();
}

}  // namespace tovel::cli

#include "cli/output.h"

#include <algorithm>
#include <cstring>

namespace tovel::cli {

void Output::Write(std::string_view text) {
  while (!text.empty()) {
    if (used_ == kCapacity) {
      Drain();
    }
    const std::size_t n = std::min(kCapacity - used_, text.size());
    std::memcpy(buffer_ + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void Output::Drain() {
  if (result_ == WriteResult::kOk && used_ > 0) {
    result_ = WriteAll(stream_, buffer_, used_, &error_);
  }
  used_ = 0;  // after a failure, output is dropped
}

bool Output::Flush() {
  Drain();
  return ok();
}

}  // namespace tovel::cli

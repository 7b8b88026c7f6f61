#include "cli/output.h"

#include <algorithm>
#include <cstring>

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

std::size_t CompleteUtf8Length(const char* data, std::size_t size) {
  // The last lead byte within the three bytes at the end, if any.
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const unsigned char c = static_cast<unsigned char>(data[size - back]);
    if ((c & 0xC0) == 0x80) {
      continue;  // a continuation byte
    }
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

}  // namespace tovel::cli

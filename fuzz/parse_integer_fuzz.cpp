// Fuzzes ParseIntegerField: it must never crash or read outside the text;
// the decimal text of any 64-bit integer, with blanks, a sign, leading zeros
// and a tail that is not a digit, reads as that integer clamped to int32.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "arith/field_value.h"

namespace {

constexpr std::size_t kMaxInput = 4096;

int32_t Clamp(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  size = std::min(size, kMaxInput);
  (void)tovel::ParseIntegerField(std::string_view(reinterpret_cast<const char*>(data), size));

  if (size < 10) {
    return 0;
  }
  int64_t value;
  std::memcpy(&value, data, sizeof value);
  const uint8_t shape = data[8];
  const uint8_t zeros = data[9] % 8;
  // The fuzz bytes after the header form the tail, less any digits in front
  // that would extend the number.
  std::string_view tail(reinterpret_cast<const char*>(data) + 10, size - 10);
  while (!tail.empty() && tail[0] >= '0' && tail[0] <= '9') {
    tail.remove_prefix(1);
  }

  std::string text(shape % 3, " \t\n"[shape % 3]);
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  text += value < 0 ? "-" : (shape & 8) != 0 ? "+" : "";
  text.append(zeros, '0');
  text += std::to_string(magnitude);
  text += tail;

  const int32_t read = tovel::ParseIntegerField(text);
  if (read != Clamp(value)) {
    std::fprintf(stderr, "\"%s\" read as %d, expected %d\n", text.substr(0, 100).c_str(), read,
                 Clamp(value));
    std::abort();
  }
  return 0;
}

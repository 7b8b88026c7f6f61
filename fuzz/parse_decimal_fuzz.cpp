// Fuzzes ParseDecimalField on arbitrary bytes: it must never crash, read
// outside the text or give a NaN; a leading "-" must only flip the sign; and
// any double written by the library in shortest or 17-digit form must read
// back to the same bits, whatever exponent letter and leading blanks it has.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "arith/field_value.h"

namespace {

// Longer than any field can hold, to cover what lies beyond the digits kept.
constexpr std::size_t kMaxInput = 4096;

void Check(bool condition, const char* what, std::string_view text) {
  if (!condition) {
    std::fprintf(stderr, "%s: \"%.*s\"\n", what,
                 static_cast<int>(std::min<std::size_t>(text.size(), 200)), text.data());
    std::abort();
  }
}

bool IsPositiveZero(double x) {
  return std::bit_cast<uint64_t>(x) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  size = std::min(size, kMaxInput);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const double x = tovel::ParseDecimalField(text);
  Check(!std::isnan(x), "NaN", text);

  if (!text.empty() && (text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))) {
    const double y = tovel::ParseDecimalField("-" + std::string(text));
    Check(std::bit_cast<uint64_t>(y) == std::bit_cast<uint64_t>(-x) ||
              (IsPositiveZero(x) && IsPositiveZero(y)),
          "minus sign does not negate", text);
  }

  if (size >= 10) {
    uint64_t bits;
    std::memcpy(&bits, data, sizeof bits);
    const double value = std::bit_cast<double>(bits);
    if (std::isfinite(value)) {
      static const char* const kBlanks[] = {"", " ", "\t", "\r\n "};
      char buffer[64];
      char* p = std::copy_n(kBlanks[data[8] % 4], std::strlen(kBlanks[data[8] % 4]), buffer);
      const auto end = (data[9] & 1) != 0 ? std::to_chars(p, buffer + sizeof buffer, value)
                                          : std::to_chars(p, buffer + sizeof buffer, value,
                                                          std::chars_format::scientific, 16);
      std::replace(p, end.ptr, 'e', "eEdD"[(data[9] >> 1) % 4]);
      const std::string_view written(buffer, static_cast<std::size_t>(end.ptr - buffer));
      Check(std::bit_cast<uint64_t>(tovel::ParseDecimalField(written)) == bits,
            "library text does not read back", written);
    }
  }
  return 0;
}

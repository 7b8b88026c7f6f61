// Fuzzes FormatAmount on arbitrary double bit patterns. The text must be one
// of the non-finite markers or [-]digits.dd without a superfluous leading
// zero, at most kMaxAmountTextLength long, signed exactly when the sign bit
// is set and the value is not zero. It must also read back:
// - reading the text and formatting again gives the same text ("-0.00"
//   aside: it reads as negative zero, shown as "0.00"). Below 2^46 the
//   double read lies within 1/256 of the amount shown, which keeps its
//   cents; from 2^46 to 10^14 doubles are multiples of 1/64, and each of
//   those 64 fractions keeps its cents too;
// - from 10^14 on, the 17 significant digits reach no further than the
//   cents, so the text is the double's own correctly rounded 17-digit form
//   and reads back to the same bits.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arith/field_value.h"

namespace {

void Check(bool condition, const char* what, double value, const std::string& text) {
  if (!condition) {
    std::fprintf(stderr, "%s: %a gives \"%s\"\n", what, value, text.c_str());
    std::abort();
  }
}

bool IsAmountText(const std::string& text) {
  std::size_t i = text[0] == '-' ? 1 : 0;
  const std::size_t point = text.find('.');
  if (point == std::string::npos || point == i || text.size() != point + 3) {
    return false;
  }
  if (text[i] == '0' && point != i + 1) {
    return false;  // leading zero
  }
  for (std::size_t k = i; k < text.size(); ++k) {
    if (k != point && (text[k] < '0' || text[k] > '9')) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  uint64_t bits = 0;
  std::memcpy(&bits, data, std::min(size, sizeof bits));
  const double value = std::bit_cast<double>(bits);
  const std::string text = tovel::FormatAmount(value);

  Check(!text.empty() && text.size() <= tovel::kMaxAmountTextLength, "length", value, text);
  if (!std::isfinite(value)) {
    const std::string bare = text[0] == '-' ? text.substr(1) : text;
    Check(bare == "1.#J" || bare == "1.#R" || bare == "1.#T", "marker", value, text);
    return 0;
  }
  Check(IsAmountText(text), "grammar", value, text);
  Check((text[0] == '-') == (std::signbit(value) && value != 0), "sign", value, text);

  const double read = tovel::ParseDecimalField(text);
  Check(tovel::FormatAmount(read) == (text == "-0.00" ? "0.00" : text), "not stable", value, text);
  if (std::fabs(value) >= 1e14) {
    Check(std::bit_cast<uint64_t>(read) == bits, "does not read back", value, text);
  }
  return 0;
}

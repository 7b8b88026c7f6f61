#include "arith/field_value.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <fast_float/fast_float.h>

#include "arith/leading_digits.h"

namespace tovel {
namespace {

// Fixed character classes; bytes of 0x80 and above are neither.
bool IsFieldSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Significant mantissa digits handed to the binary conversion. A halfway
// point between two doubles has at most 767 significant digits, so keeping
// 800 and standing in a single 1 for any nonzero digits dropped after them
// never changes which double is nearest.
constexpr std::size_t kKeptDigits = 800;

// Decimal exponents (of the form 0.ddd x 10^E) beyond which the result is
// known without converting: 0.1e310 already exceeds the largest double, and
// anything below 10^-324 is under half the smallest subnormal (2^-1075).
constexpr int64_t kOverflowExponent = 310;
constexpr int64_t kUnderflowExponent = -324;

// Advances i past leading white space when the scan is lenient, then one
// optional sign; returns whether the sign was "-".
bool SkipSpaceAndSign(std::string_view text, ScanMode mode, std::size_t& i) {
  if (mode == ScanMode::kLenient) {
    while (i < text.size() && IsFieldSpace(text[i])) {
      ++i;
    }
  }
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    return text[i++] == '-';
  }
  return false;
}

// The digits from i on; advances i past them.
std::string_view TakeDigits(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && IsFieldDigit(text[i])) {
    ++i;
  }
  return text.substr(start, i - start);
}

}  // namespace

std::optional<ScannedDecimal> ScanDecimal(std::string_view text, ScanMode mode) {
  std::size_t i = 0;
  ScannedDecimal number{};
  number.negative = SkipSpaceAndSign(text, mode, i);
  number.integer_digits = TakeDigits(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    number.fraction_digits = TakeDigits(text, i);
  }
  if (number.integer_digits.empty() && number.fraction_digits.empty()) {
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponent_negative = text[j] == '-';
      ++j;
    }
    const std::string_view digits = TakeDigits(text, j);
    if (!digits.empty()) {
      int64_t written = 0;
      for (char c : digits) {
        written = std::min(written * 10 + (c - '0'), kMaxScannedExponent);
      }
      number.exponent = exponent_negative ? -written : written;
      i = j;
    }
  }
  if (mode == ScanMode::kStrict && i != text.size()) {
    return std::nullopt;
  }
  number.end = i;
  return number;
}

std::optional<ScannedInteger> ScanInteger(std::string_view text, ScanMode mode) {
  std::size_t i = 0;
  ScannedInteger number{};
  number.negative = SkipSpaceAndSign(text, mode, i);
  number.digits = TakeDigits(text, i);
  if (number.digits.empty() || (mode == ScanMode::kStrict && i != text.size())) {
    return std::nullopt;
  }
  number.end = i;
  return number;
}

double ParseDecimalField(std::string_view text) {
  const std::optional<ScannedDecimal> number = ScanDecimal(text, ScanMode::kLenient);
  if (!number) {
    return 0.0;  // Not a number at all: positive zero, even after a "-".
  }

  // The number is 0.D x 10^exponent, D its significant digits without
  // leading zeros.
  char digits[kKeptDigits];
  std::size_t kept = 0;
  bool dropped_nonzero = false;
  int64_t exponent = 0;
  auto take = [&](char c) {
    if (kept < kKeptDigits) {
      digits[kept++] = c;
    } else if (c != '0') {
      dropped_nonzero = true;
    }
  };
  for (char c : number->integer_digits) {
    if (kept > 0 || c != '0') {
      take(c);
      if (exponent < kMaxScannedExponent) {
        ++exponent;
      }
    }
  }
  for (char c : number->fraction_digits) {
    if (kept > 0 || c != '0') {
      take(c);
    } else if (exponent > -kMaxScannedExponent) {
      --exponent;
    }
  }
  exponent += number->exponent;

  const bool negative = number->negative;
  const double zero = negative ? -0.0 : 0.0;
  const double infinity =
      negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (kept == 0) {
    return zero;  // A mantissa of zeros keeps its sign.
  }
  if (exponent >= kOverflowExponent) {
    return infinity;
  }
  if (exponent <= kUnderflowExponent) {
    return zero;
  }

  // "0." digits [1] "e" exponent, in the plain form the conversion reads.
  char buffer[2 + kKeptDigits + 1 + 8];
  char* p = buffer;
  *p++ = '0';
  *p++ = '.';
  p = std::copy(digits, digits + kept, p);
  if (dropped_nonzero) {
    *p++ = '1';
  }
  *p++ = 'e';
  p = std::to_chars(p, buffer + sizeof buffer, exponent).ptr;

  // fast_float is compiled here with the project's own floating-point
  // options: its fast path (a mantissa below 2^53 times an exact power of ten)
  // is one IEEE double operation, rounded once. The C++ library's
  // std::from_chars may come prebuilt (mingw-w64's i686 one multiplies on the
  // x87 unit, at whatever precision the process runs, and so can round twice).
  // Its other paths are integer arithmetic; an infinity or zero comes back as
  // the value itself.
  double magnitude = 0.0;
  fast_float::from_chars(buffer, p, magnitude, fast_float::chars_format::scientific);
  return negative ? -magnitude : magnitude;
}

int32_t ParseIntegerField(std::string_view text) {
  const std::optional<ScannedInteger> number = ScanInteger(text, ScanMode::kLenient);
  if (!number) {
    return 0;
  }
  // The magnitude stops growing at 2^31, which is enough to saturate either way.
  constexpr int64_t kLimit = int64_t{1} << 31;
  int64_t magnitude = 0;
  for (char c : number->digits) {
    magnitude = std::min(magnitude * 10 + (c - '0'), kLimit);
  }
  if (number->negative) {
    return static_cast<int32_t>(-magnitude);
  }
  return static_cast<int32_t>(std::min(magnitude, kLimit - 1));
}

namespace {

constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr uint64_t kExponentMask = uint64_t{0x7FF} << 52;
constexpr uint64_t kQuietBit = uint64_t{1} << 51;
constexpr uint64_t kDefaultNaN = 0xFFF8000000000000;  // What 0/0 gives on x86.

// Infinities and NaNs show a marker ("1#INF", "1#IND", "1#QNAN", "1#SNAN")
// in place of the digits, cut to one integer and two decimal positions and
// rounded up by the letter that follows, which advances the last character:
// "1#INF" gives 1.#J, "1#IND" -1.#J, "1#QNAN" 1.#R and "1#SNAN" 1.#T.
std::string NonFiniteText(uint64_t bits) {
  const bool negative = (bits & kSignBit) != 0;
  const char* marker;
  if ((bits & ~kSignBit) == kExponentMask) {
    marker = "1.#J";
  } else if (bits == kDefaultNaN) {
    return "-1.#J";
  } else if ((bits & kQuietBit) != 0) {
    marker = "1.#R";
  } else {
    marker = "1.#T";
  }
  return negative ? std::string("-") + marker : std::string(marker);
}

// Digits kept of a magnitude before it is rounded to cents; the next one
// decides their rounding.
constexpr int kSignificantDigits = 17;
static_assert(internal::kLeadingDigitCount == kSignificantDigits + 1);

}  // namespace

std::string FormatAmount(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits & kSignBit) != 0;
  const uint64_t magnitude_bits = bits & ~kSignBit;
  if (magnitude_bits >= kExponentMask) {
    return NonFiniteText(bits);
  }
  if (magnitude_bits == 0) {
    return "0.00";  // Both zeros.
  }

  // The first 17 significant digits, rounded by the 18th alone.
  const internal::LeadingDigits exact =
      internal::ExactLeadingDigits(std::bit_cast<double>(magnitude_bits));
  int power = exact.power;  // 10^power: the place of the first digit
  char digits[kSignificantDigits];
  std::copy(exact.digits, exact.digits + kSignificantDigits, digits);
  if (exact.digits[kSignificantDigits] >= '5') {
    int k = kSignificantDigits - 1;
    while (k >= 0 && digits[k] == '9') {
      digits[k--] = '0';
    }
    if (k >= 0) {
      ++digits[k];
    } else {
      digits[0] = '1';  // 99...9 became 100...0: one more integer digit.
      ++power;
    }
  }

  // Fixed-point digits from the highest integer place down to the
  // thousandths, which decides the rounding to cents; a spare place in front
  // takes a carry. Places beyond the 17 digits are zeros.
  const int top = std::max(power, 0);
  char places[1 + 309 + 1 + 3];
  const int count = top + 1 + 3;
  for (int k = 0; k < count; ++k) {
    const int index = power - (top - k);  // Into digits[] for place 10^(top-k).
    places[1 + k] = index >= 0 && index < kSignificantDigits ? digits[index] : '0';
  }
  places[0] = '0';
  if (places[count] >= '5') {
    int k = count - 1;
    while (places[k] == '9') {
      places[k--] = '0';
    }
    ++places[k];
  }

  std::string text;
  text.reserve(kMaxAmountTextLength);
  if (negative) {
    text += '-';
  }
  const char* const first = places[0] == '0' ? places + 1 : places;
  const char* const point = places + 1 + top + 1;  // Just past the units digit.
  text.append(first, point);
  text += '.';
  text.append(point, 2);
  return text;
}

}  // namespace tovel

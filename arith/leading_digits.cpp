#include "arith/leading_digits.h"

#include <algorithm>
#include <bit>
#include <charconv>

#include "arith/wide_float.h"

// The library prints correctly rounded digits, not cut ones, and printing
// all of an expansion (up to 767 significant digits) is slow. So 25 digits
// are printed first. Rounding to 25 digits changes digit 18 or one before it
// only by a carry, and a carry that reaches digit 18 turns digits 19 to 25,
// nines in the exact expansion, into zeros. Digits 19 to 25 that are not all
// zeros therefore prove the first 18 exact. All zeros are exact as well when
// the whole expansion has at most 18 digits, which integer arithmetic tells;
// otherwise (rarely) the whole expansion is printed.

namespace tovel::internal {
namespace {

// Every finite double's exact decimal expansion has at most 767 significant
// digits, so this precision makes the library print it without rounding.
constexpr int kExactPrecision = 766;

// 25 significant digits.
constexpr int kQuickPrecision = 24;

// Whether the exact decimal expansion of a positive finite double has at
// most 18 significant digits. With m odd, m * 2^e is an integer for e >= 0,
// of at most 18 digits up to 10^18 - 1; for e < 0 it is m * 5^-e / 10^-e,
// whose significant digits are those of the odd, so unpadded, m * 5^-e.
bool HasAtMost18Digits(double magnitude) {
  constexpr uint64_t kLargest = 999999999999999999;  // 10^18 - 1
  const wide::BinaryParts parts = wide::SplitBinary(magnitude);
  uint64_t m = parts.significand;
  int e = parts.exponent;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  if (e >= 0) {
    return e < 64 && m <= (kLargest >> e);
  }
  uint64_t five_power = 1;
  for (int k = 0; k < -e; ++k) {
    if (five_power > kLargest / 5) {
      return false;
    }
    five_power *= 5;
  }
  return m <= kLargest / five_power;
}

}  // namespace

LeadingDigits ExactLeadingDigits(double magnitude) {
  // As d.ddd...e[+-]x.
  char printed[1 + 1 + kExactPrecision + 8];
  auto result = std::to_chars(printed, printed + sizeof printed, magnitude,
                              std::chars_format::scientific, kQuickPrecision);
  const char* const tail = printed + 1 + kLeadingDigitCount;  // digits 19 to 25
  const bool tail_zeros = std::all_of(tail, tail + (kQuickPrecision + 1 - kLeadingDigitCount),
                                      [](char c) { return c == '0'; });
  if (tail_zeros && !HasAtMost18Digits(magnitude)) {
    result = std::to_chars(printed, printed + sizeof printed, magnitude,
                           std::chars_format::scientific, kExactPrecision);
  }
  LeadingDigits out{};
  out.digits[0] = printed[0];
  std::copy(printed + 2, printed + 1 + kLeadingDigitCount, out.digits + 1);
  const char* e = std::find(printed, result.ptr, 'e');
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, result.ptr, out.power);
  return out;
}

}  // namespace tovel::internal

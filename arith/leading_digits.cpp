#include "arith/leading_digits.h"

#include <algorithm>
#include <bit>

#include "arith/wide_float.h"

// A positive finite double is m * 2^e with m odd. Its exact decimal
// expansion has the significant digits of the integer m * 2^e when e >= 0,
// and of m * 5^-e when e < 0 (m * 2^e = m * 5^-e / 10^-e, and m * 5^-e is
// odd, so no zero of it is padding). That integer is worked out in base
// 10^9 limbs by schoolbook multiplication, a few factors of 2 or 5 at a
// time: at most 767 digits ((2^53 - 1) * 5^1074), and under 80 for any
// amount of a loan, so there is no library conversion and no table, and the
// digits are exact by construction (no rounding to undo).

namespace tovel::internal {
namespace {

constexpr uint32_t kLimbBase = 1000000000;  // 10^9
constexpr int kLimbDigits = 9;
// 767 digits in limbs of 9, with room to spare.
constexpr int kMaxLimbs = 88;

// The most factors of 2 or of 5 multiplied in one pass: a limb (below 10^9)
// times 2^30 or 5^13, plus the carry, stays below 2^64.
constexpr int kTwosPerPass = 30;
constexpr int kFivesPerPass = 13;

uint64_t PowerOf5(int k) {
  uint64_t p = 1;
  for (int i = 0; i < k; ++i) {
    p *= 5;
  }
  return p;
}

// The decimal digits of a limb, padded to nine with leading zeros.
void WriteLimb(uint32_t limb, char* out) {
  for (int i = kLimbDigits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + limb % 10);
    limb /= 10;
  }
}

}  // namespace

LeadingDigits ExactLeadingDigits(double magnitude) {
  const wide::BinaryParts parts = wide::SplitBinary(magnitude);
  uint64_t m = parts.significand;
  int e = parts.exponent;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;

  // The integer m * 2^e or m * 5^-e, least significant limb first.
  uint32_t limbs[kMaxLimbs];
  int size = 0;
  while (m != 0) {
    limbs[size++] = static_cast<uint32_t>(m % kLimbBase);
    m /= kLimbBase;
  }
  for (int left = e >= 0 ? e : -e; left > 0;) {
    const int k = std::min(left, e >= 0 ? kTwosPerPass : kFivesPerPass);
    const uint64_t factor = e >= 0 ? uint64_t{1} << k : PowerOf5(k);
    uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      const uint64_t t = limbs[i] * factor + carry;
      limbs[i] = static_cast<uint32_t>(t % kLimbBase);
      carry = t / kLimbBase;
    }
    while (carry != 0) {
      limbs[size++] = static_cast<uint32_t>(carry % kLimbBase);
      carry /= kLimbBase;
    }
    left -= k;
  }

  // The leading limbs' digits, enough for 18 after the top limb's zeros.
  char printed[3 * kLimbDigits];
  const int shown = std::min(size, 3);
  for (int i = 0; i < shown; ++i) {
    WriteLimb(limbs[size - 1 - i], printed + i * kLimbDigits);
  }
  const int lead = static_cast<int>(
      std::find_if(printed, printed + kLimbDigits, [](char c) { return c != '0'; }) - printed);
  const int available = shown * kLimbDigits - lead;
  LeadingDigits out{};
  std::fill(out.digits, out.digits + kLeadingDigitCount, '0');
  std::copy(printed + lead, printed + lead + std::min(available, kLeadingDigitCount), out.digits);
  // The integer's digit count less one is the first digit's place in it;
  // e < 0 divides it by 10^-e.
  const int integer_digits = size * kLimbDigits - lead;
  out.power = integer_digits - 1 + std::min(e, 0);
  return out;
}

}  // namespace tovel::internal

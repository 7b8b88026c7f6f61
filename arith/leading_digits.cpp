#include "arith/leading_digits.h"

#include <algorithm>
#include <bit>
#include <cstddef>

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

// The integer m * 2^e or m * 5^-e of a positive finite double, least
// significant limb first; its decimal point is -scale places from the right
// (scale = min(e, 0)).
struct Expansion {
  uint32_t limbs[kMaxLimbs];
  int size = 0;
  int scale = 0;
};

void Expand(double magnitude, Expansion& out) {
  const wide::BinaryParts parts = wide::SplitBinary(magnitude);
  uint64_t m = parts.significand;
  int e = parts.exponent;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  uint32_t* const limbs = out.limbs;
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
  out.size = size;
  out.scale = std::min(e, 0);
}

// How many of the top limb's nine printed digits are leading zeros.
int LeadingZeros(const char* top) {
  return static_cast<int>(std::find_if(top, top + kLimbDigits, [](char c) { return c != '0'; }) -
                          top);
}

}  // namespace

LeadingDigits ExactLeadingDigits(double magnitude) {
  Expansion x;
  Expand(magnitude, x);
  const uint32_t* const limbs = x.limbs;
  const int size = x.size;
  const int e = x.scale;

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
  out.power = integer_digits - 1 + e;
  return out;
}

std::string FixedDecimalText(double magnitude, int decimals) {
  std::string digits;  // the integer's, then its decimal point -scale from the right
  int scale = 0;
  if (magnitude != 0) {
    Expansion x;
    Expand(magnitude, x);
    digits.resize(static_cast<std::size_t>(x.size) * kLimbDigits);
    for (int i = 0; i < x.size; ++i) {
      WriteLimb(x.limbs[x.size - 1 - i], digits.data() + static_cast<std::size_t>(i) * kLimbDigits);
    }
    digits.erase(0, static_cast<std::size_t>(LeadingZeros(digits.data())));
    scale = x.scale;
  }
  // At least one integer digit, and a digit for every decimal.
  const int fraction = -scale;
  if (fraction < decimals) {
    digits.append(static_cast<std::size_t>(decimals - fraction), '0');
  }
  const int have = std::max(fraction, decimals);
  if (static_cast<int>(digits.size()) <= have) {
    digits.insert(0, static_cast<std::size_t>(have + 1) - digits.size(), '0');
  }
  // Cut to `decimals`, rounding to nearest with ties to even.
  const std::size_t keep = digits.size() - static_cast<std::size_t>(have - decimals);
  if (keep < digits.size()) {
    const char first = digits[keep];
    const bool rest_zero = std::all_of(digits.begin() + static_cast<std::ptrdiff_t>(keep) + 1,
                                       digits.end(), [](char c) { return c == '0'; });
    const bool odd = (digits[keep - 1] - '0') % 2 != 0;
    const bool up = first > '5' || (first == '5' && (!rest_zero || odd));
    digits.resize(keep);
    if (up) {
      std::size_t k = keep;
      while (k > 0 && digits[k - 1] == '9') {
        digits[--k] = '0';
      }
      if (k == 0) {
        digits.insert(digits.begin(), '1');
      } else {
        ++digits[k - 1];
      }
    }
  }
  if (decimals > 0) {
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  }
  return digits;
}

}  // namespace tovel::internal

#include "arith/exact_sum.h"

#include <bit>
#include <cmath>
#include <limits>

#include "arith/wide_float.h"

namespace tovel {
void ExactSum::AddNonFinite(uint64_t bits) {
  if ((bits & ((uint64_t{1} << 52) - 1)) != 0) {
    nan_ = true;
  } else if ((bits >> 63) != 0) {
    negative_infinity_ = true;
  } else {
    positive_infinity_ = true;
  }
}

// Brings every limb but the top one into [0, 2^32), carrying upward; the
// top limb keeps the sign.
void ExactSum::Normalize() {
  int64_t carry = 0;
  for (std::size_t k = 0; k + 1 < kLimbs; ++k) {
    const int64_t value = limbs_[k] + carry;
    limbs_[k] = value & static_cast<int64_t>(kLow32);
    carry = (value - limbs_[k]) / (int64_t{1} << 32);  // exact: a multiple of 2^32
  }
  limbs_[kLimbs - 1] += carry;
  pending_ = 0;
}

double ExactSum::Rounded() const {
  if (nan_ || (positive_infinity_ && negative_infinity_)) {
    return wide::DefaultNaN();
  }
  if (positive_infinity_) {
    return std::numeric_limits<double>::infinity();
  }
  if (negative_infinity_) {
    return -std::numeric_limits<double>::infinity();
  }

  ExactSum n = *this;
  n.Normalize();
  // The magnitude as unsigned 32-bit digits; a negative sum is negated in
  // two's complement (invert, add one) across all digits.
  const bool negative = n.limbs_[kLimbs - 1] < 0;
  std::array<uint32_t, kLimbs> digit{};
  uint64_t carry = 1;
  for (std::size_t k = 0; k < kLimbs; ++k) {
    const uint64_t d = static_cast<uint64_t>(n.limbs_[k]) & kLow32;
    if (negative) {
      const uint64_t v = (~d & kLow32) + carry;
      digit[k] = static_cast<uint32_t>(v & kLow32);
      carry = v >> 32;
    } else {
      digit[k] = static_cast<uint32_t>(d);
    }
  }

  std::size_t top = kLimbs;
  while (top > 0 && digit[top - 1] == 0) {
    --top;
  }
  if (top == 0) {
    return 0.0;
  }
  // Bit position (in units of 2^-1074) of the highest set bit.
  const std::size_t high =
      (top - 1) * 32 + (31 - static_cast<std::size_t>(std::countl_zero(digit[top - 1])));
  auto bit = [&](std::size_t position) -> uint64_t {
    return (digit[position / 32] >> (position % 32)) & 1;
  };
  // Keep 53 bits from `high` down, or everything down to bit 0 when the sum
  // is below 2^53 units: then it is exact as a subnormal or small normal.
  const std::size_t lowest_kept = high >= 52 ? high - 52 : 0;
  uint64_t kept = 0;
  for (std::size_t p = high + 1; p-- > lowest_kept;) {
    kept = (kept << 1) | bit(p);
  }
  bool round_up = false;
  if (lowest_kept > 0) {
    const std::size_t half = lowest_kept - 1;  // the first bit dropped
    bool sticky = false;                       // any bit below it
    for (std::size_t k = 0; k < half / 32 && !sticky; ++k) {
      sticky = digit[k] != 0;
    }
    if (!sticky && half % 32 != 0) {
      sticky = (digit[half / 32] & ((uint32_t{1} << (half % 32)) - 1)) != 0;
    }
    round_up = bit(half) != 0 && (sticky || (kept & 1) != 0);
  }
  if (round_up) {
    ++kept;  // may become 2^53, still exact
  }
  // kept * 2^(lowest_kept - 1074) is exact unless it overflows, which is
  // then the correctly rounded infinity.
  const double magnitude =
      std::ldexp(static_cast<double>(kept), static_cast<int>(lowest_kept) - 1074);
  return negative ? -magnitude : magnitude;
}

}  // namespace tovel

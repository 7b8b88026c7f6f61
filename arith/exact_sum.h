// Exact summation of doubles: the sum of any sequence of up to 2^32 finite
// doubles is held without rounding, and rounded once, to nearest with ties
// to even, when it is read. Non-finite terms follow IEEE addition, with the
// NaN the calculator's arithmetic uses on every platform.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace tovel {

class ExactSum {
 public:
  // Adds v exactly: a few integer operations for a finite v, with no
  // branch on its sign (a schedule adds three terms a row).
  void Add(double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const uint32_t biased = static_cast<uint32_t>(bits >> 52) & 0x7FF;
    if (biased == 0x7FF) {
      AddNonFinite(bits);
      return;
    }
    // |v| = mantissa * 2^(shift - 1074), a subnormal's shift being 0.
    const uint64_t stored = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t mantissa = biased == 0 ? stored : stored | (uint64_t{1} << 52);
    const uint32_t shift = biased == 0 ? 0 : biased - 1;
    const std::size_t limb = shift / 32;
    const uint32_t offset = shift % 32;
    // mantissa << offset, up to 84 bits, as three 32-bit digits, each
    // negated for a negative v as (digit ^ -1) + 1.
    const uint64_t low = mantissa << offset;
    const uint64_t high = offset == 0 ? 0 : mantissa >> (64 - offset);
    const int64_t negate = -static_cast<int64_t>(bits >> 63);
    limbs_[limb] += (static_cast<int64_t>(low & kLow32) ^ negate) - negate;
    limbs_[limb + 1] += (static_cast<int64_t>(low >> 32) ^ negate) - negate;
    limbs_[limb + 2] += (static_cast<int64_t>(high) ^ negate) - negate;
    if (++pending_ == kCarryInterval) {
      Normalize();
    }
  }

  // The double nearest to the exact sum (ties to even): +/-infinity where it
  // rounds beyond the largest double, +0.0 for an exact zero. With
  // infinities among the terms, that infinity; with infinities of both
  // signs or any NaN, the default NaN (0xFFF8000000000000).
  double Rounded() const;

 private:
  // The finite terms as one integer in units of 2^-1074 (the smallest
  // subnormal), in 32-bit digits, least significant first, each held in a
  // signed 64-bit limb so that carries can wait. Every double is below
  // 2^1024 = 2^2098 units; 2^32 terms add 32 bits; a sign bit on top.
  static constexpr std::size_t kLimbs = 68;
  // Terms added since the limbs were last normalised; each adds less than
  // 2^32 to a limb, so 2^30 of them cannot overflow it.
  static constexpr uint32_t kCarryInterval = uint32_t{1} << 30;

  static constexpr uint64_t kLow32 = 0xFFFFFFFFu;
  void AddNonFinite(uint64_t bits);
  void Normalize();

  std::array<int64_t, kLimbs> limbs_{};
  uint32_t pending_ = 0;
  bool positive_infinity_ = false;
  bool negative_infinity_ = false;
  bool nan_ = false;
};

}  // namespace tovel

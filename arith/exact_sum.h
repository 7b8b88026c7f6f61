// Exact summation of doubles: the sum of any sequence of up to 2^32 finite
// doubles is held without rounding, and rounded once, to nearest with ties
// to even, when it is read. Non-finite terms follow IEEE addition, with the
// NaN the calculator's arithmetic uses on every platform.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovel {

class ExactSum {
 public:
  // Adds v exactly. A few integer operations for a finite v.
  void Add(double v);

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

  void Normalize();

  std::array<int64_t, kLimbs> limbs_{};
  uint32_t pending_ = 0;
  bool positive_infinity_ = false;
  bool negative_infinity_ = false;
  bool nan_ = false;
};

}  // namespace tovel

// The wide format of the level-payment arithmetic: binary floating point
// with a 53-bit significand and the exponent range of the 80-bit extended
// format, computed portably with IEEE double operations. Its range, its
// rounding (once per operation, to nearest with ties to even) and its special
// values are the rounding model stated in arith/level_payment.h.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

namespace tovel::wide {

// Exponent limits of the format: the largest finite value lies in
// [2^kMaxExp, 2^(kMaxExp+1)), the smallest normal one is 2^kMinExp.
inline constexpr int32_t kMaxExp = 16383;
inline constexpr int32_t kMinExp = -16382;

// Held as a double d with value = d * 2^-kEdgeOffset, the wide format's
// bottom coincides with the double's: the smallest normal values match, and
// double subnormal rounding at 2^-1074 is wide subnormal rounding at
// 2^-16434. Held as d * 2^+kEdgeOffset, the largest double is the largest wide
// value and double overflow is wide overflow. The fast loops rely on this.
inline constexpr int32_t kEdgeOffset = kMaxExp - 1023;
static_assert(kMinExp + kEdgeOffset == -1022);

// The x86 default NaN: sign set, quiet, no payload.
inline constexpr uint64_t kDefaultNaNBits = 0xFFF8000000000000u;
inline double DefaultNaN() {
  return std::bit_cast<double>(kDefaultNaNBits);
}

// The NaN with its quiet bit set.
inline double Quiet(double nan) {
  return std::bit_cast<double>(std::bit_cast<uint64_t>(nan) | (uint64_t{1} << 51));
}

// A finite double's magnitude as an integer times a power of two, exactly:
// |v| = significand * 2^exponent. A normal value gives its 53-bit
// significand (the implicit bit set) and exponent in [-1074, 971]; a
// subnormal or a zero its 52 stored bits and -1074. An infinity or a NaN
// gives kNonFiniteExponent, above every finite value's, and its stored bits
// with the implicit bit set (so 2^52 exactly for an infinity). The sign is
// not looked at.
inline constexpr int32_t kNonFiniteExponent = 972;
struct BinaryParts {
  uint64_t significand;
  int32_t exponent;
};
inline BinaryParts SplitBinary(double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const int32_t biased = static_cast<int32_t>((bits >> 52) & 0x7FF);
  const uint64_t stored = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) {
    return {stored, -1074};
  }
  return {stored | (uint64_t{1} << 52), biased - 1075};
}

// The exact double 2^k, for k in [-1022, 1023].
inline double Pow2(int32_t k) {
  return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
}

// value = m * 2^e. A finite non-zero value has 1 <= |m| < 2 (any exponent,
// also below kMinExp for subnormal values). Zeros, infinities and NaNs are
// held in m with e = 0.
struct WideFloat {
  double m;
  int32_t e;

  bool IsFiniteNonZero() const { return m != 0 && m - m == 0; }
};

// Exactly the value v * 2^scale; v may be any double (subnormal included).
// With scale = 0 this is the conversion from double, which is exact.
WideFloat FromScaled(double v, int32_t scale);
inline WideFloat FromDouble(double v) {
  return FromScaled(v, 0);
}

// The value times 2^-scale as a double, if that double holds it exactly and
// the scaled arithmetic below would round as the wide format does: the scaled
// value is normal, or scale == -kEdgeOffset (the bottom edge, where double
// subnormals are wide subnormals). Zeros, infinities and NaNs convert at any
// scale. Returns false, leaving out alone, otherwise.
bool ToScaled(WideFloat w, int32_t scale, double& out);

// Round to double: infinity above the double range, a subnormal (rounded a
// second time, to a multiple of 2^-1074) or zero below it.
double ToDouble(WideFloat w);

WideFloat Add(WideFloat x, WideFloat y);
WideFloat Mul(WideFloat x, WideFloat y);
WideFloat Div(WideFloat x, WideFloat y);

// The binary exponent of a finite non-zero double, floor(log2 |v|), also for
// subnormals.
int32_t ExponentOf(double v);

}  // namespace tovel::wide

#include "arith/wide_float.h"

#include <cmath>
#include <utility>

// Each operation works on the significands in double arithmetic, where the
// product, quotient or sum of two values in [1, 2) is rounded exactly as the
// wide format rounds it; the exponents are added apart. Only a result below
// the wide normal range needs more: there the operands are rescaled so that
// the double result falls into the double subnormal range at the same
// position, and the hardware's subnormal rounding does the wide rounding.

namespace tovel::wide {
namespace {

constexpr uint64_t kSignBit = uint64_t{1} << 63;
constexpr uint64_t kFractionMask = (uint64_t{1} << 52) - 1;
constexpr uint64_t kQuietBit = uint64_t{1} << 51;

uint64_t Bits(double v) {
  return std::bit_cast<uint64_t>(v);
}
bool SignOf(double v) {
  return (Bits(v) & kSignBit) != 0;
}
double WithSign(double magnitude, bool negative) {
  return std::bit_cast<double>((Bits(magnitude) & ~kSignBit) | (negative ? kSignBit : 0));
}

constexpr double kInf = std::numeric_limits<double>::infinity();

WideFloat Special(double v) {
  return {v, 0};
}
WideFloat Zero(bool negative) {
  return Special(WithSign(0.0, negative));
}
WideFloat Inf(bool negative) {
  return Special(WithSign(kInf, negative));
}

// The NaN an operation returns when at least one operand is a NaN, by the
// x87 unit's rules: a single NaN comes back quieted; of a quiet and a
// signalling NaN the quiet one wins whatever the significands; of two NaNs of
// the same kind the larger significand wins (quieted), and on equal
// significands the positive one.
double PickNaN(double x, double y) {
  if (!std::isnan(x)) {
    return Quiet(y);
  }
  if (!std::isnan(y)) {
    return Quiet(x);
  }
  const bool x_quiet = (Bits(x) & kQuietBit) != 0;
  const bool y_quiet = (Bits(y) & kQuietBit) != 0;
  if (x_quiet != y_quiet) {
    return x_quiet ? x : y;
  }
  const uint64_t fx = Bits(x) & kFractionMask;
  const uint64_t fy = Bits(y) & kFractionMask;
  if (fx != fy) {
    return Quiet(fx > fy ? x : y);
  }
  return Quiet(SignOf(x) ? y : x);
}

// m * 2^e from a finite non-zero double m in (-4, 4) and an exponent, with
// overflow to infinity. Results below the normal range are left as they are:
// callers only pass values that are already correctly rounded there.
WideFloat Normalized(double m, int32_t e) {
  WideFloat w = FromScaled(m, e);
  if (w.e > kMaxExp) {
    return Inf(SignOf(m));
  }
  return w;
}

// The product or quotient whose significand r (x.m * y.m or x.m / y.m,
// already rounded to 53 bits) normalises to an exponent below kMinExp:
// recomputed so that the double hardware rounds it at 2^-16434. t is the
// exponent of the exact result relative to the scaled bottom edge.
WideFloat Tiny(double xm, double ym, int32_t t, bool divide, bool negative) {
  // |exact| < 4 * 2^t: below half the smallest subnormal it rounds to zero.
  if (t < -1080) {
    return Zero(negative);
  }
  const int32_t a = t / 2;
  const double r =
      divide ? (xm * Pow2(a)) / (ym * Pow2(a - t)) : (xm * Pow2(a)) * (ym * Pow2(t - a));
  if (r == 0) {
    return Zero(negative);
  }
  return FromScaled(r, -kEdgeOffset);
}

}  // namespace

int32_t ExponentOf(double v) {
  const uint64_t u = Bits(v);
  const int32_t biased = static_cast<int32_t>((u >> 52) & 0x7FF);
  if (biased != 0) {
    return biased - 1023;
  }
  return static_cast<int32_t>(63 - std::countl_zero(u & kFractionMask)) - 1074;
}

WideFloat FromScaled(double v, int32_t scale) {
  if (v == 0 || v - v != 0) {
    return Special(v);
  }
  const int32_t k = ExponentOf(v);
  uint64_t u = Bits(v);
  // A subnormal is brought up to the normal range (exactly) to read its
  // significand.
  if (k < -1022) {
    u = Bits(v * Pow2(-1022 - k));
  }
  const uint64_t m = (u & (kSignBit | kFractionMask)) | (uint64_t{1023} << 52);
  return {std::bit_cast<double>(m), k + scale};
}

bool ToScaled(WideFloat w, int32_t scale, double& out) {
  if (!w.IsFiniteNonZero()) {
    out = w.m;
    return true;
  }
  const int32_t t = w.e - scale;
  if (t > 1023) {
    return false;
  }
  if (t >= -1022) {
    out = w.m * Pow2(t);
    return true;
  }
  if (scale != -kEdgeOffset) {
    return false;
  }
  // A wide subnormal: a multiple of 2^-16434, so of 2^-1074 here. Exact.
  out = (w.m * Pow2(t + 64)) * Pow2(-64);
  return true;
}

double ToDouble(WideFloat w) {
  if (!w.IsFiniteNonZero()) {
    return w.m;
  }
  if (w.e > 1023) {
    return WithSign(kInf, SignOf(w.m));
  }
  if (w.e >= -1022) {
    return w.m * Pow2(w.e);
  }
  if (w.e < -1080) {
    return WithSign(0.0, SignOf(w.m));
  }
  // Below the double range: one rounding, in the second multiplication.
  return (w.m * Pow2(w.e + 64)) * Pow2(-64);
}

WideFloat Add(WideFloat x, WideFloat y) {
  if (std::isnan(x.m) || std::isnan(y.m)) {
    return Special(PickNaN(x.m, y.m));
  }
  if (!x.IsFiniteNonZero() || !y.IsFiniteNonZero()) {
    const bool x_inf = std::isinf(x.m);
    const bool y_inf = std::isinf(y.m);
    if (x_inf && y_inf) {
      return SignOf(x.m) == SignOf(y.m) ? x : Special(DefaultNaN());
    }
    if (x_inf) {
      return x;
    }
    if (y_inf) {
      return y;
    }
    if (x.m == 0 && y.m == 0) {
      return Special(x.m + y.m);  // signed-zero rules
    }
    return x.m == 0 ? y : x;
  }
  if (x.e < y.e) {
    std::swap(x, y);
  }
  const int32_t d = x.e - y.e;
  // y is then below a quarter of the smallest gap next to x: x + y rounds to x.
  if (d > 60) {
    return x;
  }
  const double r = x.m + y.m * Pow2(-d);
  if (r == 0) {
    return Zero(false);
  }
  // A sum in the subnormal range is exact: both operands are multiples of
  // 2^-16434 and the sum has at most 52 significant bits.
  return Normalized(r, x.e);
}

WideFloat Mul(WideFloat x, WideFloat y) {
  if (std::isnan(x.m) || std::isnan(y.m)) {
    return Special(PickNaN(x.m, y.m));
  }
  const bool negative = SignOf(x.m) != SignOf(y.m);
  if (!x.IsFiniteNonZero() || !y.IsFiniteNonZero()) {
    const bool zero = x.m == 0 || y.m == 0;
    const bool inf = std::isinf(x.m) || std::isinf(y.m);
    if (zero && inf) {
      return Special(DefaultNaN());
    }
    return inf ? Inf(negative) : Zero(negative);
  }
  const double r = x.m * y.m;  // in [1, 4), rounded to 53 bits
  const int32_t e = x.e + y.e + (std::fabs(r) >= 2 ? 1 : 0);
  if (e < kMinExp) {
    return Tiny(x.m, y.m, x.e + y.e + kEdgeOffset, false, negative);
  }
  return Normalized(r, x.e + y.e);
}

WideFloat Div(WideFloat x, WideFloat y) {
  if (std::isnan(x.m) || std::isnan(y.m)) {
    return Special(PickNaN(x.m, y.m));
  }
  const bool negative = SignOf(x.m) != SignOf(y.m);
  if (!x.IsFiniteNonZero() || !y.IsFiniteNonZero()) {
    const bool x_inf = std::isinf(x.m);
    const bool y_inf = std::isinf(y.m);
    if ((x_inf && y_inf) || (x.m == 0 && y.m == 0)) {
      return Special(DefaultNaN());
    }
    if (x_inf || y.m == 0) {
      return Inf(negative);
    }
    return Zero(negative);  // x zero or y infinite
  }
  const double r = x.m / y.m;  // in (1/2, 2), rounded to 53 bits
  const int32_t e = x.e - y.e - (std::fabs(r) < 1 ? 1 : 0);
  if (e < kMinExp) {
    return Tiny(x.m, y.m, x.e - y.e + kEdgeOffset, true, negative);
  }
  return Normalized(r, x.e - y.e);
}

}  // namespace tovel::wide

#include "plan/rounding.h"

#include <bit>
#include <cmath>
#include <numeric>

#include "arith/field_value.h"
#include "arith/wide_float.h"

namespace tovel::plan {
namespace {

using internal::Multiply;

// (high * 2^64 + low) / c for high < c, one bit at a time; the remainder
// stays below c, and a bit shifted out of it means it exceeded 2^64 > c.
internal::QuotientRemainder LongDivide(uint64_t high, uint64_t low, uint64_t c) {
  uint64_t remainder = high;
  uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const bool overflow = (remainder >> 63) != 0;
    remainder = (remainder << 1) | ((low >> bit) & 1);
    quotient <<= 1;
    if (overflow || remainder >= c) {
      remainder -= c;
      quotient |= 1;
    }
  }
  return {quotient, remainder};
}

// value *= factor, or false when the product needs more than 64 bits.
bool MultiplyInPlace(uint64_t& value, uint64_t factor) {
  uint64_t high = 0;
  uint64_t low = 0;
  Multiply(value, factor, high, low);
  value = low;
  return high == 0;
}

// fraction *= prime (2 or 5), cancelling against the denominator first.
bool ScaleUp(Fraction& f, uint64_t prime) {
  if (f.denominator % prime == 0) {
    f.denominator /= prime;
    return true;
  }
  return MultiplyInPlace(f.numerator, prime);
}

// fraction /= prime (2 or 5), cancelling against the numerator first.
bool ScaleDown(Fraction& f, uint64_t prime) {
  if (f.numerator % prime == 0) {
    f.numerator /= prime;
    return true;
  }
  return MultiplyInPlace(f.denominator, prime);
}

// Powers of ten beyond which a nonzero rate cannot fit 64-bit parts.
constexpr int64_t kMaxDecimalShift = 60;

// Amounts worked in integers stay below this many minor units.
constexpr int64_t kMaxMinorUnits = int64_t{1} << 62;

// The exact value of a decimal number times a multiplier and a power of
// ten, taken apart at the units point: the whole units (when they stay below
// 2^63), the first digit after the point, and whether any digit after that
// one is nonzero.
struct ScaledDecimal {
  uint64_t whole;
  bool too_large;
  uint64_t first_dropped;
  bool rest_nonzero;
};

// number * multiplier * 10^power, for multiplier below 2^60. The product of
// the digits and the multiplier is formed digit by digit from the least
// significant end, each digit landing at its place value, so that no text
// is too long and no exponent too large or too small.
ScaledDecimal ScaleDecimal(const ScannedDecimal& number, uint64_t multiplier, int64_t power) {
  constexpr uint64_t kLargest = static_cast<uint64_t>(INT64_MAX);
  ScaledDecimal out{0, false, 0, false};
  // The place value 10^position of the next digit of the product.
  int64_t position = power + number.exponent - static_cast<int64_t>(number.fraction_digits.size());
  const auto put = [&](uint64_t digit) {
    if (position < -1) {
      out.rest_nonzero = out.rest_nonzero || digit != 0;
    } else if (position == -1) {
      out.first_dropped = digit;
    } else if (digit != 0 && !out.too_large) {
      uint64_t value = digit;
      for (int64_t k = 0; k < position && !out.too_large; ++k) {
        out.too_large = value > kLargest / 10;
        value *= 10;
      }
      out.too_large = out.too_large || value > kLargest - out.whole;
      out.whole += out.too_large ? 0 : value;
    }
    ++position;
  };
  uint64_t carry = 0;  // stays below the multiplier
  const auto step = [&](char c) {
    const uint64_t product = static_cast<uint64_t>(c - '0') * multiplier + carry;
    put(product % 10);
    carry = product / 10;
  };
  for (auto c = number.fraction_digits.rbegin(); c != number.fraction_digits.rend(); ++c) {
    step(*c);
  }
  for (auto c = number.integer_digits.rbegin(); c != number.integer_digits.rend(); ++c) {
    step(*c);
  }
  for (; carry != 0; carry /= 10) {
    put(carry % 10);
  }
  return out;
}

// A scaled decimal rounded to a multiple of unit in the mode's direction,
// or nothing at 2^62 and beyond.
std::optional<int64_t> RoundScaled(const ScaledDecimal& value, uint64_t unit, RoundMode mode) {
  if (value.too_large) {
    return std::nullopt;
  }
  const uint64_t quotient = value.whole / unit;
  const uint64_t remainder = value.whole % unit;
  const bool fraction = value.first_dropped != 0 || value.rest_nonzero;
  uint64_t units = quotient;
  switch (mode) {
    case RoundMode::kNone:
    case RoundMode::kFloor:
      break;
    case RoundMode::kCeiling:
      units += remainder != 0 || fraction ? 1 : 0;
      break;
    case RoundMode::kNearest:
      // remainder + fraction >= unit / 2: for an even unit the fraction
      // cannot tip it; for a unit of 1 the fraction alone decides.
      units += 2 * remainder + (value.first_dropped >= 5 ? 1 : 0) >= unit ? 1 : 0;
      break;
  }
  if (units > static_cast<uint64_t>(kMaxMinorUnits - 1) / unit) {
    return std::nullopt;
  }
  return static_cast<int64_t>(units * unit);
}

// Whether a scanned number is below zero (a negative zero is zero).
bool IsNegative(const ScannedDecimal& number) {
  if (!number.negative) {
    return false;
  }
  for (std::string_view part : {number.integer_digits, number.fraction_digits}) {
    if (part.find_first_not_of('0') != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

constexpr Rounding None() {
  return {RoundMode::kNone, 100};
}
constexpr Rounding Yen(RoundMode mode) {
  return {mode, 100};
}
constexpr Rounding Cent(RoundMode mode) {
  return {mode, 1};
}

constexpr Preset kPresets[] = {
    {"exact", {None(), None(), LastRepayment::kClears}, "the calculator's own doubles"},
    {"yen-floor",
     {Yen(RoundMode::kFloor), Yen(RoundMode::kFloor), LastRepayment::kClears},
     "Japanese lenders' schedules"},
    {"yen-floor-level",
     {Yen(RoundMode::kFloor), Yen(RoundMode::kFloor), LastRepayment::kLevel},
     "totals quoted as instalment x count"},
    {"yen-ceiling",
     {Yen(RoundMode::kCeiling), Yen(RoundMode::kFloor), LastRepayment::kClears},
     "lenders that round the instalment up"},
    {"yen-nearest",
     {Yen(RoundMode::kNearest), Yen(RoundMode::kNearest), LastRepayment::kClears},
     "lenders that round half up"},
    {"cent",
     {Cent(RoundMode::kNearest), Cent(RoundMode::kNearest), LastRepayment::kClears},
     "financial calculators that round each period"},
};

}  // namespace

int64_t RoundingPolicy::minor_unit() const {
  return installment.unit == 1 || interest.unit == 1 ? 1 : 100;
}

std::span<const Preset> Presets() {
  return kPresets;
}

std::optional<RoundingPolicy> FindPreset(std::string_view name) {
  for (const Preset& p : kPresets) {
    if (p.name == name) {
      return p.policy;
    }
  }
  return std::nullopt;
}

std::string_view PresetName(const RoundingPolicy& policy) {
  for (const Preset& p : kPresets) {
    if (p.policy == policy) {
      return p.name;
    }
  }
  return {};
}

std::optional<int64_t> RoundToUnit(double value, int64_t minor, Rounding rounding) {
  if (!(value >= 0) || !std::isfinite(value)) {
    return std::nullopt;
  }
  if (value == 0) {
    return 0;
  }
  // value = mantissa * 2^exponent exactly, in minor units: scaled * 2^exponent.
  const wide::BinaryParts parts = wide::SplitBinary(value);
  const int exponent = parts.exponent;
  const uint64_t scaled = parts.significand * static_cast<uint64_t>(100 / minor);  // < 2^60
  // An unrounded amount in an integer plan is cut to the minor unit.
  const uint64_t unit =
      rounding.mode == RoundMode::kNone ? 1 : static_cast<uint64_t>(rounding.unit / minor);
  const RoundMode mode = rounding.mode;
  uint64_t units = 0;  // the result in whole units
  if (exponent >= 0) {
    if (exponent >= 62 || (scaled >> (62 - exponent)) != 0) {
      return std::nullopt;
    }
    const uint64_t whole = scaled << exponent;
    units = internal::RoundQuotient(whole / unit, whole % unit, unit, mode);
  } else {
    const int shift = -exponent;
    if (shift >= 64) {
      // Less than 2^-4 of a minor unit: below half of any unit, not zero.
      units = mode == RoundMode::kCeiling ? 1 : 0;
    } else {
      // value / unit = quotient + (remainder + fraction) / unit, where the
      // fraction = low / 2^shift is below 1.
      const uint64_t high = scaled >> shift;
      const uint64_t low = scaled & ((uint64_t{1} << shift) - 1);
      const uint64_t quotient = high / unit;
      const uint64_t remainder = high % unit;
      switch (mode) {
        case RoundMode::kNone:
        case RoundMode::kFloor:
          units = quotient;
          break;
        case RoundMode::kCeiling:
          units = remainder != 0 || low != 0 ? quotient + 1 : quotient;
          break;
        case RoundMode::kNearest: {
          // Compare 2 * (remainder + low / 2^shift) with unit: twice the
          // fraction is a whole part (0 or 1) and a rest.
          const uint64_t twice_low = low << 1;  // below 2^(shift + 1) <= 2^64
          const uint64_t doubled = 2 * remainder + (twice_low >> shift);
          units = doubled >= unit ? quotient + 1 : quotient;
          break;
        }
      }
    }
  }
  if (units > static_cast<uint64_t>(kMaxMinorUnits) / unit) {
    return std::nullopt;
  }
  return static_cast<int64_t>(units * unit);
}

std::optional<int64_t> RoundDecimalToUnit(const ScannedDecimal& number, int64_t minor,
                                          Rounding rounding) {
  if (IsNegative(number)) {
    return std::nullopt;
  }
  const uint64_t unit =
      rounding.mode == RoundMode::kNone ? 1 : static_cast<uint64_t>(rounding.unit / minor);
  return RoundScaled(ScaleDecimal(number, static_cast<uint64_t>(100 / minor), 0), unit,
                     rounding.mode);
}

std::optional<int64_t> ExactDecimalUnits(const ScannedDecimal& number, int64_t minor) {
  const ScaledDecimal scaled = ScaleDecimal(number, static_cast<uint64_t>(100 / minor), 0);
  if (IsNegative(number) || scaled.first_dropped != 0 || scaled.rest_nonzero) {
    return std::nullopt;
  }
  return RoundScaled(scaled, 1, RoundMode::kFloor);
}

std::optional<int64_t> RoundedShare(int64_t units, const ScannedDecimal& percent, int64_t unit,
                                    RoundMode mode) {
  if (IsNegative(percent) || units < 0 || units >= (int64_t{1} << 60)) {
    return std::nullopt;
  }
  return RoundScaled(ScaleDecimal(percent, static_cast<uint64_t>(units), -2),
                     static_cast<uint64_t>(unit), mode);
}

std::optional<Fraction> ExactPeriodRate(std::string_view rate_text, int64_t per_year) {
  const std::optional<ScannedDecimal> number = ScanDecimal(rate_text, ScanMode::kStrict);
  if (!number || number->negative || per_year <= 0) {
    return std::nullopt;
  }
  // The mantissa's digits without the point and without leading zeros;
  // trailing zeros are held back and become a power of ten.
  uint64_t mantissa = 0;
  int significant = 0;
  int64_t shift = number->exponent - static_cast<int64_t>(number->fraction_digits.size());
  int64_t trailing_zeros = 0;
  for (std::string_view part : {number->integer_digits, number->fraction_digits}) {
    for (char c : part) {
      if (c == '0') {
        if (significant > 0) {
          ++trailing_zeros;  // kept aside until a nonzero digit follows
        }
        continue;
      }
      // Zeros held back become digits now that a nonzero digit follows.
      for (; trailing_zeros > 0; --trailing_zeros) {
        if (++significant > 19) {
          return std::nullopt;
        }
        mantissa *= 10;
      }
      if (++significant > 19) {
        return std::nullopt;
      }
      mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
    }
  }
  shift += trailing_zeros;
  if (mantissa == 0) {
    return Fraction{0, 1};
  }
  if (shift > kMaxDecimalShift || shift < -kMaxDecimalShift) {
    return std::nullopt;
  }
  Fraction f{mantissa, static_cast<uint64_t>(per_year)};
  if (!MultiplyInPlace(f.denominator, 100)) {
    return std::nullopt;
  }
  for (int64_t k = 0; k < shift; ++k) {
    if (!ScaleUp(f, 2) || !ScaleUp(f, 5)) {
      return std::nullopt;
    }
  }
  for (int64_t k = 0; k > shift; --k) {
    if (!ScaleDown(f, 2) || !ScaleDown(f, 5)) {
      return std::nullopt;
    }
  }
  const uint64_t divisor = std::gcd(f.numerator, f.denominator);
  return Fraction{f.numerator / divisor, f.denominator / divisor};
}

std::optional<int64_t> RoundedProduct(int64_t value, Fraction rate, int64_t unit, RoundMode mode) {
  uint64_t divisor = rate.denominator;
  if (value < 0 || unit <= 0 || !MultiplyInPlace(divisor, static_cast<uint64_t>(unit))) {
    return std::nullopt;
  }
  const std::optional<internal::QuotientRemainder> q =
      internal::MulDiv(static_cast<uint64_t>(value), rate.numerator, divisor);
  if (!q) {
    return std::nullopt;
  }
  const uint64_t units = internal::RoundQuotient(q->quotient, q->remainder, divisor, mode);
  if (units > static_cast<uint64_t>(kMaxMinorUnits) / static_cast<uint64_t>(unit)) {
    return std::nullopt;
  }
  return static_cast<int64_t>(units) * unit;
}

namespace internal {

std::optional<QuotientRemainder> MulDiv(uint64_t a, uint64_t b, uint64_t c) {
  uint64_t high = 0;
  uint64_t low = 0;
  Multiply(a, b, high, low);
  if (high == 0) {
    return QuotientRemainder{low / c, low % c};
  }
  if (high >= c) {
    return std::nullopt;  // the quotient needs more than 64 bits
  }
  return LongDivide(high, low, c);
}

Divisor::Divisor(uint64_t d)
    : d_(d), shift_(std::countl_zero(d)), normalized_(d << shift_), reciprocal_(0) {
  // 2^128 - 1 - 2^64 * normalized = (2^64 - 1 - normalized) * 2^64 + 2^64 - 1,
  // whose high word is below normalized (its top bit is set).
#if TOVEL_WIDE_MULTIPLY
  __extension__ typedef unsigned __int128 Wide;
  reciprocal_ =
      static_cast<uint64_t>(((static_cast<Wide>(~normalized_) << 64) | ~uint64_t{0}) / normalized_);
#else
  reciprocal_ = LongDivide(~normalized_, ~uint64_t{0}, normalized_).quotient;
#endif
}

}  // namespace internal

}  // namespace tovel::plan

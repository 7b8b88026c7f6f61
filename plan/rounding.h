// How a repayment plan rounds its amounts: a stated policy, with named
// presets for the conventions lenders and calculators use.
//
// A policy rounds two things, each to a multiple of a unit (0.01, 1 or 100)
// in one direction:
//   the instalment: the calculator's level instalment (or, for
//     equal-principal repayment, the principal part PRINCIPAL / COUNT);
//   each period's interest: balance * RATE / (100 * PER-YEAR), with RATE
//     exactly as written in decimal, computed in integers.
// Directions: floor (toward zero: amounts are never negative), ceiling, and
// nearest, whose ties go up (四捨五入: 0.5 of a unit goes to the next unit).
// An interest that is not rounded is the plain double product of the
// calculator (no integers); then every amount is a double and the schedule
// is the calculator's own arithmetic.
//
// A rounded interest makes the plan one of integers, and an integer plan
// needs a rounded instalment: "instalment=none" with a rounded interest is
// refused (plan/schedule.h, kInstallmentNotRounded) rather than cut to the
// integers' unit, which would show 88.85 as 88.00. "instalment=floor:0.01"
// (or nearest:0.01) keeps the cents.
//
// What is rounded is the exact value: the calculator's instalment by the
// double's own binary value, a stated amount (an instalment, a prepayment)
// by the decimal number as written, so 1000.53 is 1000.53 to the cent,
// though the double nearest to it lies below.
//
// The last repayment either clears the balance (it repays what is left with
// its interest, and a row whose principal part would reach the balance ends
// the schedule early), or stays level: every instalment is the rounded one,
// the total is instalment x COUNT, and the balance the level instalments
// leave after the last row (positive: still owed; negative: overpaid) is
// shown as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "arith/field_value.h"

namespace tovel::plan {

enum class RoundMode { kNone, kFloor, kNearest, kCeiling };

// A unit, in hundredths: 1 is 0.01, 100 is 1 (a yen), 10000 is 100.
struct Rounding {
  RoundMode mode = RoundMode::kNone;
  int64_t unit = 100;
  bool operator==(const Rounding&) const = default;
};

enum class LastRepayment { kClears, kLevel };

struct RoundingPolicy {
  Rounding installment;
  Rounding interest;
  LastRepayment last = LastRepayment::kClears;
  bool operator==(const RoundingPolicy&) const = default;

  // Whether the plan is worked in integers (the interest is rounded).
  bool integral() const { return interest.mode != RoundMode::kNone; }
  // The integers' unit in hundredths: 1 when any rounding is to 0.01, else
  // 100 (whole yen, and amounts up to 2^53 yen).
  int64_t minor_unit() const;
};

struct Preset {
  std::string_view name;
  RoundingPolicy policy;
  std::string_view description;  // what it is for, in a word or two
};

// Every named preset, the default ("exact") first.
std::span<const Preset> Presets();

// The preset of this name, or nothing.
std::optional<RoundingPolicy> FindPreset(std::string_view name);

// The name of a policy's preset; empty for a policy that has none.
std::string_view PresetName(const RoundingPolicy& policy);

// value (finite, >= 0) in units of `minor` hundredths, rounded to a
// multiple of rounding.unit hundredths in the rounding's direction, exactly
// (the double's own binary value decides, ties included). Nothing when the
// result would reach 2^62 minor units. kNone rounds down to the minor unit.
std::optional<int64_t> RoundToUnit(double value, int64_t minor, Rounding rounding);

// The same for a decimal number as written (ScanDecimal), from its digits:
// no binary rounding comes between. Nothing for a negative number (-0 is
// 0) or a result that would reach 2^62 minor units.
std::optional<int64_t> RoundDecimalToUnit(const ScannedDecimal& number, int64_t minor,
                                          Rounding rounding);

// The decimal number as a whole number of minor units, or nothing when it
// is negative, is not one (8.53 is 853 hundredths; 8.535 is none) or
// reaches 2^62.
std::optional<int64_t> ExactDecimalUnits(const ScannedDecimal& number, int64_t minor);

// percent % of `units` minor units (units * percent / 100, the percentage
// exactly as written), rounded to a multiple of `unit` minor units in the
// mode's direction. Nothing for a negative percentage or a result that
// would reach 2^62.
std::optional<int64_t> RoundedShare(int64_t units, const ScannedDecimal& percent, int64_t unit,
                                    RoundMode mode);

// numerator / denominator of 64-bit parts.
struct Fraction {
  uint64_t numerator;
  uint64_t denominator;
};

// RATE / (100 * per_year) as a reduced fraction, from the rate's decimal
// text in the field grammar (strict, not negative). Nothing when either part
// needs more than 64 bits or the text is not such a number.
std::optional<Fraction> ExactPeriodRate(std::string_view rate_text, int64_t per_year);

// value * rate rounded to a multiple of unit (all in the same minor units),
// exactly, or nothing when it does not fit 63 bits.
std::optional<int64_t> RoundedProduct(int64_t value, Fraction rate, int64_t unit, RoundMode mode);

namespace internal {

// quotient + the rounding of remainder / divisor (0 <= remainder < divisor)
// in the mode's direction: the last step of every rounded division.
constexpr uint64_t RoundQuotient(uint64_t quotient, uint64_t remainder, uint64_t divisor,
                                 RoundMode mode) {
  // Two tests rather than a switch: this runs for every row's interest.
  if (mode == RoundMode::kCeiling) {
    return remainder != 0 ? quotient + 1 : quotient;
  }
  if (mode == RoundMode::kNearest) {
    // remainder / divisor >= 1/2, without overflow.
    return remainder >= divisor - remainder ? quotient + 1 : quotient;
  }
  return quotient;  // kNone, kFloor
}

// a * b for 64-bit integers: the high and low halves of the 128-bit product
// (one instruction where the processor has a 64-bit multiply-high).
#if defined(__SIZEOF_INT128__) && (defined(__x86_64__) || defined(__aarch64__))
#define TOVEL_WIDE_MULTIPLY 1
#else
#define TOVEL_WIDE_MULTIPLY 0
#endif
inline void Multiply(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
#if TOVEL_WIDE_MULTIPLY
  __extension__ typedef unsigned __int128 Wide;  // GCC's and Clang's
  const Wide product = static_cast<Wide>(a) * b;
  high = static_cast<uint64_t>(product >> 64);
  low = static_cast<uint64_t>(product);
#else
  constexpr uint64_t kMask = 0xFFFFFFFFu;
  const uint64_t a0 = a & kMask, a1 = a >> 32;
  const uint64_t b0 = b & kMask, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t middle = (p00 >> 32) + (p01 & kMask) + (p10 & kMask);
  low = (middle << 32) | (p00 & kMask);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
#endif
}

// floor(a * b / c) and the remainder, for c > 0, if the quotient is below 2^64.
struct QuotientRemainder {
  uint64_t quotient;
  uint64_t remainder;
};
std::optional<QuotientRemainder> MulDiv(uint64_t a, uint64_t b, uint64_t c);

// A divisor fixed in advance (a rate's, used for every row's interest), with
// its reciprocal: floor(a * b / d) then costs two or three multiplications
// and at most two corrections (Moller and Granlund, "Improved division by
// invariant integers", IEEE Trans. Computers 60(2), 2011, algorithm 4), where
// a division instruction per row was most of a schedule's time, and 64
// shift-and-subtract steps where the product needs its high word.
class Divisor {
 public:
  explicit Divisor(uint64_t d);  // d > 0

  uint64_t value() const { return d_; }

  // floor(a * b / d) and the remainder; the quotient must fit 64 bits
  // (a * b < d * 2^64), as the callers' ranges make sure.
  QuotientRemainder DivideProduct(uint64_t a, uint64_t b) const {
    uint64_t high = 0;
    uint64_t low = 0;
    Multiply(a, b, high, low);
    // The dividend shifted as the divisor was: the quotient stays, the
    // remainder is shifted too.
    const uint64_t u1 = shift_ == 0 ? high : (high << shift_) | (low >> (64 - shift_));
    const uint64_t u0 = low << shift_;
    // (q1, q0) = reciprocal * u1 + (u1, u0); q1 + 1 is the quotient or one
    // above it, and at most one correction each way brings it right.
    uint64_t q1 = 0;
    uint64_t q0 = 0;
    Multiply(reciprocal_, u1, q1, q0);
    q0 += u0;
    q1 += u1 + (q0 < u0 ? 1 : 0) + 1;
    uint64_t r = u0 - q1 * normalized_;
    if (r > q0) {
      --q1;
      r += normalized_;
    }
    if (r >= normalized_) {
      ++q1;
      r -= normalized_;
    }
    return {q1, r >> shift_};
  }

 private:
  uint64_t d_;
  int shift_;            // d << shift_ has its top bit set
  uint64_t normalized_;  // d << shift_
  uint64_t reciprocal_;  // floor((2^128 - 1) / normalized_) - 2^64
};

}  // namespace internal

}  // namespace tovel::plan

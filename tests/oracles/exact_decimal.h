// Test oracle: the exact decimal value of a double, worked out with plain
// schoolbook big-integer arithmetic (no floating point and no library
// conversion), and the two-decimal amount text derived from it.
#pragma once

#include <cstdint>
#include <string>

namespace tovel::test {

// The exact decimal value of a finite double's magnitude, as integer digits
// (at least "0") and fraction digits (none for an integer).
struct ExactDecimal {
  std::string integer;
  std::string fraction;
};
ExactDecimal ExactDecimalOf(double value);

// The exact decimal value of mantissa * 2^exponent.
ExactDecimal ExactBinaryValue(uint64_t mantissa, int exponent);

// Amount text of a finite double built from its exact value: 17 significant
// digits rounded half up by the 18th, then cents rounded half up by the
// thousandths, "-" for a set sign bit unless the value is zero.
std::string ReferenceAmountText(double value);

}  // namespace tovel::test

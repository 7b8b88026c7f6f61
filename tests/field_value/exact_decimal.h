// Test oracle: the exact decimal value of a double, worked out with plain
// schoolbook big-integer arithmetic (no floating point and no library
// conversion), and the two-decimal amount text derived from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The double nearest to a decimal number written [-]digits[.digits][e[+-]digits]
// (ties to the even neighbour, +/-infinity from the midpoint above the
// largest double on), decided by exact comparisons of the number with the
// midpoints between neighbouring doubles. The search starts at guess, which
// may be any double, however wrong; its sign is ignored.
double NearestDouble(std::string_view number, double guess);

// The reference for a decimal number in the form [-]digits[.digits][e[-]digits]:
// the nearest double decided exactly (NearestDouble), from the C library's
// strtod as a first guess moved one unit off, so that every case goes through
// the exact decision. A library conversion may itself round on the x87 unit
// at 64-bit precision (as mingw-w64's do in a 32-bit process). Never changes
// the "C" locale.
double ReferenceDecimal(const std::string& number);

}  // namespace tovel::test

// Test oracle: the double nearest to a decimal number, decided by exact
// comparisons with the midpoints between neighbouring doubles (the exact
// decimal values of exact_decimal.h), so no floating-point conversion of a
// library decides it.
#pragma once

#include <string>
#include <string_view>

namespace tovel::test {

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

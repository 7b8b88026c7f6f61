// The leading digits of a double's exact decimal expansion, for the amount
// text of arith/field_value.h.
#pragma once

#include <cstdint>

namespace tovel::internal {

inline constexpr int kLeadingDigitCount = 18;

struct LeadingDigits {
  char digits[kLeadingDigitCount];  // '0'-'9', the first one not '0'
  int power;                        // the place value of the first digit is 10^power
};

// The first 18 significant digits of the exact decimal expansion of a
// positive finite double, cut there (never rounded), padded with zeros when
// the expansion is shorter.
LeadingDigits ExactLeadingDigits(double magnitude);

}  // namespace tovel::internal

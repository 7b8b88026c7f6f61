// A double's exact decimal expansion: its leading digits, for the amount
// text of arith/field_value.h, and its text with a given number of
// decimals, for the rate the plan's answers print.
#pragma once

#include <cstdint>
#include <string>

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

// A non-negative finite double with `decimals` digits after the point (none
// and no point for 0), rounded to nearest from its exact expansion, ties to
// even: the text std::to_chars(..., std::chars_format::fixed, decimals)
// writes, without the library's power tables.
std::string FixedDecimalText(double magnitude, int decimals);

}  // namespace tovel::internal

// Conversions between the text of a dialog field and a number. None of them
// fails or reports anything; the rules below say what any text reads as.
//
// Character classes are fixed bytes, independent of locale and code page:
// white space is exactly 0x09-0x0D and 0x20, digits are "0"-"9", and no byte
// of 0x80 or above is either (a double-byte character ends a number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovel {

// Size of the buffer through which a field's text is read: at most 1023
// bytes of text and a terminating zero byte.
constexpr std::size_t kFieldTextCapacity = 1024;

// Longest text FormatAmount produces: "-", 309 integer digits, ".", 2 digits.
constexpr std::size_t kMaxAmountTextLength = 313;

// Leading white space, then the longest prefix of the form
//   [+-] digits [. digits] [(e|E|d|D) [+-] digits]
// with at least one mantissa digit; the rest is ignored. Returns the double
// nearest to that decimal number (correctly rounded), +/-infinity when it is
// too large, a subnormal or a zero of its sign when it is too small. No
// mantissa digit at all reads as +0.0; "-0" reads as -0.0.
double ParseDecimalField(std::string_view text);

// Leading white space, an optional sign, then decimal digits up to the first
// other byte; no digits read as 0. A value beyond the int32_t range saturates
// to INT32_MAX or INT32_MIN.
int32_t ParseIntegerField(std::string_view text);

// Fixed-point text with two decimals: the magnitude is cut to 17 significant
// digits (the 18th digit of the exact decimal expansion rounds half up; later
// positions written as 0), then to two decimals (the first dropped digit
// rounds half up). A set sign bit gives a leading "-" unless the value is
// zero. Infinities and NaNs: "1.#J" / "-1.#J" (infinities, and the default
// NaN -1.#J), "1.#R" / "-1.#R" (other quiet NaNs), "1.#T" / "-1.#T"
// (signalling NaNs). At most kMaxAmountTextLength characters.
std::string FormatAmount(double value);

}  // namespace tovel

// Conversions between the text of a dialog field and a number. None of them
// fails or reports anything; the rules below say what any text reads as.
//
// Character classes are fixed bytes, independent of locale and code page:
// white space is exactly 0x09-0x0D and 0x20, digits are "0"-"9", and no byte
// of 0x80 or above is either (a double-byte character ends a number).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovel {

// Size of the buffer through which a field's text is read: at most 1023
// bytes of text and a terminating zero byte.
constexpr std::size_t kFieldTextCapacity = 1024;

// Longest text FormatAmount produces: "-", 309 integer digits, ".", 2 digits.
constexpr std::size_t kMaxAmountTextLength = 313;

// The digits of every number grammar here: "0"-"9" only.
constexpr bool IsFieldDigit(char c) {
  return c >= '0' && c <= '9';
}

// How much of a text a scan takes. kLenient: leading white space, then the
// longest prefix in the grammar (what a field reads). kStrict: the whole
// text is one number in the grammar, with nothing before or after it.
enum class ScanMode { kLenient, kStrict };

// Exponents are kept up to this magnitude: far beyond any that can still
// matter, small enough that adding a digit count cannot overflow.
constexpr int64_t kMaxScannedExponent = int64_t{1} << 40;

// A number of the decimal grammar, taken apart:
//   [+-] (digits [. [digits]] | . digits) [(e|E|d|D) [+-] digits]
// An exponent counts only with at least one digit after its letter and sign;
// "1e+" is the number 1 followed by other text.
struct ScannedDecimal {
  bool negative;                     // a "-" before the digits
  std::string_view integer_digits;   // before the point; may be empty
  std::string_view fraction_digits;  // after the point; may be empty
  int64_t exponent;  // the written exponent, clamped to +/-kMaxScannedExponent; 0 if none
  std::size_t end;   // offset just past the number's last byte
};

// The number at the start of text (after white space when lenient), or
// nothing when there is no mantissa digit (or, strict, when anything else
// is left over).
std::optional<ScannedDecimal> ScanDecimal(std::string_view text, ScanMode mode);

// A whole number: [+-] digits.
struct ScannedInteger {
  bool negative;
  std::string_view digits;  // at least one
  std::size_t end;
};

// The whole number at the start of text, as ScanDecimal reads decimals.
std::optional<ScannedInteger> ScanInteger(std::string_view text, ScanMode mode);

// Leading white space, then the longest prefix of the form
//   [+-] digits [. digits] [(e|E|d|D) [+-] digits]
// with at least one mantissa digit (5. and .5 both count); the rest is
// ignored, so "1,000" reads as 1, "1e+" as 1 and "1+5" as 1. There are no
// words for infinity or NaN and no hexadecimal. Returns the double nearest
// to that decimal number (correctly rounded, ties to even, for any number
// of digits), +/-infinity when it is too large, the nearest subnormal or a
// zero of its sign when it is too small. No mantissa digit at all reads as
// +0.0, also after a "-"; "-0" reads as -0.0. Reads only within the view,
// which may be of any length.
double ParseDecimalField(std::string_view text);

// Leading white space, an optional sign, then decimal digits up to the first
// other byte ("12.9" reads as 12, "1e3" as 1); no digits read as 0. A value
// beyond the int32_t range saturates to INT32_MAX or INT32_MIN, however many
// digits it has.
int32_t ParseIntegerField(std::string_view text);

// Fixed-point text with two decimals, [-]digits.dd, no exponent, grouping or
// plus sign. The magnitude is first cut to 17 significant digits, rounded
// half up by the 18th digit of its exact decimal expansion, later positions
// written as 0 (2^70 gives 1180591620717411300000.00); that digit string is
// then rounded half up to two decimals by its first dropped digit (2.675,
// whose 17 digits are 2.6749999999999998, gives 2.67; 0.105 gives 0.11). A
// set sign bit gives a leading "-" unless the value is zero (-0.001 gives
// -0.00, -0.0 gives 0.00). Infinities and NaNs: "1.#J" / "-1.#J"
// (infinities, and the default NaN 0xFFF8000000000000 gives -1.#J),
// "1.#R" / "-1.#R" (other quiet NaNs), "1.#T" / "-1.#T" (signalling NaNs),
// by the sign bit. At most kMaxAmountTextLength characters. Locale-free and
// the same on every platform.
std::string FormatAmount(double value);

}  // namespace tovel

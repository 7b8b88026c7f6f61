// The strict reading of a field's text, as tovel-calc takes its arguments
// and the page takes the fields of a schedule: the whole text must be one
// number of the field grammar (arith/field_value.h), with nothing before or
// after it, and no longer than a field holds, so that an accepted text means
// exactly what it means typed into the calculator's field. Where the field
// readers take whatever number a text begins with, these refuse every other
// text and say why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "arith/field_value.h"

namespace tovel {

// The longest text a strict reader takes: what a field holds, 1023 bytes.
constexpr std::size_t kMaxStrictTextLength = kFieldTextCapacity - 1;

// Why a text is refused. The first that applies, in this order.
enum class StrictProblem {
  kEmpty,           // no text at all
  kTooLong,         // more than kMaxStrictTextLength bytes
  kNotNumber,       // a decimal: not, in full, one number of the decimal grammar
  kNotWholeNumber,  // a count: not, in full, [+-] digits
  kNegative,        // a count with a minus sign and a value other than 0 ("-0" is 0)
  kTooLarge,        // a count above the most allowed
  kTooSmall,        // a count below the least allowed
};

// Nothing when text is, in full, a number of the decimal grammar
//   [+-] (digits [. [digits]] | . digits) [(e|E|d|D) [+-] digits]
// of at most kMaxStrictTextLength bytes; otherwise kEmpty, kTooLong or
// kNotNumber.
std::optional<StrictProblem> StrictDecimalProblem(std::string_view text);

// A strict decimal's value: what ParseDecimalField reads from it (an
// infinity when it is too large for a double). Nothing, with why set, when
// StrictDecimalProblem refuses the text.
std::optional<double> ReadStrictDecimal(std::string_view text, StrictProblem& why);

// A count: [+-] digits, at most kMaxStrictTextLength bytes, its value from
// least to most (0 <= least <= most). Nothing, with why set, otherwise:
// kEmpty, kTooLong, kNotWholeNumber, kNegative, kTooLarge (above most, also
// for any number of digits), kTooSmall (below least, "-0" included).
std::optional<int32_t> ReadStrictCount(std::string_view text, StrictProblem& why, int32_t least = 0,
                                       int32_t most = std::numeric_limits<int32_t>::max());

}  // namespace tovel

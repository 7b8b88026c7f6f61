// The texts a schedule is made of, checked as tovel-calc checks its
// arguments, so that the page computes nothing from a text the command line
// would refuse: without white space at either end, each text must be one
// number of the field grammar (arith/field_value.h, strict) of at most
// 1,023 bytes, the two counts whole numbers from 1 to 2^31 - 1.
#pragma once

#include <optional>
#include <string_view>

namespace tovel::web {

enum class FieldProblem {
  kEmpty,      // nothing but white space
  kTooLong,    // an amount or rate longer than the 1,023 bytes a field holds
  kNotNumber,  // not one number of the decimal grammar
  kNotWhole,   // a count that is not one whole number
  kNegative,   // a count below 0
  kTooLarge,   // a count above 2^31 - 1
  kTooSmall,   // a count of 0
};

// The problem's code in the page's protocol ("empty", "too-long", ...).
std::string_view ProblemCode(FieldProblem problem);

// text without the white space at either end that a field reader skips
// before a number and a shell strips from an argument.
std::string_view Trimmed(std::string_view text);

// Why a trimmed amount or rate text is not one a schedule takes.
std::optional<FieldProblem> CheckDecimalText(std::string_view text);

// Why a trimmed count text (repayments per year, number of repayments) is
// not one a schedule takes.
std::optional<FieldProblem> CheckCountText(std::string_view text);

}  // namespace tovel::web

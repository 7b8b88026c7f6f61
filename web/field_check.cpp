#include "web/field_check.h"

#include <cstdint>

#include "arith/field_value.h"

namespace tovel::web {

std::string_view ProblemCode(FieldProblem problem) {
  switch (problem) {
    case FieldProblem::kEmpty:
      return "empty";
    case FieldProblem::kTooLong:
      return "too-long";
    case FieldProblem::kNotNumber:
      return "not-number";
    case FieldProblem::kNotWhole:
      return "not-whole";
    case FieldProblem::kNegative:
      return "negative";
    case FieldProblem::kTooLarge:
      return "too-large";
    case FieldProblem::kTooSmall:
      return "too-small";
  }
  return "not-number";
}

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::optional<FieldProblem> CheckDecimalText(std::string_view text) {
  if (text.empty()) {
    return FieldProblem::kEmpty;
  }
  if (text.size() > kFieldTextCapacity - 1) {
    return FieldProblem::kTooLong;
  }
  if (!ScanDecimal(text, ScanMode::kStrict)) {
    return FieldProblem::kNotNumber;
  }
  return std::nullopt;
}

std::optional<FieldProblem> CheckCountText(std::string_view text) {
  if (text.empty()) {
    return FieldProblem::kEmpty;
  }
  const std::optional<ScannedInteger> number = ScanInteger(text, ScanMode::kStrict);
  if (!number) {
    return FieldProblem::kNotWhole;
  }
  int64_t value = 0;
  for (const char c : number->digits) {
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) {
      break;
    }
  }
  if (number->negative && value != 0) {
    return FieldProblem::kNegative;
  }
  if (value > INT32_MAX) {
    return FieldProblem::kTooLarge;
  }
  if (value == 0) {
    return FieldProblem::kTooSmall;
  }
  return std::nullopt;
}

}  // namespace tovel::web

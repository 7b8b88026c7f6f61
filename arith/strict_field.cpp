#include "arith/strict_field.h"

namespace tovel {

std::optional<StrictProblem> StrictDecimalProblem(std::string_view text) {
  if (text.empty()) {
    return StrictProblem::kEmpty;
  }
  if (text.size() > kMaxStrictTextLength) {
    return StrictProblem::kTooLong;
  }
  if (!ScanDecimal(text, ScanMode::kStrict)) {
    return StrictProblem::kNotNumber;
  }
  return std::nullopt;
}

std::optional<double> ReadStrictDecimal(std::string_view text, StrictProblem& why) {
  if (const std::optional<StrictProblem> problem = StrictDecimalProblem(text)) {
    why = *problem;
    return std::nullopt;
  }
  return ParseDecimalField(text);
}

std::optional<int32_t> ReadStrictCount(std::string_view text, StrictProblem& why, int32_t least,
                                       int32_t most) {
  if (text.empty()) {
    why = StrictProblem::kEmpty;
    return std::nullopt;
  }
  if (text.size() > kMaxStrictTextLength) {
    why = StrictProblem::kTooLong;
    return std::nullopt;
  }
  const std::optional<ScannedInteger> number = ScanInteger(text, ScanMode::kStrict);
  if (!number) {
    why = StrictProblem::kNotWholeNumber;
    return std::nullopt;
  }
  // The value stops growing once it passes most, which decides alike.
  int64_t value = 0;
  for (const char c : number->digits) {
    value = value * 10 + (c - '0');
    if (value > most) {
      break;
    }
  }
  if (number->negative && value != 0) {
    why = StrictProblem::kNegative;
    return std::nullopt;
  }
  if (value > most) {
    why = StrictProblem::kTooLarge;
    return std::nullopt;
  }
  if (value < least) {
    why = StrictProblem::kTooSmall;
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

}  // namespace tovel

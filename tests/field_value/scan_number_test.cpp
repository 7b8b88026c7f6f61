// The one scanner of the number grammar: where a lenient scan stops, which
// texts a strict scan refuses, and the parts it hands on.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "arith/field_value.h"

namespace tovel {
namespace {

// Columns: text; where the lenient scan ends (npos: no number); whether the
// strict scan takes the whole text; then the parts (sign, integer digits,
// fraction digits, exponent) both scans agree on.
struct DecimalRow {
  const char* text;
  std::size_t lenient_end;
  bool strict;
  bool negative;
  const char* integer;
  const char* fraction;
  int64_t exponent;
};
constexpr std::size_t kNone = std::string::npos;

constexpr DecimalRow kDecimalRows[] = {
    {"12.5", 4, true, false, "12", "5", 0},
    {"-.5", 3, true, true, "", "5", 0},
    {"+5.", 3, true, false, "5", "", 0},
    {"1d-3", 4, true, false, "1", "", -3},
    {"7E+08", 5, true, false, "7", "", 8},
    // An exponent letter without digits is not part of the number.
    {"1e", 1, false, false, "1", "", 0},
    {"1e+", 1, false, false, "1", "", 0},
    // White space is skipped only by the lenient scan.
    {" \t5", 3, false, false, "5", "", 0},
    {"1,000", 1, false, false, "1", "", 0},
    {"3.4.5", 3, false, false, "3", "4", 0},
    {"1+5", 1, false, false, "1", "", 0},
    // Exponents beyond any that matters are clamped, not wrapped.
    {"1e99999999999999999999", 22, true, false, "1", "", int64_t{1} << 40},
    {"1e-99999999999999999999", 23, true, false, "1", "", -(int64_t{1} << 40)},
    // No mantissa digit: no number at all.
    {"", kNone, false, false, "", "", 0},
    {".", kNone, false, false, "", "", 0},
    {"-", kNone, false, false, "", "", 0},
    {"e5", kNone, false, false, "", "", 0},
    {"\xEF\xBC\x91", kNone, false, false, "", "", 0},  // a full-width 1
};

TEST(ScanNumberTest, Decimals) {
  for (const DecimalRow& row : kDecimalRows) {
    SCOPED_TRACE(row.text);
    const std::optional<ScannedDecimal> lenient = ScanDecimal(row.text, ScanMode::kLenient);
    const std::optional<ScannedDecimal> strict = ScanDecimal(row.text, ScanMode::kStrict);
    EXPECT_EQ(strict.has_value(), row.strict);
    ASSERT_EQ(lenient.has_value(), row.lenient_end != kNone);
    if (!lenient) {
      continue;
    }
    EXPECT_EQ(lenient->end, row.lenient_end);
    EXPECT_EQ(lenient->negative, row.negative);
    EXPECT_EQ(lenient->integer_digits, row.integer);
    EXPECT_EQ(lenient->fraction_digits, row.fraction);
    EXPECT_EQ(lenient->exponent, row.exponent);
    if (strict) {
      EXPECT_EQ(strict->end, std::string(row.text).size());
      EXPECT_EQ(strict->integer_digits, row.integer);
      EXPECT_EQ(strict->exponent, row.exponent);
    }
  }
}

TEST(ScanNumberTest, Integers) {
  struct Row {
    const char* text;
    std::size_t lenient_end;
    bool strict;
    const char* digits;
  };
  const Row rows[] = {
      {"012", 3, true, "012"},  {"+7", 2, true, "7"},   {"-0", 2, true, "0"},
      {"12.9", 2, false, "12"}, {"1e3", 1, false, "1"}, {" 4", 2, false, "4"},
      {"+", kNone, false, ""},  {"", kNone, false, ""}, {"x1", kNone, false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::optional<ScannedInteger> lenient = ScanInteger(row.text, ScanMode::kLenient);
    EXPECT_EQ(ScanInteger(row.text, ScanMode::kStrict).has_value(), row.strict);
    ASSERT_EQ(lenient.has_value(), row.lenient_end != kNone);
    if (lenient) {
      EXPECT_EQ(lenient->end, row.lenient_end);
      EXPECT_EQ(lenient->digits, row.digits);
    }
  }
}

}  // namespace
}  // namespace tovel

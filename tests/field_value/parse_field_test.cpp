#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "arith/field_value.h"
#include "tests/oracles/exact_decimal.h"

namespace tovel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares bit patterns, so that -0.0 and +0.0 differ.
testing::AssertionResult SameDouble(double expected, double actual) {
  if (std::bit_cast<uint64_t>(expected) == std::bit_cast<uint64_t>(actual)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "expected " << std::hexfloat << expected << ", got " << actual;
}

struct FieldCase {
  std::string_view text;
  double decimal;   // ParseDecimalField
  int32_t integer;  // ParseIntegerField
};

// Texts a person may type, and what each of the two readers makes of them.
constexpr FieldCase kFieldCases[] = {
    // Not a number at all: positive zero, also after a lone sign.
    {"", 0.0, 0},
    {"abc", 0.0, 0},
    {"-", 0.0, 0},
    {"+", 0.0, 0},
    {".", 0.0, 0},
    {"-.", 0.0, 0},
    {"- 5", 0.0, 0},  // no blank between sign and digits
    {"+-5", 0.0, 0},
    {"inf", 0.0, 0},
    {"nan", 0.0, 0},
    {"e5", 0.0, 0},
    {"\x82\x50\x82\x51", 0.0, 0},  // full-width digits
    {"\x81\x40"
     "12",
     0.0, 0},  // full-width space is not white space
    {"\xA0"
     "12",
     0.0, 0},  // nor is a no-break space
    // Plain numbers and signs.
    {"12", 12.0, 12},
    {"12.9", 12.9, 12},
    {"+5", 5.0, 5},
    {" -3", -3.0, -3},
    {"\t\n\v\f\r 42", 42.0, 42},
    {"007", 7.0, 7},
    {".5", 0.5, 0},
    {"5.", 5.0, 5},
    // Zeros keep their sign in the decimal reader.
    {"-0", -0.0, 0},
    {"-0.00", -0.0, 0},
    {"-.0e5", -0.0, 0},
    {"0e999999", 0.0, 0},
    // The number ends at the first byte that cannot continue it.
    {"1,000", 1.0, 1},
    {" 12.5%", 12.5, 12},
    {"1.2.3", 1.2, 1},
    {"1+5", 1.0, 1},
    {"0x1A", 0.0, 0},
    {"12\x82\x50", 12.0, 12},
    {"3 4", 3.0, 3},
    // Exponents: e, E, d, D, only with digits after the optional sign.
    {"1e3", 1000.0, 1},
    {"1E3", 1000.0, 1},
    {"1d3", 1000.0, 1},
    {"1D-2", 0.01, 1},
    {"2.5e+1", 25.0, 2},
    {".5e1", 5.0, 0},
    {"5.e-1", 0.5, 5},
    {"1e", 1.0, 1},
    {"1e+", 1.0, 1},
    {"1d-x", 1.0, 1},
    {"1ee3", 1.0, 1},
    {"1e3.5", 1000.0, 1},
    // Out of range for a double.
    {"1e400", kInf, 1},
    {"-1e400", -kInf, -1},
    {"1e-400", 0.0, 1},
    {"-1e-400", -0.0, -1},
};

TEST(ParseFieldTest, TypedTexts) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
    EXPECT_TRUE(SameDouble(c.decimal, ParseDecimalField(c.text)));
    EXPECT_EQ(c.integer, ParseIntegerField(c.text));
  }
}

// Neither reader looks past the end of the view, which need not end in a
// zero byte.
TEST(ParseFieldTest, StopsAtEndOfView) {
  constexpr std::string_view kText = "1234e5";
  EXPECT_EQ(12.0, ParseDecimalField(kText.substr(0, 2)));
  EXPECT_EQ(1234.0, ParseDecimalField(kText.substr(0, 5)));
  EXPECT_EQ(12, ParseIntegerField(kText.substr(0, 2)));
  EXPECT_EQ(0.0, ParseDecimalField(kText.substr(0, 0)));
}

TEST(ParseIntegerFieldTest, SaturatesBeyondInt32) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const struct {
    std::string text;
    int32_t expected;
  } cases[] = {
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"4294967297", kMax},  // would wrap to 1 in 32-bit arithmetic
      {"-2147483648", kMin},
      {"-2147483649", kMin},
      {"-4294967296", kMin},  // would wrap to 0
      {"99999999999999999999999999", kMax},
      {"-" + std::string(1000, '9'), kMin},
      {std::string(1000, '0') + "17", 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.expected, ParseIntegerField(c.text));
  }
}

// The exact decimal value of mantissa * 2^exponent, written out in full.
std::string Exact(uint64_t mantissa, int exponent) {
  const test::ExactDecimal exact = test::ExactBinaryValue(mantissa, exponent);
  return exact.integer + "." + exact.fraction;
}

TEST(ParseDecimalFieldTest, EdgesOfTheDoubleRange) {
  constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();
  const struct {
    std::string text;
    double expected;
  } cases[] = {
      {"1.7976931348623157e308", DBL_MAX},
      // Just below the point halfway to the next binade, which rounds to
      // infinity.
      {"1.797693134862315807e308", DBL_MAX},
      {"1.797693134862315808e308", kInf},
      {"-1.8e308", -kInf},
      {"2.2250738585072014e-308", DBL_MIN},
      {"2.2250738585072011e-308", 0x0.fffffffffffffp-1022},  // largest subnormal
      {"1e-320", 0x0.00000000007e8p-1022},
      {"4.9406564584124654e-324", kMinSubnormal},
      // Half the smallest subnormal is 2^-1075 = 2.4703282292062327208...e-324:
      // above it rounds up to the smallest subnormal, at or below it to zero.
      {"2.4703282292062328e-324", kMinSubnormal},
      {"-2.4703282292062328e-324", -kMinSubnormal},
      {"2.4703282292062327e-324", 0.0},
      {"-2.4703282292062327e-324", -0.0},
      // Exact ties below the normal range go to the even neighbour:
      // 2^-1075 to zero, 3 * 2^-1075 to two units.
      {Exact(1, -1075), 0.0},
      {Exact(3, -1075), 2 * kMinSubnormal},
      // Exponents with more digits than any integer type holds.
      {"1e" + std::string(400, '0') + "1", 10.0},
      {"1e-99999999999999999999", 0.0},
      {"-1e99999999999999999999", -kInf},
      {"1d-" + std::string(1000, '9'), 0.0},
      // Leading zeros shift the exponent: 10^-400 * 10^401.
      {"0." + std::string(399, '0') + "1e401", 10.0},
      {std::string(500, '0') + "1" + std::string(300, '0') + "e-300", 1.0},
      // Far more digits than are kept: the tail still decides a tie.
      // 2^53 + 1 lies halfway between two doubles; ties go to even.
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993." + std::string(900, '0'), 9007199254740992.0},
      {"9007199254740993." + std::string(900, '0') + "1", 9007199254740994.0},
      {"9007199254740992." + std::string(900, '9'), 9007199254740992.0},
      {std::string(1000, '1') + "e-999", 1.1111111111111112},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    EXPECT_TRUE(SameDouble(c.expected, ParseDecimalField(c.text)));
  }
}

// At most 16 digits times 10^7 ... 10^22: a library's fast path multiplies
// such a mantissa by an exact power of ten, which must round once, to 53 bits
// (rounded first to 64 bits, as an x87 unit at its default precision does,
// each of these lands one unit lower).
TEST(ParseDecimalFieldTest, ShortMantissaTimesPowerOfTen) {
  const struct {
    std::string_view text;
    uint64_t bits;
  } cases[] = {
      {"1697627249228436e7", 0x448cc248dbfcb065},  {"1697627249228436d7", 0x448cc248dbfcb065},
      {"1697627249228436E7", 0x448cc248dbfcb065},  {"1697627249228436e+7", 0x448cc248dbfcb065},
      {"169762724922843.6e8", 0x448cc248dbfcb065}, {"4.663890264113778e23", 0x44d8b0bffc718bad},
      {"5637316762293231e7", 0x44a7dffdb7766da1},  {"-5637316762293231D7", 0xc4a7dffdb7766da1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(SameDouble(std::bit_cast<double>(c.bits), ParseDecimalField(c.text)));
  }
}

}  // namespace
}  // namespace tovel

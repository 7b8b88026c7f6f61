#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "arith/field_value.h"

namespace tovel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FormatAmountTest, FiniteAmounts) {
  const struct {
    double value;
    std::string text;
  } cases[] = {
      {0.0, "0.00"},
      {-0.0, "0.00"},  // negative zero has no sign
      {1.0, "1.00"},
      {0.5, "0.50"},
      {123456789.0, "123456789.00"},
      {50.75124378109454, "50.75"},
      // A set sign bit shows even when the amount rounds to zero.
      {-0.001, "-0.00"},
      {-0.004, "-0.00"},
      {-1.0e-300, "-0.00"},
      {1.0e-300, "0.00"},
      {std::numeric_limits<double>::denorm_min(), "0.00"},
      // Cents round half up on the 17-digit form, not on the exact double:
      // 2.675 is 2.67499999999999982..., 17 digits 2.6749999999999998;
      // 0.105 is 0.10499999999999999611..., 17 digits 0.10500000000000000.
      {2.675, "2.67"},
      {0.105, "0.11"},
      {1.005, "1.00"},
      {1.075, "1.08"},
      {0.015, "0.01"},
      {0.025, "0.03"},
      {0.125, "0.13"},
      {0.375, "0.38"},
      {-0.125, "-0.13"},
      {-0.005, "-0.01"},
      {0.005, "0.01"},
      {std::nextafter(0.005, 0.0), "0.00"},  // 0.0049999999999999992...
      // Carries through the integer part.
      {999.995, "1000.00"},
      {0.995, "1.00"},  // 0.99499999999999999|56: the 18th digit rounds up
      {-0.995, "-1.00"},
      // Positions beyond the 17th significant digit are written as 0.
      {0x1p70, "1180591620717411300000.00"},  // 1180591620717411303424
      {123456789012345680.0, "123456789012345680.00"},
      // 185994652879528984576: the 18th digit is 4 and decides alone, whatever
      // follows it.
      {185994652879528984576.0, "185994652879528980000.00"},
      // 1e-14 is 9.99999999999999998819e-15: 17 nines, then 8.
      {1e-14, "0.00"},
      // 1e98 is 9.99999999999999997690e97: 17 nines, then 7, carry out of the
      // first digit gives one more integer digit.
      {1e98, "1" + std::string(98, '0') + ".00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.value);
    EXPECT_EQ(c.text, FormatAmount(c.value));
  }
}

TEST(FormatAmountTest, LargestDoubleIsTheLongestText) {
  const std::string text = FormatAmount(-DBL_MAX);
  EXPECT_EQ(kMaxAmountTextLength, text.size());
  // 1.7976931348623157081...e308: 17 digits, then zeros to 309 integer digits.
  EXPECT_EQ("-17976931348623157" + std::string(309 - 17, '0') + ".00", text);
  EXPECT_EQ(text.substr(1), FormatAmount(DBL_MAX));
}

TEST(FormatAmountTest, NonFiniteMarkers) {
  const struct {
    uint64_t bits;
    const char* text;
  } cases[] = {
      {0x7FF0000000000000, "1.#J"},   // +infinity
      {0xFFF0000000000000, "-1.#J"},  // -infinity
      {0xFFF8000000000000, "-1.#J"},  // the default NaN, what 0/0 gives
      {0x7FF8000000000000, "1.#R"},   // quiet, positive
      {0xFFF8000000000001, "-1.#R"},  // quiet with a payload
      {0x7FFFFFFFFFFFFFFF, "1.#R"},  {0x7FF0000000000001, "1.#T"},  // signalling
      {0xFFF4000000000000, "-1.#T"}, {0x7FF7FFFFFFFFFFFF, "1.#T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.bits);
    EXPECT_EQ(c.text, FormatAmount(std::bit_cast<double>(c.bits)));
  }
#if defined(__i386__) || defined(__x86_64__)
  // The x86 unit's 0/0 is the default NaN above (an Arm processor's is
  // 0x7FF8000000000000, the positive one).
  volatile double zero = 0.0;
  EXPECT_EQ("-1.#J", FormatAmount(zero / zero));
#endif
  EXPECT_EQ("1.#J", FormatAmount(kInf));
  EXPECT_EQ("-1.#J", FormatAmount(-kInf));
}

}  // namespace
}  // namespace tovel

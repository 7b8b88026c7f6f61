// The leading digits of the exact expansion, which decide the amount text,
// against the big-integer expansion of exact_decimal.h.
#include "arith/leading_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "tests/oracles/exact_decimal.h"

namespace tovel {
namespace {

// The first 18 significant digits of the exact expansion and the place of
// the first, from the oracle.
struct Expected {
  std::string digits;
  int power;
};
Expected FromOracle(double value) {
  const test::ExactDecimal exact = test::ExactDecimalOf(value);
  std::string all = exact.integer + exact.fraction;
  const std::size_t first = all.find_first_not_of('0');
  const int power = static_cast<int>(exact.integer.size()) - 1 - static_cast<int>(first);
  all = all.substr(first);
  all.resize(internal::kLeadingDigitCount, '0');
  return {all, power};
}

void ExpectLeadingDigits(double value) {
  const internal::LeadingDigits got = internal::ExactLeadingDigits(value);
  const Expected want = FromOracle(value);
  EXPECT_EQ(std::string(got.digits, internal::kLeadingDigitCount), want.digits)
      << std::hexfloat << value;
  EXPECT_EQ(got.power, want.power) << std::hexfloat << value;
}

// Exact digits 19 to 25 all nines: rounded to 25 digits they carry into the
// 18th. All zeros with more digits after them: not the end of the expansion.
// Short expansions, which end within 18 digits; the ends of the range.
TEST(LeadingDigitsTest, WhereRoundedDigitsWouldDiffer) {
  // The exact expansions, cut after 18 digits.
  const double values[] = {
      0x1.22890df1db7f3p-10,  // 1.10830447780640712|999999930588...e-3
      0x1.1fefcb48479b4p+1,   // 2.24950543431551785|999999992782...
      0x1.2f119f2fd669cp+12,  // 4.84910136398081885|999999940395...e3
      0x1.fd4137f3640c9p+14,  // 3.25923046393997828|999999910593...e4
      0x1.028ea378c3756p+7,   // 1.29278590940341644|000000087544...e2
      0x1.1caaaada86c88p-10,  // 1.08591716582998217|000000096277...e-3
      0.5,
      0.125,
      1e17,
      123456789012345678.0,
      0x1p-1074,
      0x1.fffffffffffffp-1022,  // the longest expansion: 767 digits
      0x1.fffffffffffffp+1023,
      999999999.0,   // one limb of nine digits
      1000000000.0,  // the first of two limbs
      0x1.0p-30,     // 5^30 / 10^30: 21 digits over three limbs
  };
  for (const double v : values) {
    ExpectLeadingDigits(v);
  }
}

TEST(LeadingDigitsTest, RandomDoubles) {
  std::mt19937_64 rng(18);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng() & ~(uint64_t{1} << 63);
    if (i % 2 == 0) {
      // Amounts as loans give them: binary exponents of -10 to +60.
      bits = (bits & ((uint64_t{1} << 52) - 1)) | (static_cast<uint64_t>(1013 + i % 71) << 52);
    }
    if ((bits >> 52) == 0x7FF || bits == 0) {
      continue;
    }
    ExpectLeadingDigits(std::bit_cast<double>(bits));
  }
}

// The fixed-decimal text against the library's correctly rounded
// conversion (on the build machine, its own implementation).
std::string LibraryFixed(double value, int decimals) {
  static char buffer[2000];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
  return std::string(buffer, end);
}

TEST(FixedDecimalTextTest, TiesCarriesAndRangeEdges) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.0, 0, "0"},        {0.0, 3, "0.000"},   {0.125, 2, "0.12"},  // tie, to even
      {0.375, 2, "0.38"},   {2.5, 0, "2"},       {3.5, 0, "4"},
      {9.995, 2, "9.99"},  // 9.99499999999999957367...
      {9.96875, 2, "9.97"}, {99.5, 0, "100"},    {0.5, 0, "0"},
      {1e-300, 3, "0.000"}, {1.5, 5, "1.50000"}, {1e22, 0, "10000000000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(internal::FixedDecimalText(c.value, c.decimals), c.text)
        << std::hexfloat << c.value << " " << c.decimals;
  }
  for (const double v : {0x1p-1074, 0x1.fffffffffffffp-1022, 0x1.fffffffffffffp+1023}) {
    for (const int decimals : {0, 17, 400, 1074, 1100}) {
      EXPECT_EQ(internal::FixedDecimalText(v, decimals), LibraryFixed(v, decimals))
          << std::hexfloat << v << " " << decimals;
    }
  }
}

// Random doubles of three kinds: k / 2^j cut one decimal short of its exact
// end (always a tie), rates as the answers print them (up to 100 %, 0 to 40
// decimals), and any bits.
TEST(FixedDecimalTextTest, RandomAgainstLibrary) {
  std::mt19937_64 rng(40);
  for (int i = 0; i < 30000; ++i) {
    double value = 0;
    int decimals = 0;
    switch (i % 3) {
      case 0: {
        const int j = 1 + static_cast<int>(rng() % 60);
        value = std::ldexp(static_cast<double>(rng() >> 11), -j);
        decimals = j - 1;
        break;
      }
      case 1:
        value = std::ldexp(static_cast<double>(rng() >> 11), -53) * 100.0;
        decimals = static_cast<int>(rng() % 41);
        break;
      default:
        value = std::bit_cast<double>(rng() & ~(uint64_t{1} << 63));
        if (!std::isfinite(value)) {
          continue;
        }
        decimals = static_cast<int>(rng() % 40);
        break;
    }
    ASSERT_EQ(internal::FixedDecimalText(value, decimals), LibraryFixed(value, decimals))
        << std::hexfloat << value << " " << decimals;
  }
}

}  // namespace
}  // namespace tovel

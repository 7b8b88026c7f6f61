// Rounding to a unit against the double's exact decimal expansion (schoolbook
// digits, no binary arithmetic), the exact period rate, and rounded
// products, with the cases where roundings differ: exact ties, one unit of
// the last place either side of a tie, the ends of the integer range.
#include "plan/rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "tests/oracles/exact_decimal.h"
#include "tests/oracles/natural.h"

namespace tovel::plan {
namespace {

// The oracle: a value / (unit hundredths) from its exact decimal digits,
// rounded as the mode says, times the unit, in minor units. Nothing beyond
// 18 integer digits (the plan's range ends well before).
std::optional<int64_t> DecimalRound(const test::ExactDecimal& exact, int64_t minor,
                                    Rounding rounding) {
  // The value in hundredths: integer digits, then the first two fraction
  // digits; the rest decides below.
  std::string fraction = exact.fraction;
  fraction.resize(std::max<std::size_t>(fraction.size(), 2), '0');
  const std::string whole_digits = exact.integer + fraction.substr(0, 2);
  const std::string rest = fraction.substr(2);
  if (whole_digits.size() > 18) {
    return std::nullopt;
  }
  const int64_t hundredths = std::stoll(whole_digits);
  const bool rest_nonzero = rest.find_first_not_of('0') != std::string::npos;
  const int64_t unit = rounding.mode == RoundMode::kNone ? minor : rounding.unit;
  const int64_t q = hundredths / unit;
  const int64_t r = hundredths % unit;
  int64_t units = q;
  switch (rounding.mode) {
    case RoundMode::kNone:
    case RoundMode::kFloor:
      break;
    case RoundMode::kCeiling:
      units += (r != 0 || rest_nonzero) ? 1 : 0;
      break;
    case RoundMode::kNearest:
      // Half a unit or more goes up. For a cent, the digits after the cents
      // decide; for an even number of cents the rest cannot tip 2r.
      if (unit == 1) {
        units += !rest.empty() && rest[0] >= '5' ? 1 : 0;
      } else {
        units += 2 * r >= unit ? 1 : 0;
      }
      break;
  }
  return units * unit / minor;
}

std::optional<int64_t> DecimalRound(double value, int64_t minor, Rounding rounding) {
  return DecimalRound(test::ExactDecimalOf(value), minor, rounding);
}

// A decimal text's digits with the point moved by its exponent, by plain
// string work: "12.5e-3" is 0 and 0125. Texts in the strict grammar only.
test::ExactDecimal DigitsOf(const std::string& text) {
  std::string mantissa = text;
  long exponent = 0;
  const std::size_t e = text.find_first_of("eEdD");
  if (e != std::string::npos) {
    mantissa = text.substr(0, e);
    exponent = std::stol(text.substr(e + 1));
  }
  if (!mantissa.empty() && (mantissa[0] == '+' || mantissa[0] == '-')) {
    mantissa.erase(0, 1);
  }
  const std::size_t point = mantissa.find('.');
  std::string integer = mantissa.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : mantissa.substr(point + 1);
  for (; exponent > 0; --exponent) {
    integer += fraction.empty() ? '0' : fraction[0];
    fraction.erase(0, fraction.empty() ? 0 : 1);
  }
  for (; exponent < 0; ++exponent) {
    fraction.insert(0, 1, integer.empty() ? '0' : integer.back());
    integer.erase(integer.empty() ? 0 : integer.size() - 1);
  }
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  return {integer.empty() ? "0" : integer, fraction};
}

// digits * factor, schoolbook, for a digit string and a small factor.
std::string TimesSmall(const std::string& digits, uint64_t factor) {
  std::string out;
  uint64_t carry = 0;
  for (auto c = digits.rbegin(); c != digits.rend(); ++c) {
    const uint64_t v = static_cast<uint64_t>(*c - '0') * factor + carry;
    out.insert(out.begin(), static_cast<char>('0' + v % 10));
    carry = v / 10;
  }
  for (; carry > 0; carry /= 10) {
    out.insert(out.begin(), static_cast<char>('0' + carry % 10));
  }
  return out;
}

// Decimal texts where the roundings part ways: ties of a cent, a yen and a
// hundred yen, their neighbours in the last written digit, long fractions,
// exponents, two-decimal amounts that lie below their decimal in binary.
std::string AimedText(std::mt19937_64& rng) {
  const auto pick = [&](uint64_t n) { return static_cast<std::size_t>(rng() % n); };
  const auto digits = [&](std::size_t n) {
    std::string d;
    for (std::size_t k = 0; k < n; ++k) {
      d += static_cast<char>('0' + pick(10));
    }
    return d;
  };
  switch (pick(6)) {
    case 0:  // a two-decimal amount
      return std::to_string(pick(100000000)) + "." + digits(2);
    case 1:  // a tie: half a cent, half a yen, half a hundred
      return std::to_string(pick(1000000)) + (pick(2) ? ".005" : pick(2) ? ".5" : "50.0");
    case 2:  // beside a tie in a far digit
      return std::to_string(pick(1000000)) + ".00" + (pick(2) ? "4" : "5") + digits(pick(30)) +
             std::to_string(1 + pick(9));
    case 3:  // an exponent moving the point either way
      return digits(1 + pick(12)) + "." + digits(pick(6)) + "e" + (pick(2) ? "-" : "") +
             std::to_string(pick(15));
    case 4:  // zeros before and after
      return "000" + std::to_string(pick(100000)) + "." + digits(pick(3)) + "000000";
    default:
      return "." + digits(1 + pick(8));
  }
}

// Values where the roundings part ways: exact halves of a unit and their
// neighbours, small values, values with long binary fractions, large ones.
double Aimed(std::mt19937_64& rng) {
  const auto pick = [&](uint64_t n) { return rng() % n; };
  static const double kUnits[] = {0.01, 1, 100};
  double v = 0;
  switch (pick(6)) {
    case 0:  // k + 1/2 and k*100 + 50: exact ties of the yen units
      v = static_cast<double>(pick(1u << 30)) + 0.5;
      break;
    case 1:
      v = static_cast<double>(pick(1u << 30)) * 100 + 50;
      break;
    case 2:  // one ulp either side of a tie or of a whole unit
      v = std::nextafter(static_cast<double>(pick(1u << 20)) + (pick(2) ? 0.5 : 0.0),
                         pick(2) ? 0.0 : 1e30);
      break;
    case 3:  // near a cent tie (never exact in binary)
      v = (static_cast<double>(pick(100000000)) + 0.5) / 100;
      break;
    case 4:  // tiny, down to subnormals
      v = std::ldexp(static_cast<double>(pick(1u << 30)), -static_cast<int>(pick(1100)));
      break;
    default:
      v = static_cast<double>(rng() >> 11) * kUnits[pick(3)] / 1024;
      break;
  }
  return v;
}

TEST(RoundToUnitTest, AgreesWithExactDecimalDigits) {
  std::mt19937_64 rng(20261219);
  const RoundMode modes[] = {RoundMode::kNone, RoundMode::kFloor, RoundMode::kNearest,
                             RoundMode::kCeiling};
  const int64_t units[] = {1, 100, 10000};
  for (int i = 0; i < 40000; ++i) {
    const double v = Aimed(rng);
    for (RoundMode mode : modes) {
      for (int64_t unit : units) {
        for (int64_t minor : {int64_t{1}, int64_t{100}}) {
          if (unit < minor) {
            continue;  // a unit finer than the integers' unit
          }
          const Rounding rounding{mode, unit};
          const std::optional<int64_t> want = DecimalRound(v, minor, rounding);
          if (!want || *want >= (int64_t{1} << 61)) {
            continue;
          }
          ASSERT_EQ(RoundToUnit(v, minor, rounding), want)
              << "value " << v << " mode " << static_cast<int>(mode) << " unit " << unit
              << " minor " << minor;
        }
      }
    }
  }
}

// A stated amount is rounded from its decimal digits: 1000.53 is 100053
// hundredths though its double lies below, and 0.005 rounds up to a cent.
TEST(RoundDecimalToUnitTest, AgreesWithTheDigitsWritten) {
  std::mt19937_64 rng(20260501);
  const RoundMode modes[] = {RoundMode::kNone, RoundMode::kFloor, RoundMode::kNearest,
                             RoundMode::kCeiling};
  for (int i = 0; i < 20000; ++i) {
    const std::string text = AimedText(rng);
    const std::optional<ScannedDecimal> number = ScanDecimal(text, ScanMode::kStrict);
    ASSERT_TRUE(number) << text;
    const test::ExactDecimal digits = DigitsOf(text);
    for (RoundMode mode : modes) {
      for (int64_t unit : {int64_t{1}, int64_t{100}, int64_t{10000}}) {
        for (int64_t minor : {int64_t{1}, int64_t{100}}) {
          if (unit < minor) {
            continue;
          }
          const Rounding rounding{mode, unit};
          const std::optional<int64_t> want = DecimalRound(digits, minor, rounding);
          if (!want) {
            continue;
          }
          ASSERT_EQ(RoundDecimalToUnit(*number, minor, rounding), want)
              << text << " mode " << static_cast<int>(mode) << " unit " << unit << " minor "
              << minor;
        }
      }
    }
    // Whole minor units exactly when nothing is left below them.
    for (int64_t minor : {int64_t{1}, int64_t{100}}) {
      const std::optional<int64_t> floor = DecimalRound(digits, minor, {RoundMode::kFloor, minor});
      const std::optional<int64_t> ceiling =
          DecimalRound(digits, minor, {RoundMode::kCeiling, minor});
      if (floor && ceiling) {
        EXPECT_EQ(ExactDecimalUnits(*number, minor),
                  floor == ceiling ? floor : std::optional<int64_t>())
            << text;
      }
    }
  }
  const auto units = [](const char* text, int64_t minor, Rounding rounding) {
    return RoundDecimalToUnit(*ScanDecimal(text, ScanMode::kStrict), minor, rounding);
  };
  EXPECT_EQ(units("1000.53", 1, {RoundMode::kFloor, 1}), 100053);
  EXPECT_EQ(units("2.675", 1, {RoundMode::kNearest, 1}), 268);
  EXPECT_EQ(units("-0", 100, {RoundMode::kFloor, 100}), 0);
  EXPECT_EQ(units("-1", 100, {RoundMode::kFloor, 100}), std::nullopt);
  // The ends: 2^62 hundredths and beyond, and far exponents either way.
  EXPECT_EQ(units("4611686018427387903", 100, {RoundMode::kFloor, 100}), (int64_t{1} << 62) - 1);
  EXPECT_EQ(units("4611686018427387904", 100, {RoundMode::kFloor, 100}), std::nullopt);
  EXPECT_EQ(units("5e18", 100, {RoundMode::kFloor, 100}), std::nullopt);
  EXPECT_EQ(units("1e999999999999", 100, {RoundMode::kFloor, 100}), std::nullopt);
  EXPECT_EQ(units("1e-999999999999", 1, {RoundMode::kCeiling, 1}), 1);
  EXPECT_EQ(units("1e-999999999999", 1, {RoundMode::kNearest, 1}), 0);
}

// A share of an amount as written: 1 % of 2,900 hundredths is 29 of them,
// though 2,900 * 0.01 lies below 29 in doubles.
TEST(RoundedShareTest, AgreesWithSchoolbookProducts) {
  std::mt19937_64 rng(77);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t amount = rng() % (i % 2 ? 100000 : (uint64_t{1} << 53));
    const std::string percent = AimedText(rng);
    const test::ExactDecimal digits = DigitsOf(percent);
    // share = amount * digits * 10^-(fraction digits) / 100; the oracle
    // takes it in hundredths of a unit, so the point moves two more places.
    const std::string product = TimesSmall(digits.integer + digits.fraction, amount);
    const test::ExactDecimal share =
        DigitsOf(product + "e-" + std::to_string(digits.fraction.size() + 4));
    for (RoundMode mode : {RoundMode::kFloor, RoundMode::kNearest, RoundMode::kCeiling}) {
      for (int64_t unit : {int64_t{1}, int64_t{100}}) {
        const std::optional<int64_t> want = DecimalRound(share, 1, {mode, unit});
        if (!want) {
          continue;
        }
        ASSERT_EQ(RoundedShare(static_cast<int64_t>(amount),
                               *ScanDecimal(percent, ScanMode::kStrict), unit, mode),
                  want)
            << amount << " x " << percent << "% mode " << static_cast<int>(mode) << " unit "
            << unit;
      }
    }
  }
  const auto share = [](int64_t amount, const char* percent) {
    return RoundedShare(amount, *ScanDecimal(percent, ScanMode::kStrict), 1, RoundMode::kFloor);
  };
  EXPECT_EQ(share(2900, "1"), 29);
  EXPECT_EQ(share(100000000, "1e-300"), 0);
  EXPECT_EQ(share(100, "-5"), std::nullopt);
}

TEST(RoundToUnitTest, TiesGoUpAndRangeEnds) {
  const Rounding yen_nearest{RoundMode::kNearest, 100};
  const Rounding hundred_nearest{RoundMode::kNearest, 10000};
  EXPECT_EQ(RoundToUnit(2.5, 100, yen_nearest), 3);
  EXPECT_EQ(RoundToUnit(std::nextafter(2.5, 0.0), 100, yen_nearest), 2);
  EXPECT_EQ(RoundToUnit(150, 100, hundred_nearest), 200);
  EXPECT_EQ(RoundToUnit(149.99999999999997, 100, hundred_nearest), 100);
  // 2.675 is below 2.675 in binary: the nearest cent is 2.67.
  EXPECT_EQ(RoundToUnit(2.675, 1, {RoundMode::kNearest, 1}), 267);
  EXPECT_EQ(RoundToUnit(0.0, 100, yen_nearest), 0);
  EXPECT_EQ(RoundToUnit(-1.0, 100, yen_nearest), std::nullopt);
  EXPECT_EQ(RoundToUnit(INFINITY, 100, yen_nearest), std::nullopt);
  EXPECT_EQ(RoundToUnit(0x1p62, 100, yen_nearest), std::nullopt);
  EXPECT_EQ(RoundToUnit(0x1p61, 100, yen_nearest), int64_t{1} << 61);
  // The smallest subnormal: nothing, except for a ceiling.
  EXPECT_EQ(RoundToUnit(0x1p-1074, 1, {RoundMode::kFloor, 1}), 0);
  EXPECT_EQ(RoundToUnit(0x1p-1074, 1, {RoundMode::kCeiling, 1}), 1);
}

TEST(ExactPeriodRateTest, ExactReducedFractions) {
  struct Row {
    const char* rate;
    int64_t per_year;
    std::optional<Fraction> want;
  };
  const Row rows[] = {
      {"1.5", 12, Fraction{1, 800}},
      {"0.875", 12, Fraction{7, 9600}},
      {"3e-1", 2, Fraction{3, 2000}},
      {"+2.40", 12, Fraction{1, 500}},
      {"0", 12, Fraction{0, 1}},
      {"0.000e5", 12, Fraction{0, 1}},
      {"12", 1, Fraction{3, 25}},
      // 20 significant digits need more than 64 bits.
      {"1.0000000000000000001", 12, std::nullopt},
      {"1e61", 12, std::nullopt},
      {"-1", 12, std::nullopt},
      {"1,5", 12, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rate);
    const std::optional<Fraction> got = ExactPeriodRate(row.rate, row.per_year);
    ASSERT_EQ(got.has_value(), row.want.has_value());
    if (got) {
      EXPECT_EQ(got->numerator, row.want->numerator);
      EXPECT_EQ(got->denominator, row.want->denominator);
    }
  }
}

TEST(RoundedProductTest, EveryModeAtATieAndBeyond64Bits) {
  const Fraction half{1, 2};
  EXPECT_EQ(RoundedProduct(3, half, 1, RoundMode::kFloor), 1);
  EXPECT_EQ(RoundedProduct(3, half, 1, RoundMode::kNearest), 2);
  EXPECT_EQ(RoundedProduct(3, half, 1, RoundMode::kCeiling), 2);
  EXPECT_EQ(RoundedProduct(4, half, 1, RoundMode::kCeiling), 2);
  // To a unit of 100: 12345 * 1/2 = 6172.5 -> 6100, 6200, 6200.
  EXPECT_EQ(RoundedProduct(12345, half, 100, RoundMode::kFloor), 6100);
  EXPECT_EQ(RoundedProduct(12345, half, 100, RoundMode::kNearest), 6200);
  EXPECT_EQ(RoundedProduct(12345, half, 100, RoundMode::kCeiling), 6200);
  // The product needs 128 bits: 2^53 * (2^63 - 1) / 2^62 = 2^54 - 2^-9.
  const Fraction big{(uint64_t{1} << 63) - 1, uint64_t{1} << 62};
  EXPECT_EQ(RoundedProduct(int64_t{1} << 53, big, 1, RoundMode::kFloor), (int64_t{1} << 54) - 1);
  EXPECT_EQ(RoundedProduct(int64_t{1} << 53, big, 1, RoundMode::kNearest), int64_t{1} << 54);
}

// The quotient and remainder of a product by a divisor with its reciprocal,
// checked without dividing: q * d + r = a * b and r < d, in the oracle's
// schoolbook naturals. The divisors are drawn where reciprocal division goes
// wrong if it does: 1, powers of two and their neighbours (every shift),
// 2^64 - 1; the products up to the largest whose quotient fits, with
// remainders 0 and d - 1 among them.
TEST(DivisorTest, QuotientTimesDivisorPlusRemainderIsTheProduct) {
  std::mt19937_64 random(20261219);
  const auto below_bits = [&random](int bits) {
    return bits >= 64 ? random() : random() & ((uint64_t{1} << bits) - 1);
  };
  const auto check = [](uint64_t d, uint64_t a, uint64_t b) {
    const internal::QuotientRemainder got = internal::Divisor(d).DivideProduct(a, b);
    using test::NaturalOf;
    const test::Natural back =
        test::Sum(test::Product(NaturalOf(got.quotient), NaturalOf(d)), NaturalOf(got.remainder));
    ASSERT_EQ(test::Compare(back, test::Product(NaturalOf(a), NaturalOf(b))), 0)
        << a << " * " << b << " / " << d;
    ASSERT_LT(got.remainder, d) << a << " * " << b << " / " << d;
  };
  constexpr uint64_t kMax = ~uint64_t{0};
  for (int k = 0; k < 64; ++k) {
    const uint64_t power = uint64_t{1} << k;
    for (const uint64_t d : {power, power - 1, power + 1}) {
      if (d == 0) {
        continue;
      }
      check(d, kMax, d);  // quotient 2^64 - 1, remainder 0
      check(d, kMax, d - 1);
      check(d, d, 1);
      check(d, d - 1, 1);
      check(d, 0, 0);
    }
  }
  for (int i = 0; i < 50000; ++i) {
    const int d_bits = 1 + static_cast<int>(random() % 64);
    const uint64_t d = below_bits(d_bits) | (uint64_t{1} << (d_bits - 1));
    // a * b < 2^(a_bits + b_bits) <= 2^(d_bits + 63) <= d * 2^64.
    const int a_bits = 1 + static_cast<int>(random() % 64);
    const int b_bits = std::min(64, d_bits + 63 - a_bits);
    const uint64_t a = i % 7 == 0 ? kMax >> (64 - a_bits) : below_bits(a_bits);
    const uint64_t b = b_bits < 1 ? 0 : below_bits(b_bits);
    check(d, a, b);
    if (HasFatalFailure()) {
      return;
    }
  }
}

TEST(PresetTest, NamesAndPolicies) {
  ASSERT_TRUE(FindPreset("exact").has_value());
  EXPECT_FALSE(FindPreset("exact")->integral());
  EXPECT_EQ(FindPreset("yen-floor")->minor_unit(), 100);
  EXPECT_EQ(FindPreset("cent")->minor_unit(), 1);
  EXPECT_FALSE(FindPreset("Exact").has_value());
  for (const Preset& p : Presets()) {
    EXPECT_EQ(PresetName(p.policy), p.name);
  }
}

}  // namespace
}  // namespace tovel::plan

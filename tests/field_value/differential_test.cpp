// Random differential tests: ParseDecimalField against the C library's
// correctly rounded strtod on random texts of the accepted grammar, and
// FormatAmount against a text built from the exact decimal expansion.
// TOVEL_TEST_SEED=<number> replays or varies a run.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "arith/field_value.h"
#include "exact_decimal.h"

namespace tovel {
namespace {

using test::ExactBinaryValue;
using test::ExactDecimal;
using test::ReferenceAmountText;

// Unoptimised builds (the sanitizer build) run a fifth as many, which still
// covers every kind of generated case many times over.
#ifdef NDEBUG
constexpr int kCases = 300000;
#else
constexpr int kCases = 60000;
#endif

uint64_t Seed() {
  const char* text = std::getenv("TOVEL_TEST_SEED");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : 20261218;
}

// strtod is correctly rounded in glibc, and in mingw-w64's own C99 version
// (msvcrt's is not); the tests never change the "C" locale.
double ReferenceStrtod(const std::string& number) {
#ifdef __MINGW32__
  return __mingw_strtod(number.c_str(), nullptr);
#else
  return std::strtod(number.c_str(), nullptr);
#endif
}

class TextGenerator {
 public:
  explicit TextGenerator(uint64_t seed) : rng_(seed) {}

  // A field text and the number it denotes, written in the form strtod
  // reads: [-]digits[.digits][e[-]digits], nothing around it.
  struct Text {
    std::string field;
    std::string number;
  };

  Text Next() {
    Text t;
    const int blanks = Chance(30) ? Uniform(1, 3) : 0;
    for (int k = 0; k < blanks; ++k) {
      t.field += " \t\n\v\f\r"[Uniform(0, 5)];
    }
    const int sign = Uniform(0, 2);
    if (sign == 1) {
      t.field += '+';
    } else if (sign == 2) {
      t.field += '-';
      t.number += '-';
    }

    std::string mantissa;
    bool has_point = false;
    const bool near_tie = Chance(30);
    if (near_tie) {
      mantissa = NearTie();
      has_point = true;
    } else {
      mantissa = Digits(Length());
      std::string fraction = Chance(50) ? Digits(Length()) : "";
      if (mantissa.empty() && fraction.empty()) {
        mantissa = Digits(1);
      }
      has_point = !fraction.empty() || Chance(20);
      if (has_point) {
        mantissa += '.' + fraction;
      }
    }
    t.field += mantissa;
    t.number += mantissa;

    bool has_exponent = false;
    if (Chance(60)) {
      has_exponent = true;
      t.field += "eEdD"[Uniform(0, 3)];
      t.number += 'e';
      const int exponent_sign = Uniform(0, 2);
      if (exponent_sign == 1) {
        t.field += '+';
      } else if (exponent_sign == 2) {
        t.field += '-';
        t.number += '-';
      }
      std::string digits;
      if (near_tie) {
        digits = std::string(Uniform(1, 3), '0');  // keeps the value next to the tie
      } else if (Chance(5)) {
        digits = std::string(Uniform(0, 300), '0') + Digits(Uniform(1, 25));  // huge or padded
      } else {
        digits = std::to_string(Uniform(0, Chance(50) ? 40 : 400));
      }
      t.field += digits;
      t.number += digits;
    }
    t.field += Junk(has_point, has_exponent);
    return t;
  }

 private:
  bool Chance(int percent) { return Uniform(1, 100) <= percent; }
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  std::string Digits(int count) {
    std::string digits;
    // Runs of zeros and nines make carries and long equal tails.
    const int style = Uniform(0, 9);
    for (int k = 0; k < count; ++k) {
      digits += style == 0 ? '0' : style == 1 ? '9' : static_cast<char>('0' + Uniform(0, 9));
    }
    return digits;
  }

  int Length() {
    const int kind = Uniform(0, 19);
    return kind == 0 ? Uniform(0, 1000) : kind < 4 ? Uniform(0, 40) : Uniform(0, 12);
  }

  // A number with a point at, just above or just below the exact midpoint
  // between two neighbouring doubles anywhere in the range, from the
  // smallest subnormals to the midpoint above the largest double.
  std::string NearTie() {
    uint64_t bits = std::uniform_int_distribution<uint64_t>(0, 0x7FEFFFFFFFFFFFFF)(rng_);
    if (Chance(10)) {
      bits &= (uint64_t{1} << 52) - 1;  // subnormal
    }
    const int biased = static_cast<int>(bits >> 52);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exponent = -1075;
    if (biased != 0) {
      mantissa |= uint64_t{1} << 52;
      exponent = biased - 1076;
    }
    // (2m + 1) * 2^(e-1) lies halfway between m * 2^e and (m + 1) * 2^e.
    const ExactDecimal midpoint = ExactBinaryValue(2 * mantissa + 1, exponent);
    std::string digits = midpoint.integer + "." + midpoint.fraction;
    switch (Uniform(0, 2)) {
      case 0:
        break;  // exactly halfway: ties go to the even neighbour
      case 1:
        digits += std::string(Uniform(0, 60), '0') + "1";  // just above
        break;
      default:
        // Just below: the midpoint less one unit in a far position. A
        // fraction here ends in 5, so this never borrows; whole midpoints
        // are left exact.
        if (!midpoint.fraction.empty()) {
          digits.back() = static_cast<char>(digits.back() - 1);
          digits += std::string(Uniform(0, 60), '9');
        }
        break;
    }
    return digits;
  }

  // What may follow a number without belonging to it.
  std::string Junk(bool has_point, bool has_exponent) {
    static const char* const kAlways[] = {"",    "",         ",000", "%",   " 12",
                                          "abc", "e",        "E+",   "d-x", "+5",
                                          "-3",  "\x82\x50", "x1A",  "#",   "\x81\x40"};
    static const char* const kAfterPoint[] = {".5", "."};
    static const char* const kAfterExponent[] = {"e5", "D+1", ".5"};
    const int pick = Uniform(0, 19);
    if (pick < 15) {
      return kAlways[pick];
    }
    if (pick < 17) {
      return has_point || has_exponent ? kAfterPoint[pick - 15] : "";
    }
    return has_exponent ? kAfterExponent[pick - 17] : "";
  }

  std::mt19937_64 rng_;
};

TEST(DifferentialTest, ParseDecimalFieldMatchesCorrectlyRoundedStrtod) {
  const uint64_t seed = Seed();
  TextGenerator generator(seed);
  int failures = 0;
  for (int k = 0; k < kCases && failures < 10; ++k) {
    const TextGenerator::Text t = generator.Next();
    const double expected = ReferenceStrtod(t.number);
    const double actual = ParseDecimalField(t.field);
    if (std::bit_cast<uint64_t>(expected) != std::bit_cast<uint64_t>(actual)) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " case " << k << ": \"" << t.field.substr(0, 200)
                    << "\" gave " << std::hexfloat << actual << ", strtod of \""
                    << t.number.substr(0, 200) << "\" gives " << expected;
    }
  }
}

// Random finite doubles of several kinds.
class AmountGenerator {
 public:
  explicit AmountGenerator(uint64_t seed) : rng_(seed) {}

  double Next() {
    double value = 0.0;
    switch (std::uniform_int_distribution<int>(0, 4)(rng_)) {
      case 0: {  // any finite double
        uint64_t bits;
        do {
          bits = rng_();
        } while ((bits & 0x7FF0000000000000) == 0x7FF0000000000000);
        return std::bit_cast<double>(bits);
      }
      case 1:  // amounts as they come out of loan arithmetic
        value = std::uniform_real_distribution<double>(0, 1)(rng_) *
                std::pow(10.0, std::uniform_int_distribution<int>(-4, 16)(rng_));
        break;
      case 2:  // whole and half cents, where rounding to cents ties
        value = static_cast<double>(std::uniform_int_distribution<int64_t>(0, 2000000000)(rng_)) /
                (std::uniform_int_distribution<int>(0, 1)(rng_) ? 200.0 : 1000.0);
        break;
      default: {  // doubles nearest to an 18-digit decimal ending in 5: ties at the 18th digit
        const std::string number =
            std::to_string(std::uniform_int_distribution<int64_t>(10000000000000000,
                                                                  99999999999999999)(rng_)) +
            "5e" + std::to_string(std::uniform_int_distribution<int>(-330, 290)(rng_));
        value = ReferenceStrtod(number);
        break;
      }
    }
    return std::uniform_int_distribution<int>(0, 1)(rng_) ? -value : value;
  }

 private:
  std::mt19937_64 rng_;
};

TEST(DifferentialTest, FormatAmountMatchesExactExpansion) {
  const uint64_t seed = Seed();
  AmountGenerator generator(seed);
  int failures = 0;
  for (int k = 0; k < kCases && failures < 10; ++k) {
    const double value = generator.Next();
    const std::string expected = ReferenceAmountText(value);
    const std::string actual = FormatAmount(value);
    if (expected != actual || actual.size() > kMaxAmountTextLength) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " case " << k << ": " << std::hexfloat << value
                    << " gave " << actual << ", expected " << expected;
    }
  }
}

}  // namespace
}  // namespace tovel

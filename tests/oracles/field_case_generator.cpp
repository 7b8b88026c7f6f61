#include "tests/oracles/field_case_generator.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/oracles/exact_decimal.h"
#include "tests/oracles/nearest_double.h"

namespace tovel::test {

uint64_t SeedOrDefault(uint64_t fallback) {
  const char* text = std::getenv("TOVEL_TEST_SEED");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : fallback;
}

uint64_t Rng::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

uint64_t Rng::Below(uint64_t bound) {
  return Next() % bound;
}

int Rng::Uniform(int low, int high) {
  return low + static_cast<int>(Below(static_cast<uint64_t>(high - low) + 1));
}

TextGenerator::Text TextGenerator::Next() {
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

  if (Chance(15)) {
    ShortMantissaPositiveExponent(t);
    t.field += Junk(true, true);
    return t;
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
      digits = Repeat(Uniform(1, 3), '0');  // keeps the value next to the tie
    } else if (Chance(5)) {
      digits = Repeat(Uniform(0, 300), '0') + Digits(Uniform(1, 25));  // huge or padded
    } else {
      digits = std::to_string(Uniform(0, Chance(50) ? 40 : 400));
    }
    t.field += digits;
    t.number += digits;
  }
  t.field += Junk(has_point, has_exponent);
  return t;
}

std::string TextGenerator::Digits(int count) {
  std::string digits;
  // Runs of zeros and nines make carries and long equal tails.
  const int style = Uniform(0, 9);
  for (int k = 0; k < count; ++k) {
    digits += style == 0 ? '0' : style == 1 ? '9' : static_cast<char>('0' + Uniform(0, 9));
  }
  return digits;
}

int TextGenerator::Length() {
  const int kind = Uniform(0, 19);
  return kind == 0 ? Uniform(0, 1000) : kind < 4 ? Uniform(0, 40) : Uniform(0, 12);
}

// 15 or 16 significant digits, the point anywhere or nowhere, an exponent
// letter and a net exponent of 7 to 22: the products mantissa * 10^k that
// a library's fast path rounds on the x87 unit, twice at 64-bit precision.
void TextGenerator::ShortMantissaPositiveExponent(Text& t) {
  std::string digits = Digits(Uniform(15, 16));
  digits[0] = static_cast<char>('1' + Uniform(0, 8));
  const int after_point = Chance(40) ? 0 : Uniform(0, static_cast<int>(digits.size()) - 1);
  std::string mantissa = digits;
  if (after_point > 0 || Chance(10)) {
    mantissa.insert(mantissa.size() - static_cast<std::size_t>(after_point), ".");
  }
  const int written = Uniform(7, 22) + after_point;
  t.field += mantissa;
  t.field += "eEdD"[Uniform(0, 3)];
  if (Chance(20)) {
    t.field += '+';
  }
  t.field += std::to_string(written);
  t.number += mantissa + "e" + std::to_string(written);
}

// A number with a point at, just above or just below the exact midpoint
// between two neighbouring doubles anywhere in the range, from the
// smallest subnormals to the midpoint above the largest double.
std::string TextGenerator::NearTie() {
  uint64_t bits = rng_.Below(0x7FF0000000000000);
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
      digits += Repeat(Uniform(0, 60), '0') + "1";  // just above
      break;
    default:
      // Just below: the midpoint less one unit in a far position. A
      // fraction here ends in 5, so this never borrows; whole midpoints
      // are left exact.
      if (!midpoint.fraction.empty()) {
        digits.back() = static_cast<char>(digits.back() - 1);
        digits += Repeat(Uniform(0, 60), '9');
      }
      break;
  }
  return digits;
}

// What may follow a number without belonging to it.
std::string TextGenerator::Junk(bool has_point, bool has_exponent) {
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

double AmountGenerator::Next() {
  double value = 0.0;
  switch (rng_.Uniform(0, 4)) {
    case 0: {  // any finite double
      uint64_t bits;
      do {
        bits = rng_.Next();
      } while ((bits & 0x7FF0000000000000) == 0x7FF0000000000000);
      return std::bit_cast<double>(bits);
    }
    case 1: {              // amounts as they come out of loan arithmetic: [0, 1) * 10^(-4...16)
      double scale = 1.0;  // exact powers of ten, and one correctly rounded division
      const int power = rng_.Uniform(-4, 16);
      for (int k = 0; k < (power < 0 ? -power : power); ++k) {
        scale *= 10.0;
      }
      const double fraction = static_cast<double>(rng_.Next() >> 11) * 0x1p-53;
      value = power < 0 ? fraction / scale : fraction * scale;
      break;
    }
    case 2:  // whole and half cents, where rounding to cents ties
      value = static_cast<double>(rng_.Below(2000000001)) / (rng_.Chance(50) ? 200.0 : 1000.0);
      break;
    default: {  // doubles nearest to an 18-digit decimal ending in 5: ties at the 18th digit
      const std::string number = std::to_string(10000000000000000 + rng_.Below(90000000000000000)) +
                                 "5e" + std::to_string(rng_.Uniform(-330, 290));
      value = ReferenceDecimal(number);
      break;
    }
  }
  return rng_.Chance(50) ? -value : value;
}

}  // namespace tovel::test

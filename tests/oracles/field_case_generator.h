// Generated cases for the field conversions, shared by the differential test
// and the table of expected results that cross builds compare against. The
// random source is our own, so a seed gives the same cases with any C++
// library.
#pragma once

#include <cstdint>
#include <string>

namespace tovel::test {

// SplitMix64 and simple range reductions (their slight bias does not matter).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t Next();
  // Uniform in [low, high].
  int Uniform(int low, int high);
  uint64_t Below(uint64_t bound);  // in [0, bound), bound > 0
  bool Chance(int percent) { return Uniform(1, 100) <= percent; }

 private:
  uint64_t state_;
};

// The seed of a random test: TOVEL_TEST_SEED when it is set (to replay or
// vary a run), otherwise fallback.
uint64_t SeedOrDefault(uint64_t fallback);

// count copies of c.
inline std::string Repeat(int count, char c) {
  return std::string(static_cast<std::size_t>(count), c);
}

// Random field texts of the accepted grammar and the numbers they denote.
class TextGenerator {
 public:
  explicit TextGenerator(uint64_t seed) : rng_(seed) {}

  // A field text and the number it denotes, written in the form
  // ReferenceDecimal (nearest_double.h) reads: [-]digits[.digits][e[-]digits], nothing around it.
  struct Text {
    std::string field;
    std::string number;
  };
  Text Next();

 private:
  bool Chance(int percent) { return rng_.Chance(percent); }
  int Uniform(int low, int high) { return rng_.Uniform(low, high); }
  std::string Digits(int count);
  int Length();
  void ShortMantissaPositiveExponent(Text& t);
  std::string NearTie();
  std::string Junk(bool has_point, bool has_exponent);

  Rng rng_;
};

// Random finite doubles of several kinds for FormatAmount: any bit pattern,
// amounts of loan arithmetic, whole and half cents, ties at the 18th digit.
class AmountGenerator {
 public:
  explicit AmountGenerator(uint64_t seed) : rng_(seed) {}
  double Next();

 private:
  Rng rng_;
};

}  // namespace tovel::test

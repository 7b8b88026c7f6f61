// Random differential tests: ParseDecimalField against an exact decision
// between neighbouring doubles on random texts of the accepted grammar, and
// FormatAmount against a text built from the exact decimal expansion.
// The cases come from field_case_generator.h; TOVEL_TEST_SEED=<number>
// replays or varies a run.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "arith/field_value.h"
#include "tests/oracles/exact_decimal.h"
#include "tests/oracles/field_case_generator.h"
#include "tests/oracles/nearest_double.h"

namespace tovel {
namespace {

using test::AmountGenerator;
using test::ReferenceAmountText;
using test::ReferenceDecimal;
using test::TextGenerator;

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

TEST(DifferentialTest, ParseDecimalFieldGivesTheNearestDouble) {
  const uint64_t seed = Seed();
  TextGenerator generator(seed);
  int failures = 0;
  for (int k = 0; k < kCases && failures < 10; ++k) {
    const TextGenerator::Text t = generator.Next();
    const double expected = ReferenceDecimal(t.number);
    const double actual = ParseDecimalField(t.field);
    if (std::bit_cast<uint64_t>(expected) != std::bit_cast<uint64_t>(actual)) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " case " << k << ": \"" << t.field.substr(0, 200)
                    << "\" gave " << std::hexfloat << actual << ", the nearest double to \""
                    << t.number.substr(0, 200) << "\" is " << expected;
    }
  }
}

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

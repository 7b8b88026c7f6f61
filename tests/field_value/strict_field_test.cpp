// The strict readers, against the grammar stated independently as regular
// expressions and counts compared as digit strings: which texts they take,
// what they read, and the reason they give for each kind of refusal. The
// random texts are built around the places where a reader can slip: the
// 1023-byte edge, 2^31 - 1 and its neighbours, "-0", signs and exponent
// letters without digits, leading zeros.
// TOVEL_TEST_SEED=<number> replays or varies the random texts.
#include "arith/strict_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "arith/field_value.h"
#include "tests/oracles/field_case_generator.h"

namespace tovel {
namespace {

using test::Rng;

const std::string kLongest(kMaxStrictTextLength, '1');

TEST(StrictFieldTest, DecimalsAndTheirReasons) {
  struct Row {
    std::string text;
    std::optional<StrictProblem> problem;
  };
  const Row rows[] = {
      {"30000000", std::nullopt},
      {"-.5", std::nullopt},
      {"+5.", std::nullopt},
      {"1d-3", std::nullopt},
      {"1e99999", std::nullopt},  // a number, though no double holds it
      {kLongest, std::nullopt},
      // Refused: the order of the reasons is empty, too long, the grammar.
      {"", StrictProblem::kEmpty},
      {kLongest + "1", StrictProblem::kTooLong},
      {kLongest + "x", StrictProblem::kTooLong},
      {"1e", StrictProblem::kNotNumber},
      {" 1", StrictProblem::kNotNumber},
      {"1 ", StrictProblem::kNotNumber},
      {"1,000", StrictProblem::kNotNumber},
      {"12.5%", StrictProblem::kNotNumber},
      {".", StrictProblem::kNotNumber},
      {"inf", StrictProblem::kNotNumber},
      {"0x1A", StrictProblem::kNotNumber},
      {"\xEF\xBC\x91", StrictProblem::kNotNumber},  // a full-width 1
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 40));
    EXPECT_EQ(StrictDecimalProblem(row.text), row.problem);
    StrictProblem why = StrictProblem::kEmpty;
    const std::optional<double> value = ReadStrictDecimal(row.text, why);
    ASSERT_EQ(value.has_value(), !row.problem.has_value());
    if (value) {
      EXPECT_EQ(*value, ParseDecimalField(row.text));
    } else {
      EXPECT_EQ(why, *row.problem);
    }
  }
}

TEST(StrictFieldTest, CountsAndTheirReasons) {
  struct Row {
    std::string text;
    int32_t least, most;
    std::optional<int32_t> value;
    StrictProblem why;  // when refused
  };
  constexpr int32_t kMax = 2147483647;
  const Row rows[] = {
      {"2147483647", 0, kMax, kMax, {}},
      {"+0002147483647", 0, kMax, kMax, {}},
      {"-0", 0, kMax, 0, {}},
      {"12", 1, 12, 12, {}},
      {std::string(kMaxStrictTextLength - 1, '0') + "7", 0, kMax, 7, {}},
      // Refused.
      {"", 0, kMax, std::nullopt, StrictProblem::kEmpty},
      {std::string(kMaxStrictTextLength, '0') + "7", 0, kMax, std::nullopt,
       StrictProblem::kTooLong},
      {"12.0", 0, kMax, std::nullopt, StrictProblem::kNotWholeNumber},
      {"1e3", 0, kMax, std::nullopt, StrictProblem::kNotWholeNumber},
      {"+", 0, kMax, std::nullopt, StrictProblem::kNotWholeNumber},
      {"--1", 0, kMax, std::nullopt, StrictProblem::kNotWholeNumber},
      {"-3", 0, kMax, std::nullopt, StrictProblem::kNegative},
      // A sign decides before the size.
      {"-99999999999999999999", 0, kMax, std::nullopt, StrictProblem::kNegative},
      {"2147483648", 0, kMax, std::nullopt, StrictProblem::kTooLarge},
      {"99999999999999999999999", 0, kMax, std::nullopt, StrictProblem::kTooLarge},
      {"13", 1, 12, std::nullopt, StrictProblem::kTooLarge},
      {"0", 1, kMax, std::nullopt, StrictProblem::kTooSmall},
      {"-0", 1, kMax, std::nullopt, StrictProblem::kTooSmall},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 40));
    StrictProblem why = StrictProblem::kEmpty;
    EXPECT_EQ(ReadStrictCount(row.text, why, row.least, row.most), row.value);
    if (!row.value) {
      EXPECT_EQ(why, row.why);
    }
  }
}

// The text with every run of zeros cut to two, which changes no match of
// the patterns below and keeps the regular expressions off 1023-byte texts
// (std::regex is slow on them).
std::string Shortened(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (!(c == '0' && out.size() >= 2 && out[out.size() - 1] == '0' &&
          out[out.size() - 2] == '0')) {
      out += c;
    }
  }
  return out;
}

// The grammar on its own: a decimal is the field grammar's number with
// nothing around it; a count [+-] digits; both at most 1023 bytes.
bool OracleDecimal(const std::string& text) {
  static const std::regex kDecimal(R"([+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eEdD][+-]?[0-9]+)?)");
  return !text.empty() && text.size() <= kMaxStrictTextLength &&
         std::regex_match(Shortened(text), kDecimal);
}

// A count's reason or value, from its digits as a string: "-" and digits
// other than zeros is negative; otherwise the digits without leading zeros,
// compared with the bounds by length and then as text.
std::optional<int32_t> OracleCount(const std::string& text, int32_t least, int32_t most,
                                   StrictProblem& why) {
  static const std::regex kCount(R"([+-]?[0-9]+)");
  if (text.empty()) {
    why = StrictProblem::kEmpty;
    return std::nullopt;
  }
  if (text.size() > kMaxStrictTextLength) {
    why = StrictProblem::kTooLong;
    return std::nullopt;
  }
  if (!std::regex_match(Shortened(text), kCount)) {
    why = StrictProblem::kNotWholeNumber;
    return std::nullopt;
  }
  const bool minus = text[0] == '-';
  std::string digits = text.substr(text[0] == '+' || minus ? 1 : 0);
  digits.erase(0, digits.find_first_not_of('0'));  // all of it for zeros
  if (minus && !digits.empty()) {
    why = StrictProblem::kNegative;
    return std::nullopt;
  }
  const auto above = [](const std::string& d, int32_t bound) {
    const std::string b = std::to_string(bound);
    return d.size() != b.size() ? d.size() > b.size() : d > b;
  };
  if (above(digits, most)) {
    why = StrictProblem::kTooLarge;
    return std::nullopt;
  }
  const int32_t value = digits.empty() ? 0 : static_cast<int32_t>(std::stoll(digits));
  if (value < least) {
    why = StrictProblem::kTooSmall;
    return std::nullopt;
  }
  return value;
}

// Random texts from pieces that sit on the edges, each case read both ways.
std::string EdgeText(Rng& rng) {
  static const char* const kPieces[] = {
      "0",
      "1",
      "9",
      "12",
      "+",
      "-",
      ".",
      "e",
      "E",
      "d",
      "e+",
      "e-",
      "D-",
      " ",
      ",",
      "x",
      "\xEF\xBC\x91",
      "2147483647",
      "2147483648",
      "2147483646",
      "00",
      "4294967296",
      "9999999999",
      "-0",
      "%",
      "\t",
  };
  std::string text;
  const int pieces = rng.Chance(3) ? 0 : rng.Uniform(1, 4);
  for (int k = 0; k < pieces; ++k) {
    text += kPieces[rng.Below(std::size(kPieces))];
  }
  if (rng.Chance(10)) {
    // Leading zeros up to just below, at and just past the 1023-byte edge.
    const int target = static_cast<int>(kMaxStrictTextLength) + rng.Uniform(-2, 1);
    const int pad = target - static_cast<int>(text.size());
    if (pad > 0) {
      const bool signed_text = !text.empty() && (text[0] == '+' || text[0] == '-');
      text.insert(signed_text ? 1 : 0, std::string(static_cast<std::size_t>(pad), '0'));
    }
  }
  return text;
}

TEST(StrictFieldTest, RandomTextsAgreeWithTheGrammarStatedApart) {
  const char* seed_text = std::getenv("TOVEL_TEST_SEED");
  const uint64_t seed = seed_text != nullptr ? std::strtoull(seed_text, nullptr, 10) : 20261219;
  Rng rng(seed);
  int failures = 0;
  for (int k = 0; k < 40000 && failures < 10; ++k) {
    const std::string text = EdgeText(rng);
    const int32_t least = rng.Chance(50) ? 0 : rng.Uniform(0, 13);
    const int32_t most = rng.Chance(70) ? 2147483647 : rng.Uniform(least, 13);
    const bool decimal_ok = !StrictDecimalProblem(text).has_value();
    StrictProblem expected_why = StrictProblem::kEmpty;
    const std::optional<int32_t> expected = OracleCount(text, least, most, expected_why);
    StrictProblem why = StrictProblem::kEmpty;
    const std::optional<int32_t> actual = ReadStrictCount(text, why, least, most);
    const bool same = decimal_ok == OracleDecimal(text) && actual == expected &&
                      (expected.has_value() || why == expected_why);
    if (!same) {
      ++failures;
      ADD_FAILURE() << "seed " << seed << " case " << k << ": \"" << text.substr(0, 60) << "\" ("
                    << text.size() << " bytes), count from " << least << " to " << most;
    }
  }
}

}  // namespace
}  // namespace tovel

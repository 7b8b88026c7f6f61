// Writes the table of expected results (golden_cases.h) and checks every
// expected result against an independent reference before it goes in: the
// discount loop and the two computations against the x87 unit at 53 bits,
// decimal reading against the exact decision between neighbouring doubles,
// amount texts against the exact decimal expansion. Any disagreement of this
// build's own results with a reference is reported and fails the run, which
// then writes no table. Runs only on an x86 build machine.
//
// Usage: golden_gen TABLE [CASES_PER_KIND]
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "golden_cases.h"
#include "tests/oracles/exact_decimal.h"
#include "tests/oracles/field_case_generator.h"
#include "tests/oracles/nearest_double.h"
#include "tests/oracles/x87_oracle.h"

namespace tovel::golden {
namespace {

using test::AmountGenerator;
using test::ReferenceAmountText;
using test::ReferenceDecimal;
using test::Rng;
using test::TextGenerator;

class Table {
 public:
  explicit Table(std::FILE* out) : out_(out) {}

  // Adds a case whose reference outputs are want, after checking that this
  // build computes the same.
  void Add(const std::vector<std::string>& inputs, const std::vector<std::string>& want) {
    std::vector<std::string> got;
    std::string error;
    if (!Compute(inputs, got, &error) || got != want) {
      if (++mismatches_ <= 20) {
        std::fprintf(stderr, "golden_gen: this build disagrees with the reference on");
        for (const std::string& s : inputs) {
          std::fprintf(stderr, " %s", s.c_str());
        }
        std::fprintf(stderr, "\n  reference:");
        for (const std::string& s : want) {
          std::fprintf(stderr, " %s", s.c_str());
        }
        std::fprintf(stderr, "\n  this build:");
        for (const std::string& s : got) {
          std::fprintf(stderr, " %s", s.c_str());
        }
        std::fprintf(stderr, "%s%s\n", error.empty() ? "" : " ", error.c_str());
      }
    }
    std::string line;
    for (const std::string& s : inputs) {
      line += s + ' ';
    }
    for (const std::string& s : want) {
      line += s + ' ';
    }
    line.back() = '\n';
    lines_.push_back(std::move(line));
  }

  // Writes the table; false if any case disagreed.
  bool Finish() {
    std::fprintf(out_, "%s %zu\n", std::string(kMagic).c_str(), lines_.size());
    for (const std::string& line : lines_) {
      std::fputs(line.c_str(), out_);
    }
    std::fputs("end\n", out_);
    if (mismatches_ > 0) {
      std::fprintf(stderr, "golden_gen: %d of %zu cases disagree with the references\n",
                   mismatches_, lines_.size());
    }
    return mismatches_ == 0;
  }

 private:
  std::FILE* out_;
  std::vector<std::string> lines_;
  int mismatches_ = 0;
};

// Amount text of a non-finite double, by the markers' rule: infinities and
// the default NaN "1.#J", other quiet NaNs "1.#R", signalling ones "1.#T",
// with "-" for a set sign bit (the default NaN has it).
std::string ReferenceAmount(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint64_t magnitude = bits & ~(uint64_t{1} << 63);
  if (magnitude < 0x7FF0000000000000) {
    return ReferenceAmountText(value);
  }
  const char* marker = magnitude == 0x7FF0000000000000 || bits == 0xFFF8000000000000 ? "1.#J"
                       : (bits & (uint64_t{1} << 51)) != 0                           ? "1.#R"
                                                                                     : "1.#T";
  return (bits >> 63 ? "-" : "") + std::string(marker);
}

void AddWide(wide::WideFloat w, std::vector<std::string>& out) {
  out.push_back(Hex(std::bit_cast<uint64_t>(w.m)));
  out.push_back(std::to_string(w.e));
}

// Discount loops whose state crosses an edge of the double or the wide range:
// B (and S) past 2^1024 and 2^16384 for |b| > 1; B below 2^-1022, 2^-1074,
// 2^-16382 and 2^-16434 (the last wide subnormal) for |b| < 1. b is chosen so
// that the crossing comes after a few to a few thousand passes, and the count
// lands before, at and after it. A few loops have b close to 1, as loans do,
// and cross the wide range's top or bottom after hundreds of thousands.
void AddLoops(Table& table, Rng& rng, int cases) {
  constexpr int32_t kEdges[] = {1024, 16384, -1022, -1074, -16382, -16434};
  for (int i = 0; i < cases; ++i) {
    double b;
    int64_t crossing;  // passes until the edge, roughly
    int64_t spread;    // how far the count may land on either side
    if (i % 500 == 0) {
      const double r = static_cast<double>(1 + rng.Below(50)) / 1000.0;
      const bool grows = rng.Chance(50);
      b = grows ? 1 + r : 1 - r;
      // |ln b| from its series; the edge at 2^16384 or 2^-16434.
      const double ln = r + (grows ? -1 : 1) * r * r / 2 + r * r * r / 3;
      crossing = static_cast<int64_t>((grows ? 11357.2 : 11391.2) / ln);
      spread = crossing / 200 + 3;
    } else {
      const int32_t edge = kEdges[rng.Below(6)];
      int64_t passes = 2 + static_cast<int64_t>(rng.Below(uint64_t{1} << rng.Uniform(1, 12)));
      const int64_t magnitude = edge < 0 ? -edge : edge;
      if (magnitude / passes > 1000) {
        passes = magnitude / 1000 + 1;  // |log2 b| stays within the double range
      }
      // log2 |b| about edge / passes: b = 2^k * (1 + f) with k + f = edge / passes.
      const double log2b = static_cast<double>(edge) / static_cast<double>(passes);
      int32_t k = static_cast<int32_t>(log2b);
      if (k > log2b) {
        --k;
      }
      const double f = log2b - k;
      uint64_t fraction = static_cast<uint64_t>(f * 0x1p52) ^ (rng.Next() & 0xFFF);
      if (rng.Chance(30)) {
        // Few significant bits: products are often exact or exact ties, at
        // the 53rd bit and at the subnormal rounding steps alike.
        fraction &= ~((uint64_t{1} << (52 - rng.Uniform(0, 10))) - 1);
      }
      b = std::bit_cast<double>((static_cast<uint64_t>(k + 1023) << 52) |
                                (fraction & ((uint64_t{1} << 52) - 1)));
      crossing = passes;
      spread = crossing / 8 + 3;
    }
    if (rng.Chance(25)) {
      b = -b;
    }
    int64_t count =
        crossing - spread + static_cast<int64_t>(rng.Below(static_cast<uint64_t>(2 * spread + 1)));
    if (count < 0) {
      count = 0;
    }
    const x87::Loop want = x87::RunLoop(b, static_cast<int32_t>(count));
    std::vector<std::string> outputs;
    AddWide(want.sum, outputs);
    AddWide(want.factor, outputs);
    table.Add({"L", Hex(std::bit_cast<uint64_t>(b)), std::to_string(count)}, outputs);
  }
}

void AddParses(Table& table, uint64_t seed, int cases) {
  TextGenerator texts(seed);
  for (int i = 0; i < cases; ++i) {
    const TextGenerator::Text t = texts.Next();
    table.Add({"P", EncodeText(t.field)},
              {Hex(std::bit_cast<uint64_t>(ReferenceDecimal(t.number)))});
  }
}

void AddFormats(Table& table, uint64_t seed, int cases) {
  AmountGenerator amounts(seed);
  for (int i = 0; i < cases; ++i) {
    const double value = amounts.Next();
    table.Add({"F", Hex(std::bit_cast<uint64_t>(value))}, {ReferenceAmountText(value)});
  }
}

// An integer field's text for the value v: blanks, a sign, maybe leading
// zeros, and something after the digits that does not belong to them.
std::string IntegerText(Rng& rng, int32_t v) {
  static const char* const kAfter[] = {"", "", "", ".5", "e3", " 7", "abc", ",000", "\x82\x50"};
  std::string text = test::Repeat(rng.Chance(20) ? rng.Uniform(1, 2) : 0, ' ');
  if (v < 0) {
    text += '-';
  } else if (rng.Chance(10)) {
    text += '+';
  }
  if (rng.Chance(10)) {
    text += test::Repeat(rng.Uniform(1, 3), '0');
  }
  text += std::to_string(v < 0 ? -static_cast<int64_t>(v) : v);
  return text + kAfter[rng.Below(std::size(kAfter))];
}

// A decimal field's text and the number it denotes: an amount or rate as a
// person types it (whole, or with decimals), or any text of the grammar.
TextGenerator::Text DecimalText(Rng& rng, TextGenerator& any, uint64_t whole_below, bool any_text) {
  if (any_text) {
    for (;;) {
      TextGenerator::Text t = any.Next();
      if (t.field.size() < 1000) {  // within the command's text buffer
        return t;
      }
    }
  }
  std::string number = std::to_string(rng.Below(whole_below));
  if (rng.Chance(50)) {
    const int decimals = rng.Uniform(1, 4);
    std::string digits;
    for (int k = 0; k < decimals; ++k) {
      digits += static_cast<char>('0' + rng.Below(10));
    }
    number += '.' + digits;
  }
  if (rng.Chance(10)) {
    number = '-' + number;
  }
  return {number, number};
}

void AddCommands(Table& table, Rng& rng, uint64_t seed, int cases) {
  TextGenerator any(seed);
  constexpr int32_t kPerYear[] = {12, 12, 12, 1, 2, 4, 6, 24, 52, 365, 0, -12};
  for (int i = 0; i < cases; ++i) {
    const bool payment = rng.Chance(50);
    const bool odd_amount = rng.Chance(25);
    const bool odd_rate = rng.Chance(15);
    const TextGenerator::Text amount = DecimalText(rng, any, 100000000, odd_amount);
    const TextGenerator::Text rate = DecimalText(rng, any, 40, odd_rate);
    int32_t per_year = kPerYear[rng.Below(std::size(kPerYear))];
    if (rng.Chance(5)) {
      per_year = static_cast<int32_t>(rng.Below(3000000)) - 1000000;
    }
    int32_t count = static_cast<int32_t>(1 + rng.Below(600));
    if (rng.Chance(5)) {
      count = -static_cast<int32_t>(rng.Below(4));
    } else if (rng.Chance(10) && !odd_rate && per_year != 0) {
      count = static_cast<int32_t>(rng.Below(30000));
    }
    const double a = ReferenceDecimal(amount.number);
    const double r = ReferenceDecimal(rate.number);
    const LoanResult want =
        payment ? x87::Installment(a, r, per_year, count) : x87::Principal(a, r, per_year, count);
    table.Add({"C", payment ? "I" : "P", EncodeText(amount.field), EncodeText(rate.field),
               EncodeText(IntegerText(rng, per_year)), EncodeText(IntegerText(rng, count))},
              {ReferenceAmount(want.amount), ReferenceAmount(want.total)});
  }
}

}  // namespace
}  // namespace tovel::golden

int main(int argc, char** argv) {
  using namespace tovel::golden;
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: golden_gen TABLE [CASES_PER_KIND]\n");
    return 2;
  }
  if (!tovel::x87::HaveX87()) {
    std::fprintf(stderr, "golden_gen: needs the x87 unit (an x86 build machine)\n");
    return 2;
  }
  const int cases = argc == 3 ? std::atoi(argv[2]) : 100000;
  const std::string path = argv[1];
  std::remove(path.c_str());  // no table from an earlier run stays behind a failed one
  const std::string partial = path + ".partial";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (out == nullptr) {
    std::perror(partial.c_str());
    return 2;
  }
  constexpr uint64_t kSeed = 20261218;
  Table table(out);
  tovel::test::Rng rng(kSeed);
  AddLoops(table, rng, cases);
  AddParses(table, kSeed + 1, cases);
  AddFormats(table, kSeed + 2, cases);
  AddCommands(table, rng, kSeed + 3, cases);
  const bool agreed = table.Finish();
  if (std::fclose(out) != 0 || !agreed || std::rename(partial.c_str(), path.c_str()) != 0) {
    std::remove(partial.c_str());
    return 1;
  }
  return 0;
}

// Cost of the field conversions: amounts as the calculator shows them, and
// doubles of any magnitude (the exact expansion is longest for tiny ones).
// Also the binary conversion inside ParseDecimalField, fast_float against the
// C++ library's std::from_chars, on the same texts.
#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fast_float/fast_float.h>

#include "arith/field_value.h"

namespace {

std::vector<double> Amounts() {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> yen(0, 1e8);
  std::vector<double> values(1024);
  for (double& v : values) {
    v = yen(rng);
  }
  return values;
}

std::vector<double> AnyDoubles() {
  std::mt19937_64 rng(2);
  std::vector<double> values(1024);
  for (double& v : values) {
    do {
      v = std::bit_cast<double>(rng());
    } while (!(v == v) || v - v != 0);  // finite only
  }
  return values;
}

void RunFormat(benchmark::State& state, const std::vector<double>& values) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovel::FormatAmount(values[i++ & 1023]));
  }
}

void BM_FormatAmount_Amounts(benchmark::State& state) {
  RunFormat(state, Amounts());
}
void BM_FormatAmount_AnyDouble(benchmark::State& state) {
  RunFormat(state, AnyDoubles());
}

void BM_ParseDecimalField(benchmark::State& state) {
  std::vector<std::string> texts;
  for (double v : Amounts()) {
    texts.push_back(tovel::FormatAmount(v));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovel::ParseDecimalField(texts[i++ & 1023]));
  }
}

void BM_ParseIntegerField(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tovel::ParseIntegerField(" 360"));
  }
}

// Texts of four kinds in the scientific form both conversions read.
enum TextKind { kAmountTexts, kShortestAnyDouble, kShortMantissaPositiveExponent, kLongMantissa };

std::vector<std::string> ScientificTexts(TextKind kind) {
  std::mt19937_64 rng(3);
  std::vector<std::string> texts;
  for (const double v : kind == kAmountTexts ? Amounts() : AnyDoubles()) {
    char buffer[64];
    switch (kind) {
      case kAmountTexts: {
        const std::string a = tovel::FormatAmount(v);
        texts.push_back(a + "e0");
        break;
      }
      case kShortestAnyDouble:
        texts.emplace_back(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
        if (texts.back().find('e') == std::string::npos) {
          texts.back() += "e0";
        }
        break;
      case kShortMantissaPositiveExponent:  // 16 digits times 10^7 ... 10^22
        texts.push_back(std::to_string(1000000000000000 + rng() % 9000000000000000) + "e" +
                        std::to_string(7 + rng() % 16));
        break;
      case kLongMantissa: {  // 100 digits
        std::string digits = "0.";
        for (int k = 0; k < 100; ++k) {
          digits += static_cast<char>('0' + rng() % 10);
        }
        texts.push_back(digits + "e" + std::to_string(static_cast<int>(rng() % 600) - 300));
        break;
      }
    }
  }
  return texts;
}

// Converts each text of a kind (state.range(0)) in turn with convert.
template <typename Convert>
void RunConvert(benchmark::State& state, Convert convert) {
  const std::vector<std::string> texts = ScientificTexts(static_cast<TextKind>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ & 1023];
    double v = 0;
    convert(t.data(), t.data() + t.size(), v);
    benchmark::DoNotOptimize(v);
  }
}

void BM_Convert_FastFloat(benchmark::State& state) {
  RunConvert(state, [](const char* first, const char* last, double& v) {
    fast_float::from_chars(first, last, v, fast_float::chars_format::scientific);
  });
}

void BM_Convert_StdFromChars(benchmark::State& state) {
  RunConvert(state, [](const char* first, const char* last, double& v) {
    std::from_chars(first, last, v, std::chars_format::scientific);
  });
}

BENCHMARK(BM_FormatAmount_Amounts);
BENCHMARK(BM_FormatAmount_AnyDouble);
BENCHMARK(BM_ParseDecimalField);
BENCHMARK(BM_ParseIntegerField);
// 0: amount texts, 1: shortest texts of any doubles, 2: 16 digits times a
// power of ten, 3: 100 digits.
BENCHMARK(BM_Convert_FastFloat)->DenseRange(0, 3);
BENCHMARK(BM_Convert_StdFromChars)->DenseRange(0, 3);

}  // namespace

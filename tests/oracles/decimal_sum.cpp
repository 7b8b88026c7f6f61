#include "tests/oracles/decimal_sum.h"

#include <algorithm>
#include <cmath>

#include "tests/oracles/exact_decimal.h"
#include "tests/oracles/nearest_double.h"

namespace tovel::test {
namespace {

// Integer places (the largest double has 309 digits, plus room for carries)
// and fraction places (the smallest subnormal has 1074).
constexpr std::size_t kIntegerPlaces = 330;
constexpr std::size_t kFractionPlaces = 1080;
constexpr std::size_t kPlaces = kIntegerPlaces + kFractionPlaces;

void AddInto(std::vector<int>& sum, const ExactDecimal& d) {
  std::vector<int> term(kPlaces, 0);
  const std::size_t int_start = kIntegerPlaces - d.integer.size();
  for (std::size_t k = 0; k < d.integer.size(); ++k) {
    term[int_start + k] = d.integer[k] - '0';
  }
  for (std::size_t k = 0; k < d.fraction.size(); ++k) {
    term[kIntegerPlaces + k] = d.fraction[k] - '0';
  }
  int carry = 0;
  for (std::size_t k = kPlaces; k-- > 0;) {
    const int digit = sum[k] + term[k] + carry;
    sum[k] = digit % 10;
    carry = digit / 10;
  }
}

bool Less(const std::vector<int>& a, const std::vector<int>& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// a - b for a >= b.
std::vector<int> Minus(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> d(kPlaces, 0);
  int borrow = 0;
  for (std::size_t k = kPlaces; k-- > 0;) {
    int digit = a[k] - b[k] - borrow;
    borrow = digit < 0 ? 1 : 0;
    d[k] = digit + 10 * borrow;
  }
  return d;
}

}  // namespace

DecimalSum::DecimalSum() : positive_(kPlaces, 0), negative_(kPlaces, 0) {}

void DecimalSum::Add(double v) {
  if (v == 0) {
    return;
  }
  AddInto(std::signbit(v) ? negative_ : positive_, ExactDecimalOf(v));
}

std::string DecimalSum::Text() const {
  const bool negative = Less(positive_, negative_);
  const std::vector<int> magnitude =
      negative ? Minus(negative_, positive_) : Minus(positive_, negative_);
  std::string text = negative ? "-" : "";
  std::size_t first = 0;
  while (first + 1 < kIntegerPlaces && magnitude[first] == 0) {
    ++first;
  }
  for (std::size_t k = first; k < kPlaces; ++k) {
    if (k == kIntegerPlaces) {
      text += '.';
    }
    text += static_cast<char>('0' + magnitude[k]);
  }
  return text;
}

double DecimalSum::Rounded() const {
  return ReferenceDecimal(Text());
}

}  // namespace tovel::test

#include "tests/oracles/exact_decimal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tovel::test {
namespace {

// Unsigned big integer in base 10^9, least significant limb first.
class BigDecimal {
 public:
  explicit BigDecimal(uint64_t value) {
    do {
      limbs_.push_back(static_cast<uint32_t>(value % kBase));
      value /= kBase;
    } while (value != 0);
  }

  // factor must stay below 2^32 so that limb * factor + carry fits 64 bits.
  void MultiplyBy(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t product = uint64_t{limb} * factor + carry;
      limb = static_cast<uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }

  std::string Digits() const {
    std::string text = std::to_string(limbs_.back());
    for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
      const std::string limb = std::to_string(*it);
      text.append(9 - limb.size(), '0');
      text += limb;
    }
    return text;
  }

 private:
  static constexpr uint64_t kBase = 1000000000;
  std::vector<uint32_t> limbs_;
};

// Adds one unit at digits[position] and carries leftwards; a carry out of the
// first digit prepends a "1". Returns how many digits were prepended.
std::size_t IncrementAt(std::string& digits, std::size_t position) {
  for (std::size_t k = position + 1; k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      return 0;
    }
    digits[k] = '0';
  }
  digits.insert(digits.begin(), '1');
  return 1;
}

}  // namespace

ExactDecimal ExactDecimalOf(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) {
    return ExactBinaryValue(fraction, -1074);
  }
  return ExactBinaryValue(fraction | uint64_t{1} << 52, biased - 1075);
}

ExactDecimal ExactBinaryValue(uint64_t mantissa, int exponent) {
  BigDecimal number(mantissa);
  if (exponent >= 0) {
    for (; exponent >= 29; exponent -= 29) {
      number.MultiplyBy(uint32_t{1} << 29);
    }
    number.MultiplyBy(uint32_t{1} << exponent);
    return {number.Digits(), ""};
  }
  // m * 2^-k = m * 5^k / 10^k: the digits of m * 5^k with k of them after
  // the point.
  const int k = -exponent;
  int fives = k;
  for (; fives >= 13; fives -= 13) {
    number.MultiplyBy(1220703125);  // 5^13
  }
  uint32_t rest = 1;
  for (; fives > 0; --fives) {
    rest *= 5;
  }
  number.MultiplyBy(rest);
  std::string digits = number.Digits();
  const std::size_t places = static_cast<std::size_t>(k);
  if (digits.size() < places + 1) {
    digits.insert(0, places + 1 - digits.size(), '0');
  }
  const std::size_t point = digits.size() - places;
  return {digits.substr(0, point), digits.substr(point)};
}

std::string ReferenceAmountText(double value) {
  const ExactDecimal exact = ExactDecimalOf(value);
  // All digits in one string with the units digit at index units; pad with
  // zeros so that the 18th significant digit and the thousandths exist.
  std::string digits = exact.integer + exact.fraction;
  std::size_t units = exact.integer.size() - 1;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) {
    return "0.00";
  }
  digits.resize(std::max({digits.size(), first + 18, units + 4}), '0');

  std::size_t lead = first;
  if (digits[lead + 17] >= '5') {
    const std::size_t grown = IncrementAt(digits, lead + 16);
    units += grown;
    lead += grown;  // Still the index of the 18th digit below.
  }
  std::fill(digits.begin() + static_cast<std::ptrdiff_t>(lead + 17), digits.end(), '0');
  if (digits.size() < units + 4) {
    digits.resize(units + 4, '0');
  }

  if (digits[units + 3] >= '5') {
    units += IncrementAt(digits, units + 2);
  }
  std::string integer = digits.substr(0, units + 1);
  const std::size_t nonzero = integer.find_first_not_of('0');
  integer.erase(0, nonzero == std::string::npos ? integer.size() - 1 : nonzero);
  const bool negative = std::signbit(value);
  return (negative ? "-" : "") + integer + "." + digits.substr(units + 1, 2);
}

}  // namespace tovel::test

#include "tests/oracles/nearest_double.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "tests/oracles/exact_decimal.h"

namespace tovel::test {
namespace {

// A positive decimal number as 0.digits * 10^exponent, digits without
// leading or trailing zeros (empty for zero). Two of them compare as
// (exponent, digits), the digit strings lexicographically.
struct Normalized {
  std::string digits;
  int64_t exponent = 0;
};

int Compare(const Normalized& a, const Normalized& b) {
  if (a.digits.empty() || b.digits.empty()) {
    return a.digits.empty() == b.digits.empty() ? 0 : a.digits.empty() ? -1 : 1;
  }
  if (a.exponent != b.exponent) {
    return a.exponent < b.exponent ? -1 : 1;
  }
  const int c = a.digits.compare(b.digits);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// integer_digits followed by fraction_digits, the point between them.
Normalized Normalize(const std::string& integer_digits, const std::string& fraction_digits,
                     int64_t exponent10) {
  std::string all = integer_digits + fraction_digits;
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) {
    return {};
  }
  const std::size_t last = all.find_last_not_of('0');
  return {all.substr(first, last + 1 - first),
          static_cast<int64_t>(integer_digits.size()) - static_cast<int64_t>(first) + exponent10};
}

// The midpoint between the positive doubles with bit patterns u and u + 1
// (u below infinity's). The gap above u is always 2^e of u's own m * 2^e,
// also where u + 1 starts the next binade or is infinity.
Normalized MidpointAbove(uint64_t u) {
  const int biased = static_cast<int>(u >> 52);
  uint64_t m = u & ((uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= uint64_t{1} << 52;
    e = biased - 1075;
  }
  const ExactDecimal mid = ExactBinaryValue(2 * m + 1, e - 1);
  return Normalize(mid.integer, mid.fraction, 0);
}

}  // namespace

double NearestDouble(std::string_view number, double guess) {
  std::size_t i = 0;
  const bool negative = i < number.size() && number[i] == '-';
  if (negative) {
    ++i;
  }
  std::string integer_digits;
  std::string fraction_digits;
  for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
    integer_digits += number[i];
  }
  if (i < number.size() && number[i] == '.') {
    for (++i; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
      fraction_digits += number[i];
    }
  }
  int64_t exponent10 = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
      exponent_negative = number[i++] == '-';
    }
    for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
      exponent10 = std::min<int64_t>(exponent10 * 10 + (number[i] - '0'), 1000000);
    }
    if (exponent_negative) {
      exponent10 = -exponent10;
    }
  }
  const Normalized value = Normalize(integer_digits, fraction_digits, exponent10);

  constexpr uint64_t kInfinityBits = 0x7FF0000000000000;
  uint64_t u = 0;
  if (value.digits.empty()) {
    u = 0;
  } else if (value.exponent > 400) {
    u = kInfinityBits;  // far above the midpoint above the largest double
  } else if (value.exponent < -400) {
    u = 0;  // far below half the smallest subnormal
  } else {
    u = std::min(std::bit_cast<uint64_t>(guess) & ~(uint64_t{1} << 63), kInfinityBits);
    for (;;) {
      if (u > 0) {
        const int below = Compare(value, MidpointAbove(u - 1));
        if (below < 0) {
          --u;
          continue;
        }
        if (below == 0) {
          u &= ~uint64_t{1};  // of u - 1 and u, the even one
          break;
        }
      }
      if (u < kInfinityBits) {
        const int above = Compare(value, MidpointAbove(u));
        if (above > 0) {
          ++u;
          continue;
        }
        if (above == 0) {
          u += u & 1;  // of u and u + 1, the even one
          break;
        }
      }
      break;
    }
  }
  return std::bit_cast<double>(u | (negative ? uint64_t{1} << 63 : 0));
}

double ReferenceDecimal(const std::string& number) {
#ifdef __MINGW32__
  const double guess = __mingw_strtod(number.c_str(), nullptr);
#else
  const double guess = std::strtod(number.c_str(), nullptr);
#endif
  return NearestDouble(number, std::bit_cast<double>(std::bit_cast<uint64_t>(guess) ^ 1));
}

}  // namespace tovel::test

#include "tests/oracles/natural.h"

#include <algorithm>

namespace tovel::test {

void Trim(Natural& n) {
  while (!n.empty() && n.back() == 0) {
    n.pop_back();
  }
}

Natural NaturalOf(uint64_t v) {
  Natural n{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
  Trim(n);
  return n;
}

int Compare(const Natural& a, const Natural& b) {
  if (a.size() != b.size()) {
    return a.size() < b.size() ? -1 : 1;
  }
  for (std::size_t k = a.size(); k-- > 0;) {
    if (a[k] != b[k]) {
      return a[k] < b[k] ? -1 : 1;
    }
  }
  return 0;
}

namespace {

// a + b or a - b (a >= b for the difference), digit by digit.
Natural AddOrSubtract(const Natural& a, const Natural& b, bool subtract) {
  Natural out(std::max(a.size(), b.size()) + 1, 0);
  int64_t carry = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const int64_t x = k < a.size() ? a[k] : 0;
    const int64_t y = k < b.size() ? b[k] : 0;
    int64_t v = subtract ? x - y + carry : x + y + carry;
    carry = 0;
    if (v < 0) {
      v += int64_t{1} << 32;
      carry = -1;
    } else if (v >= (int64_t{1} << 32)) {
      v -= int64_t{1} << 32;
      carry = 1;
    }
    out[k] = static_cast<uint32_t>(v);
  }
  Trim(out);
  return out;
}

}  // namespace

Natural Sum(const Natural& a, const Natural& b) {
  return AddOrSubtract(a, b, false);
}

Natural Difference(const Natural& a, const Natural& b) {
  return AddOrSubtract(a, b, true);
}

Natural Product(const Natural& a, const Natural& b) {
  std::vector<uint64_t> wide(a.size() + b.size() + 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      const uint64_t v = wide[i + j] + static_cast<uint64_t>(a[i]) * b[j] + carry;
      wide[i + j] = v & 0xFFFFFFFFu;
      carry = v >> 32;
    }
    wide[i + b.size()] += carry;
  }
  Natural out;
  for (const uint64_t digit : wide) {
    out.push_back(static_cast<uint32_t>(digit));
  }
  Trim(out);
  return out;
}

Natural ShiftLeft(const Natural& n, int64_t bits) {
  Natural out(static_cast<std::size_t>(bits / 32), 0);
  const int shift = static_cast<int>(bits % 32);
  uint32_t carry = 0;
  for (const uint32_t digit : n) {
    out.push_back(shift == 0 ? digit : (digit << shift) | carry);
    carry = shift == 0 ? 0 : digit >> (32 - shift);
  }
  out.push_back(carry);
  Trim(out);
  return out;
}

}  // namespace tovel::test

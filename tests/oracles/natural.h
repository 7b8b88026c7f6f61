// Test oracle: natural numbers of any size, schoolbook arithmetic on 32-bit
// digits (least significant first, no leading zero digit), for references
// that work in exact integers or binary fractions.
#pragma once

#include <cstdint>
#include <vector>

namespace tovel::test {

using Natural = std::vector<uint32_t>;

// Drops leading zero digits.
void Trim(Natural& n);
Natural NaturalOf(uint64_t v);
// -1, 0 or 1 as a is below, equal to or above b.
int Compare(const Natural& a, const Natural& b);
Natural Sum(const Natural& a, const Natural& b);
// a - b, for a >= b.
Natural Difference(const Natural& a, const Natural& b);
Natural Product(const Natural& a, const Natural& b);
// n * 2^bits, bits >= 0.
Natural ShiftLeft(const Natural& n, int64_t bits);

}  // namespace tovel::test

#include "arith/discount_loop.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace tovel::internal {
namespace {

// The reference is the processor's own subnormal multiplication.
double HardwarePasses(double f, double b, int32_t passes) {
  for (int32_t i = 0; i < passes; ++i) {
    f *= b;
  }
  return f;
}

TEST(SubnormalPassesTest, MatchesSubnormalHardwareArithmetic) {
  std::mt19937_64 rng(1074);
  for (int i = 0; i < 20000; ++i) {
    // u units of 2^-1074, from 1 to 2^52 - 1, spread over every length.
    const int bits = 1 + static_cast<int>(rng() % 52);
    const uint64_t u = (rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1));
    const double f = static_cast<double>(u) * 0x1p-1074 * (rng() % 2 ? -1 : 1);
    double b;
    if (i % 2 == 0) {
      // Just beside a half-way point: u * b = k + 1/2 + (tiny error of b),
      // where the rounded product is a tie and only its exact value decides.
      const uint64_t k = rng() % u;
      b = (static_cast<double>(k) + 0.5) / static_cast<double>(u);
    } else {
      b = static_cast<double>(rng() >> 11) * 0x1p-53;  // [0, 1)
      if (rng() % 8 == 0) {
        b = 1 - 0x1p-53 * static_cast<double>(1 + rng() % 1000);
      }
    }
    if (rng() % 2) {
      b = -b;
    }
    const int32_t passes = i % 3 == 0 ? 1 : static_cast<int32_t>(1 + rng() % 64);
    const double got = SubnormalPasses(f, b, passes);
    const double want = HardwarePasses(f, b, passes);
    ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
        << "u " << u << " b " << b << " passes " << passes;
  }
}

}  // namespace
}  // namespace tovel::internal

#include "arith/wide_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "tests/oracles/x87_oracle.h"

namespace tovel::wide {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

uint64_t Bits(double v) {
  return std::bit_cast<uint64_t>(v);
}

std::string Show(WideFloat w) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%016" PRIx64 " * 2^%d", Bits(w.m), static_cast<int>(w.e));
  return buf;
}

bool Same(WideFloat a, WideFloat b) {
  return Bits(a.m) == Bits(b.m) && a.e == b.e;
}

// The wide value m * 2^e for 1 <= |m| < 2.
WideFloat W(double m, int32_t e) {
  return {m, e};
}

// Boundaries worked out by hand; they hold on any processor.
TEST(WideFloatTest, RangeEdges) {
  const double max_m = 2 - 0x1p-52;
  struct Case {
    const char* what;
    WideFloat got;
    WideFloat want;
  } cases[] = {
      {"largest finite survives", Mul(W(max_m, 16000), W(1, 383)), W(max_m, 16383)},
      {"2^16384 overflows", Mul(W(1, 16383), W(-1, 1)), W(-kInf, 0)},
      {"rounding up to 2^16384 overflows", Add(W(max_m, 16383), W(1, 16383 - 53)), W(kInf, 0)},
      {"below half a gap stays finite", Add(W(max_m, 16383), W(1.5, 16383 - 55)), W(max_m, 16383)},
      {"smallest normal", Mul(W(1, -8191), W(1, -8191)), W(1, -16382)},
      {"smallest subnormal", Mul(W(1, -8217), W(1, -8217)), W(1, -16434)},
      {"half the smallest is a tie, rounds to zero", Mul(W(1, -16434), W(1, -1)), W(0.0, 0)},
      {"just above half rounds up", Mul(W(1, -16434), W(1 + 0x1p-52, -1)), W(1, -16434)},
      {"1.5 units is a tie, rounds to even 2", Mul(W(1.5, -16400), W(1, -34)), W(1, -16433)},
      {"subnormal quotient rounds once", Div(W(1.5, -16433), W(1, 1)), W(1, -16433)},
      {"negative underflow keeps its sign", Mul(W(-1, -16434), W(1, -2)), W(-0.0, 0)},
      {"subnormal sum is exact", Add(W(1.5, -16400), W(-1.5, -16400 + 1)), W(-1.5, -16400)},
      {"x + (-x) is +0", Add(W(-1.25, 7), W(1.25, 7)), W(0.0, 0)},
      {"-0 + -0 is -0", Add(W(-0.0, 0), W(-0.0, 0)), W(-0.0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Same(c.got, c.want)) << c.what << ": got " << Show(c.got);
  }
}

TEST(WideFloatTest, ToDoubleRoundsASecondTime) {
  // 1 + 2^-52 + 2^-53 is not representable; at 2^-1074 granularity the value
  // (1 + 2^-52) * 2^-1073 is 2 + 2^-51 units, which rounds to 2 units.
  EXPECT_EQ(ToDouble(W(1 + 0x1p-52, -1073)), 0x1p-1073);
  EXPECT_EQ(ToDouble(W(1.5, -1074)), 0x1p-1073);  // tie to even
  EXPECT_EQ(ToDouble(W(1, -1075)), 0.0);          // tie to even
  EXPECT_EQ(ToDouble(W(1 + 0x1p-52, -1075)), 0x1p-1074);
  EXPECT_EQ(ToDouble(W(-1, -2000)), -0.0);
  EXPECT_TRUE(std::signbit(ToDouble(W(-1, -2000))));
  EXPECT_EQ(ToDouble(W(2 - 0x1p-52, 1023)), std::numeric_limits<double>::max());
  EXPECT_EQ(ToDouble(W(-1, 1024)), -kInf);
}

TEST(WideFloatTest, InvalidOperationsGiveTheDefaultNaN) {
  const WideFloat zero{0.0, 0};
  const WideFloat inf{kInf, 0};
  const WideFloat minus_inf{-kInf, 0};
  EXPECT_EQ(Bits(Div(zero, zero).m), kDefaultNaNBits);
  EXPECT_EQ(Bits(Div(inf, minus_inf).m), kDefaultNaNBits);
  EXPECT_EQ(Bits(Mul(zero, minus_inf).m), kDefaultNaNBits);
  EXPECT_EQ(Bits(Add(inf, minus_inf).m), kDefaultNaNBits);
}

// NaN operands of every kind: signalling and quiet, either sign, small and
// large significands, some equal to each other once quieted, and the default
// NaN; the numbers stand for "one NaN and a number".
constexpr uint64_t kNaNOperands[] = {
    0x7FF0000000000001, 0xFFF0000000000001, 0x7FF4000000000000, 0xFFF7FFFFFFFFFFFF,
    0x7FF0000000000123, 0x7FF8000000000001, 0xFFF8000000000001, 0x7FF8000000000123,
    0xFFF8000000000123, 0x7FFC000000000000, 0x7FFFFFFFFFFFFFFF, kDefaultNaNBits,
    0x3FF0000000000000, 0x0000000000000000, 0x7FF0000000000000, 0x8000000000000001,
};

// Worked out by the unit's rules; these hold on any processor.
TEST(WideFloatTest, NaNOperandsFollowTheX87Rules) {
  auto nan = [](uint64_t bits) { return WideFloat{std::bit_cast<double>(bits), 0}; };
  struct Case {
    const char* what;
    uint64_t x;
    uint64_t y;
    uint64_t want;
  } cases[] = {
      {"signalling and quiet: the quiet one", 0x7FF4000000000000, 0x7FF8000000000123,
       0x7FF8000000000123},
      {"quiet and signalling: the quiet one", 0xFFF8000000000001, 0x7FF7FFFFFFFFFFFF,
       0xFFF8000000000001},
      {"two signalling: the larger, quieted", 0xFFF0000000000001, 0x7FF0000000000002,
       0x7FF8000000000002},
      {"two quiet: the larger", 0x7FF8000000000002, 0xFFF8000000000003, 0xFFF8000000000003},
      {"two quiet, equal: the positive one", 0xFFF8000000000005, 0x7FF8000000000005,
       0x7FF8000000000005},
      {"two signalling, equal: the positive one, quieted", 0xFFF0000000000005, 0x7FF0000000000005,
       0x7FF8000000000005},
      {"one NaN and a number: that NaN, quieted", 0x4000000000000000, 0xFFF0000000000009,
       0xFFF8000000000009},
  };
  for (const Case& c : cases) {
    for (const bool swapped : {false, true}) {
      const WideFloat x = nan(swapped ? c.y : c.x);
      const WideFloat y = nan(swapped ? c.x : c.y);
      EXPECT_EQ(Bits(Add(x, y).m), c.want) << c.what;
      EXPECT_EQ(Bits(Mul(x, y).m), c.want) << c.what;
      EXPECT_EQ(Bits(Div(x, y).m), c.want) << c.what;
    }
  }
}

// Every ordered pair of the operands above, in every operation, against the
// unit, which is handed signalling NaNs still signalling.
TEST(WideFloatTest, NaNPairsMatchX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  for (const uint64_t xb : kNaNOperands) {
    for (const uint64_t yb : kNaNOperands) {
      const WideFloat x = FromDouble(std::bit_cast<double>(xb));
      const WideFloat y = FromDouble(std::bit_cast<double>(yb));
      for (const x87::Op op : {x87::Op::kAdd, x87::Op::kMul, x87::Op::kDiv}) {
        const WideFloat got = op == x87::Op::kAdd   ? Add(x, y)
                              : op == x87::Op::kMul ? Mul(x, y)
                                                    : Div(x, y);
        const WideFloat want = x87::Apply(op, x, y);
        EXPECT_TRUE(Same(got, want)) << "op " << static_cast<int>(op) << " on " << Show(x) << ", "
                                     << Show(y) << ": got " << Show(got) << ", x87 " << Show(want);
      }
    }
  }
}

// Random operands over the whole range, crowded near its edges and near each
// other's exponents, against the x87 unit.
class RandomOperands {
 public:
  WideFloat Next() {
    const uint64_t pick = rng_() % 100;
    if (pick < 6) {
      return Special(rng_() % 7);
    }
    const bool negative = rng_() & 1;
    int32_t e;
    const uint64_t where = rng_() % 10;
    if (where < 3) {
      e = static_cast<int32_t>(rng_() % (kMaxExp - kMinExp + 53)) + kMinExp - 52;
    } else if (where < 5) {
      e = kMaxExp - static_cast<int32_t>(rng_() % 70);
    } else if (where < 8) {
      e = kMinExp - 52 + static_cast<int32_t>(rng_() % 130);
    } else {
      e = static_cast<int32_t>(rng_() % 2200) - 1100;  // double range and its edges
    }
    return Make(negative, e, rng_());
  }

  // Another operand whose exponent lies close to w's (cancellation, ties).
  WideFloat Near(WideFloat w) {
    if (!w.IsFiniteNonZero()) {
      return Next();
    }
    int32_t e = w.e + static_cast<int32_t>(rng_() % 120) - 60;
    if (e > kMaxExp) {
      e = kMaxExp;
    }
    if (e < kMinExp - 52) {
      e = kMinExp - 52;
    }
    uint64_t fraction = rng_();
    if (rng_() % 4 == 0) {
      fraction = Bits(w.m) ^ (rng_() % 8);  // nearly the same significand
    }
    return Make(rng_() & 1, e, fraction);
  }

  uint64_t Raw() { return rng_(); }

 private:
  static WideFloat Special(uint64_t which) {
    const double values[] = {0.0,
                             -0.0,
                             kInf,
                             -kInf,
                             std::bit_cast<double>(kDefaultNaNBits),
                             std::bit_cast<double>(uint64_t{0x7FF8000000012345}),
                             1.0};
    return {values[which], 0};
  }

  // A valid wide value: below kMinExp only multiples of 2^-16434 exist.
  static WideFloat Make(bool negative, int32_t e, uint64_t fraction) {
    fraction &= (uint64_t{1} << 52) - 1;
    if (e < kMinExp) {
      fraction &= ~((uint64_t{1} << (kMinExp - e)) - 1);
    }
    const uint64_t bits = (negative ? uint64_t{1} << 63 : 0) | (uint64_t{1023} << 52) | fraction;
    return {std::bit_cast<double>(bits), e};
  }

  std::mt19937_64 rng_{20261218};
};

TEST(WideFloatTest, OperationsMatchX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  RandomOperands gen;
  int failures = 0;
  for (int i = 0; i < 300000 && failures < 10; ++i) {
    const WideFloat x = gen.Next();
    const WideFloat y = gen.Raw() % 2 ? gen.Near(x) : gen.Next();
    const x87::Op op = static_cast<x87::Op>(i % 3);
    const WideFloat got = op == x87::Op::kAdd   ? Add(x, y)
                          : op == x87::Op::kMul ? Mul(x, y)
                                                : Div(x, y);
    const WideFloat want = x87::Apply(op, x, y);
    if (!Same(got, want)) {
      ++failures;
      ADD_FAILURE() << "op " << static_cast<int>(op) << " on " << Show(x) << ", " << Show(y)
                    << ": got " << Show(got) << ", x87 " << Show(want);
    }
  }
}

TEST(WideFloatTest, ToDoubleMatchesX87) {
  if (!x87::HaveX87()) {
    GTEST_SKIP() << "no x87 unit on this processor";
  }
  RandomOperands gen;
  for (int i = 0; i < 100000; ++i) {
    WideFloat w = gen.Next();
    if (w.IsFiniteNonZero() && i % 2) {
      w.e = static_cast<int32_t>(gen.Raw() % 2200) - 1100;
    }
    const double got = ToDouble(w);
    const double want = x87::ToDouble(w);
    ASSERT_EQ(Bits(got), Bits(want)) << Show(w);
  }
}

}  // namespace
}  // namespace tovel::wide

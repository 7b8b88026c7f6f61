#include "arith/discount_runs.h"

#include <algorithm>
#include <bit>

// Runs of repeating rounding.
//
// Write B = M 2^(E-52) and S = N 2^(F-52) with integer significands M, N in
// [2^52, 2^53), and t = F - E >= 1 (S the larger).
//
// Factor. For b = 1 + k 2^-52 the exact product is (M + M k / 2^52) 2^(E-52).
// While it stays in B's binade it rounds to M' = M + c, c the integer
// nearest to M k / 2^52 (its ties broken by the parity of M'). The increment
// is the same c on every pass j of a run
//
//   (c - 1/2) 2^52 < M_j k < (c + 1/2) 2^52,   M_j = M + j c,
//
// and M_j k grows by c k a pass, so the run holds the first
//
//   L_B = ceil(((2c + 1) 2^51 - M k) / (c k))
//
// passes (no tie inside; a tie, M_j k = (c + 1/2) 2^52, ends it). It stays in
// the binade while M_L <= 2^53 - 1: the exact product is then within 1/2 of
// M_(j+1) <= 2^53 - 1, below 2^53 - 1/2. For b = 1 - k 2^-53 the same with
// M' = M - c, c nearest to M k / 2^53, the run ending when M_j k falls to
// (c - 1/2) 2^53, and M_L >= 2^52 + 1 (so that the exact product stays above
// 2^52 + 1/2, where the grid is still B's).
//
// Sum. S + B_j = (N + M_j / 2^t) 2^(F-52). Unless M_j = 2^(t-1) (mod 2^t),
// a tie, it rounds to N + floor((M_j + 2^(t-1)) / 2^t) while the result stays
// at or below 2^53 - 1 (the same argument as for B). The ties of a run solve
// j c = 2^(t-1) - M (mod 2^t) (b > 1) or j c = M - 2^(t-1) (b < 1): for
// c = 2^v c', v < t, none unless the right side is a multiple of 2^v, else
// every 2^(t-v) passes from the first solution, j0 = (rhs / 2^v) c'^-1
// mod 2^(t-v). The run stops before j0. Over L passes N gains
//
//   sum_(j<L) floor((a + j c) / 2^t),   a = M + 2^(t-1) (b < 1: M_(L-1) + 2^(t-1)),
//
// a floor sum, computed by the Euclid-like reduction below in O(log) steps.
// N stays in its binade if N + L * (largest increment) <= 2^53 - 1. For
// t >= 54, M_j + 2^(t-1) < 2^t: S does not change, and there are no ties.
//
// So after L = min(L_B, binade of B, first tie, binade of S) passes,
// M_L = M +- L c and N_L = N + the floor sum, exactly. The pass after a cut is
// left to the ordinary loop.

namespace tovel::internal {
namespace {

constexpr uint64_t kTop = (uint64_t{1} << 53) - 1;  // largest significand
constexpr uint64_t kBottom = uint64_t{1} << 52;     // smallest significand
constexpr uint64_t kMaxStep = uint64_t{1} << 28;
constexpr int32_t kNoTie = -1;

// M k = high 2^p + frac with 0 <= frac < 2^p, for M < 2^53, k < 2^28 and
// p in {52, 53}, without a 128-bit type.
void SplitProduct(uint64_t m, uint64_t k, int p, uint64_t& high, uint64_t& frac) {
  const uint64_t upper = (m >> 26) * k;                        // < 2^55
  const uint64_t lower = (m & ((uint64_t{1} << 26) - 1)) * k;  // < 2^54
  // M k = upper 2^26 + lower = (upper >> (p - 26)) 2^p + rest.
  const uint64_t rest = ((upper & ((uint64_t{1} << (p - 26)) - 1)) << 26) + lower;
  high = (upper >> (p - 26)) + (rest >> p);
  frac = rest & ((uint64_t{1} << p) - 1);
}

// x^-1 mod 2^64 for an odd x: Newton's iteration doubles the correct low bits,
// from 5 ((3 x) xor 2). The first steps need only the low 32 bits of x and
// of the answer, so they run on 32-bit words (a 64-bit product is three
// multiplications on a 32-bit processor).
uint64_t InverseOdd(uint64_t x) {
  const auto low = static_cast<uint32_t>(x);
  uint32_t y = (3 * low) ^ 2;
  for (int i = 0; i < 3; ++i) {
    y *= 2 - low * y;
  }
  uint64_t z = y;
  z *= 2 - x * z;
  return z;
}

// The least j >= 0 with j c = rhs (mod 2^t), 1 <= c < 2^32, 1 <= t <= 53, or
// kNoTie; the answer is below 2^t, and only its order against 2^31 matters.
int64_t FirstSolution(uint64_t c, uint64_t rhs, int t) {
  const uint64_t mask = (uint64_t{1} << t) - 1;
  rhs &= mask;
  // Of the low word: a 32-bit processor counts those without a library call.
  const int v = std::countr_zero(static_cast<uint32_t>(c));
  if (v >= t) {
    return rhs == 0 ? 0 : kNoTie;
  }
  if ((rhs & ((uint64_t{1} << v) - 1)) != 0) {
    return kNoTie;
  }
  const uint64_t j = ((rhs >> v) * InverseOdd(c >> v)) & (mask >> v);
  return static_cast<int64_t>(j);
}

// A 32-bit processor divides double words by a library call; these divide
// single words where the values fit them, and only where the quotient counts.

// x / d and x % d.
struct Division {
  uint64_t quotient;
  uint32_t remainder;
};
Division DivideByWord(uint64_t x, uint32_t d) {
  if (x <= UINT32_MAX) {
    const auto word = static_cast<uint32_t>(x);
    return {word / d, word % d};
  }
#if defined(__i386__) && defined(__GNUC__)
  // The processor's divide takes a double word whose high word is below the
  // divisor; the high word divided first leaves such a remainder, so two
  // divides replace the library's double-word division.
  const auto high = static_cast<uint32_t>(x >> 32);
  uint32_t low = static_cast<uint32_t>(x);
  uint32_t remainder = high % d;
  __asm__("divl %2" : "+a"(low), "+d"(remainder) : "rm"(d) : "cc");
  return {(uint64_t{high / d} << 32) | low, remainder};
#else
  const uint64_t quotient = x / d;
  return {quotient, static_cast<uint32_t>(x - quotient * d)};
#endif
}

// ceil(x / d) for 1 <= x < 2^55 and 1 <= d < 2^57. A divisor above a word
// leaves a quotient below 2^23, which the quotient of the two doubles gives
// within one (its relative error is a few units in 2^-53), and integer
// products then make exact; a word-sized divisor divides by words.
uint64_t CeilQuotient(uint64_t x, uint64_t d) {
  if (d <= UINT32_MAX) {
    const Division q = DivideByWord(x, static_cast<uint32_t>(d));
    return q.quotient + (q.remainder != 0 ? 1 : 0);
  }
  // Both fit a signed double word, whose conversion is one instruction on
  // more processors than an unsigned one's.
  const double estimate =
      static_cast<double>(static_cast<int64_t>(x)) / static_cast<double>(static_cast<int64_t>(d));
  auto q = static_cast<uint64_t>(static_cast<int64_t>(estimate));
  while (q * d < x) {
    ++q;
  }
  while (q > 0 && (q - 1) * d >= x) {
    --q;
  }
  return q;
}

// min(run, floor(x / d)) for d >= 1 and run d below 2^64.
uint64_t AtMostQuotient(uint64_t run, uint64_t x, uint64_t d) {
  return run * d <= x ? run : x / d;
}

// n (n - 1) / 2, for n >= 1.
uint64_t Triangle(uint64_t n) {
  return n * (n - 1) / 2;
}

// sum_(j<n) floor((a + j c) / m) for 1 <= n < 2^32, 1 <= m < 2^32: c and a
// reduced modulo m once, then
//
//   sum_(j<n) floor((a + j c) / m) = sum_(j<n') floor((a' + j m) / c)
//
// for c < m, a < m, with n' = floor((c n + a) / m), a' = (c n + a) mod m
// (the same reduction with m and c swapped), until c n + a < m. From the
// first swap on every modulus is below the m before, so m, c, a and n stay
// 32-bit words, and a step divides only the double word c n + a, whose
// quotient n' <= n is a word (c n + a < m (n + 1)): no division of two
// double words.
// Each term added is part of the total: with the total below 2^53 nothing
// overflows 64 bits.
uint64_t FloorSumNarrow(uint32_t n, uint32_t m, uint64_t c, uint64_t a) {
  const Division c_by_m = DivideByWord(c, m);
  const Division a_by_m = DivideByWord(a, m);
  uint64_t sum = Triangle(n) * c_by_m.quotient + uint64_t{n} * a_by_m.quotient;
  uint32_t low_c = c_by_m.remainder;
  uint32_t low_a = a_by_m.remainder;
  for (;;) {
    const uint64_t y = uint64_t{low_c} * n + low_a;
    if (y < m) {
      return sum;
    }
    const Division y_by_m = DivideByWord(y, m);
    n = static_cast<uint32_t>(y_by_m.quotient);
    low_a = y_by_m.remainder;
    const uint32_t next_c = m;
    m = low_c;
    sum += Triangle(n) * (next_c / m);
    low_c = next_c % m;
    if (low_a >= m) {
      sum += uint64_t{n} * (low_a / m);
      low_a %= m;
    }
  }
}

// sum_(j<n) floor((a + j c) / 2^t) for 1 <= n < 2^31, c <= 2^29, a < 2^55,
// 1 <= t <= 53: the first step of the reduction, by a power of two, in
// shifts; the rest has moduli below c.
uint64_t FloorSum(uint64_t n, int t, uint64_t c, uint64_t a) {
  const uint64_t mask = (uint64_t{1} << t) - 1;
  const uint64_t sum = Triangle(n) * (c >> t) + n * (a >> t);
  c &= mask;
  a &= mask;
  const uint64_t y = c * n + a;
  if (y <= mask) {
    return sum;
  }
  // c >= 1 here, and y >> t <= n.
  return sum + FloorSumNarrow(static_cast<uint32_t>(y >> t), static_cast<uint32_t>(c),
                              uint64_t{1} << t, y & mask);
}

// The significand's bits of w.m in [1, 2), as an integer in [2^52, 2^53).
uint64_t Significand(const wide::WideFloat& w) {
  return (std::bit_cast<uint64_t>(w.m) & (kBottom - 1)) | kBottom;
}

}  // namespace

int64_t RunStep(double b, int32_t min_jump) {
  double k;
  double passes;  // about the shortest run: 2^52 / (k c) with c up to about k
  if (b > 1 && b < 2) {
    k = (b - 1) * 0x1p52;  // exact
    passes = 0x1p52 / (k * k);
  } else if (b > 0.5 && b < 1) {
    k = (1 - b) * 0x1p53;  // exact
    passes = 0x1p53 / (k * k);
  } else {
    return 0;
  }
  if (k >= static_cast<double>(kMaxStep) || passes < 4.0 * min_jump) {
    return 0;
  }
  return static_cast<int64_t>(k);
}

int32_t JumpRun(DiscountState& st, double b, int64_t step, int32_t max_passes, int32_t min_jump) {
  const wide::WideFloat s = st.sum;
  const wide::WideFloat f = st.factor;
  if (!(s.m > 0) || !(f.m > 0) || !s.IsFiniteNonZero() || !f.IsFiniteNonZero() ||
      s.e < wide::kMinExp || f.e < wide::kMinExp) {
    return -1;
  }
  const int64_t t = static_cast<int64_t>(s.e) - f.e;
  if (t < 1) {
    return -1;
  }
  const bool rising = b > 1;
  const int p = rising ? 52 : 53;
  const uint64_t k = static_cast<uint64_t>(step);
  const uint64_t m = Significand(f);
  const uint64_t n = Significand(s);

  uint64_t high;
  uint64_t frac;
  SplitProduct(m, k, p, high, frac);
  const uint64_t half = uint64_t{1} << (p - 1);
  if (frac == half) {
    return 0;  // B's rounding is a tie on this pass
  }
  // The increment: 0 <= c <= 2^29, as M k < 2^81.
  const uint64_t c = high + (frac > half ? 1 : 0);
  if (c == 0) {
    return -1;
  }
  // Distance, in units of M k, to the edge where the increment changes:
  // (2c + 1) 2^(p-1) - M k when rising, M k - (2c - 1) 2^(p-1) when falling.
  uint64_t to_edge;
  if (rising) {
    to_edge = frac < half ? half - frac : half + (uint64_t{1} << p) - frac;
  } else {
    to_edge = frac < half ? frac + half : frac - half;
  }
  const uint64_t per_pass = c * k;  // < 2^57
  uint64_t run = CeilQuotient(to_edge, per_pass);
  // run c <= to_edge / k + c < 2^55.
  if (rising) {
    run = AtMostQuotient(run, kTop - m, c);
  } else {
    if (m < kBottom + 1 + c) {
      return 0;
    }
    run = AtMostQuotient(run, m - kBottom - 1, c);
  }
  run = std::min(run, static_cast<uint64_t>(max_passes));

  uint64_t n_after = n;
  if (t <= 53) {
    const int shift = static_cast<int>(t);
    const uint64_t half_unit = uint64_t{1} << (shift - 1);
    const int64_t tie = FirstSolution(c, rising ? half_unit - m : m - half_unit, shift);
    if (tie != kNoTie) {
      run = std::min(run, static_cast<uint64_t>(tie));
    }
    if (run == 0) {
      return 0;
    }
    // The largest increment is that of the largest M_j.
    const uint64_t largest = (rising ? m + (run - 1) * c : m) + half_unit;
    const uint64_t most = largest >> shift;
    if (most > UINT32_MAX) {
      run = std::min(run, (kTop - n) / most);
    } else if (most > 0) {
      run = AtMostQuotient(run, kTop - n, most);  // run < 2^31
    }
    if (run < static_cast<uint64_t>(min_jump)) {
      return static_cast<int32_t>(run);
    }
    const uint64_t first = (rising ? m : m - (run - 1) * c) + half_unit;
    n_after = n + FloorSum(run, shift, c, first);
  }
  if (run < static_cast<uint64_t>(min_jump)) {
    return static_cast<int32_t>(run);
  }
  const uint64_t m_after = rising ? m + run * c : m - run * c;
  st.sum = {static_cast<double>(n_after) * 0x1p-52, s.e};
  st.factor = {static_cast<double>(m_after) * 0x1p-52, f.e};
  return static_cast<int32_t>(run);
}

}  // namespace tovel::internal

#include "arith/discount_bounds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

// Bounds on S and B after m more passes, and what they settle.
//
// The rounding model is the one arith/level_payment.h states: every
// operation rounds its exact result once, so while a result lies in the wide
// normal range [2^-16382, 2^16384) it is fl(x) = x (1 + d), |d| <= u = 2^-53.
//
// 1. Factor. Each pass multiplies B by b (1 + e_i), so after m passes from B_k
//
//      |B_k| |b|^m (1 - u)^m  <=  |B_n|  <=  |B_k| |b|^m (1 + u)^m
//
//    as long as no B in between left the normal range.
//
// 2. Sum, b > 0. Every term is positive, and each addition multiplies the
//    partial sum by at most (1 + u) and at least (1 - u), so
//
//      (1 - u)^2m (S_k + B_k G)  <=  S_n  <=  (1 + u)^2m (S_k + B_k G),
//      G = 1 + b + ... + b^(m-1),
//
//    again while everything stays normal.
//
// 3. Slack. For m < 2^31, 2mu < 2^-21, and
//      (1 + u)^2m <= exp(2mu) <= 1 + 4mu = 1 + m 2^-51,
//      (1 - u)^2m >= 1 - 2mu   >= 1 - m 2^-51,
//    a factor of two to spare. The bounds here use 1 +- m 2^-51 for both S and
//    B. |b|^m and G are computed by repeated squaring in a format with a
//    53-bit significand and a 64-bit exponent, rounding every step outwards
//    (one ulp past the rounded result, so past the exact one): no logarithm,
//    no approximation that is not itself a bound. The slack is a factor below
//    1 + 2^-20, far from the factor 2 that one binade would be, and every
//    bound is compared with the exact power of two where the outcome changes.
//
// 4. Leaving the range. |B| never decreases when |b| > 1 (rounding is
//    monotonic and B itself is representable, so |B b| > |B| rounds to at
//    least |B|) and never increases when |b| < 1. So:
//    - |b| > 1: if the upper bound of B_n is below 2^16384, every B up to B_n
//      is finite and the bounds hold (the exact products stay below
//      2^16384 / (1 + u), which rounds below 2^16384). If the lower bound is
//      at least 2^16384, B_n is infinite: were it finite, all earlier B would
//      be, the bound would hold and contradict it. The same for S.
//    - |b| < 1: below 2^-16382 the relative bound fails, but B is then below
//      2^-16382 for good, so |B_n| <= max(upper bound, 2^-16382). A lower
//      bound of at least 2^-16382 keeps every exact product normal, so it
//      holds. For |b| > 1/2, B never reaches zero: a wide subnormal of U >= 1
//      units times |b| rounds to at least one unit. The sum bounds of
//      section 2 may count terms below 2^-16382 wrongly, but those add less
//      than m 2^-16381 in all, far less than the spare 2mu S >= 2^-52 of the
//      slack (S >= 1).
//
// 5. Sum, -1 < b < -1/2. Let E_n be the exact sum of the rounded B_0 ... B_(n-1)
//    and e_n = S_n - E_n. The |B_i| never increase and their signs alternate,
//    so 1 - |b| = E_2 <= E_n <= E_1 = 1; each addition adds an error of at
//    most u |S_i + B_i| = u |E_(i+1) + e_i| <= u (1 + 2^-21), so
//    |e_n| <= n u (1 + 2^-21) < 2^-21 for n < 2^31, from any state of the
//    loop. The tail B_k + ... + B_(n-1) lies between B_k and B_k + B_(k+1).
//    Hence S_n lies within 2^-21 of S_k + [that tail], and is positive when
//    that interval is (which holds from the start for |b| <= 1 - 2^-20).
//
// 6. Edges. double(B) is +-0 for |B| <= 2^-1075 (this code asks for < 2^-1075)
//    and +-inf for |B| >= 2^1024; a wide result is infinite from 2^16384 on.
//    The results: instalment = (double(B) * amount) / S, principal =
//    (S * amount) / B, each operation rounded once in the wide format, then to
//    double. Two roundings move a product or quotient by at most a factor
//    1 +- 2^-51, and rounding B to double by 1 +- 2^-52 (or by 2^-1075 below
//    2^-1022).

namespace tovel::internal {
namespace {

using wide::WideFloat;

enum class Round { kDown, kUp };

// m * 2^e with m in [1, 2), or zero (m = 0): a positive value beyond any
// exponent range the loop can reach.
struct Magnitude {
  double m;
  int64_t e;
};

constexpr Magnitude kNoMagnitude{0, 0};

bool IsZero(Magnitude x) {
  return x.m == 0;
}

// x < 2^k and x >= 2^k.
bool Below(Magnitude x, int64_t k) {
  return IsZero(x) || x.e < k;
}
bool AtLeast(Magnitude x, int64_t k) {
  return !Below(x, k);
}

Magnitude PowerOfTwo(int64_t k) {
  return {1, k};
}

// A positive normal double r times 2^e, normalised (exact).
Magnitude Make(double r, int64_t e) {
  const int32_t k = wide::ExponentOf(r);
  return {r * wide::Pow2(-k), e + k};
}

// r one ulp further out than rounded: r is the rounded value of an exact
// result x, |r - x| <= ulp / 2 in the binade of x, so the next double up is
// above x and the next one down is below it. r is positive and normal.
Magnitude Outward(double r, int64_t e, Round dir) {
  const uint64_t bits = std::bit_cast<uint64_t>(r);
  return Make(std::bit_cast<double>(dir == Round::kUp ? bits + 1 : bits - 1), e);
}

Magnitude Of(WideFloat w) {  // |w| for a finite w, exact
  return w.m == 0 ? kNoMagnitude : Magnitude{std::fabs(w.m), w.e};
}
Magnitude Of(double v) {  // |v| for a finite v (subnormal too), exact
  return Of(wide::FromDouble(v));
}

bool Less(Magnitude x, Magnitude y) {
  if (IsZero(x) || IsZero(y)) {
    return IsZero(x) && !IsZero(y);
  }
  return x.e != y.e ? x.e < y.e : x.m < y.m;
}
Magnitude Min(Magnitude x, Magnitude y) {
  return Less(y, x) ? y : x;
}
Magnitude Max(Magnitude x, Magnitude y) {
  return Less(x, y) ? y : x;
}

Magnitude Mul(Magnitude x, Magnitude y, Round dir) {
  if (IsZero(x) || IsZero(y)) {
    return kNoMagnitude;
  }
  return Outward(x.m * y.m, x.e + y.e, dir);
}

Magnitude Div(Magnitude x, Magnitude y, Round dir) {  // y non-zero
  if (IsZero(x)) {
    return kNoMagnitude;
  }
  return Outward(x.m / y.m, x.e - y.e, dir);
}

Magnitude Add(Magnitude x, Magnitude y, Round dir) {
  if (IsZero(x)) {
    return y;
  }
  if (IsZero(y)) {
    return x;
  }
  if (x.e < y.e) {
    std::swap(x, y);
  }
  const int64_t gap = x.e - y.e;
  // y < 2^(x.e - 60) is less than an ulp of x.
  if (gap > 60) {
    return dir == Round::kUp ? Outward(x.m, x.e, dir) : x;
  }
  return Outward(x.m + y.m * wide::Pow2(static_cast<int32_t>(-gap)), x.e, dir);
}

// x^n, n >= 0, by repeated squaring; each step bounds the exact product of
// two bounds, so the result bounds the exact power.
Magnitude Pow(Magnitude x, int64_t n, Round dir) {
  Magnitude result{1, 0};
  while (n > 0) {
    if (n & 1) {
      result = Mul(result, x, dir);
    }
    n >>= 1;
    if (n > 0) {
      x = Mul(x, x, dir);
    }
  }
  return result;
}

// x - 1 for x > 1, and 1 - x for x < 1, rounded in `dir`; zero where the
// difference may be zero or negative (a lower bound) or x is on the wrong
// side.
Magnitude MinusOne(Magnitude x, Round dir) {
  if (!AtLeast(x, 0)) {
    return kNoMagnitude;
  }
  if (x.e >= 60) {  // 1 is below an ulp of x
    return dir == Round::kUp ? x : Outward(x.m, x.e, Round::kDown);
  }
  const double r = x.m * wide::Pow2(static_cast<int32_t>(x.e)) - 1;
  return r > 0 ? Outward(r, 0, dir) : kNoMagnitude;
}
Magnitude OneMinus(Magnitude x, Round dir) {
  if (AtLeast(x, 0)) {
    return kNoMagnitude;
  }
  if (x.e < -60) {  // 1 - x lies between 1 - 2^-53 and 1
    return dir == Round::kUp ? Magnitude{1, 0} : Outward(1, 0, Round::kDown);
  }
  return Outward(1 - x.m * wide::Pow2(static_cast<int32_t>(x.e)), 0, dir);
}

// Bounds on G = 1 + a + ... + a^(m-1), a = |b| != 1 in (1/2, 2], from bounds
// on a^m: (a^m - 1) / (a - 1), and m a^(m-1), m, 1 on either side.
void GeometricSum(double a, int64_t m, Magnitude pow_lo, Magnitude pow_hi, Magnitude& lo,
                  Magnitude& hi) {
  const Magnitude count = Make(static_cast<double>(m), 0);
  const Magnitude base = Of(a);
  if (a > 1) {
    const Magnitude d = Of(a - 1);  // exact (Sterbenz)
    hi = Min(Div(MinusOne(pow_hi, Round::kUp), d, Round::kUp),
             Mul(count, Div(pow_hi, base, Round::kUp), Round::kUp));
    lo = Max(Div(MinusOne(pow_lo, Round::kDown), d, Round::kDown), count);
  } else {
    const Magnitude d = Of(1 - a);  // exact (Sterbenz)
    hi = Min(Div(OneMinus(pow_lo, Round::kUp), d, Round::kUp), count);
    lo = Max(
        Max(Div(OneMinus(pow_hi, Round::kDown), d, Round::kDown), Mul(count, pow_lo, Round::kDown)),
        Magnitude{1, 0});
  }
}

// 1 + m 2^-51 and 1 - m 2^-51 (m 2^-51 is exact).
Magnitude Slack(int64_t m, Round dir) {
  const double eps = static_cast<double>(m) * 0x1p-51;
  return dir == Round::kUp ? Outward(1 + eps, 0, dir) : Outward(1 - eps, 0, dir);
}

// What is proven about one value at the end of the loop.
enum class Kind { kZero, kFinite, kInf, kNaN, kOpen, kUnproven };
struct Range {
  Kind kind = Kind::kUnproven;  // kOpen: an edge inside the bounds; kUnproven: no bound
  bool negative = false;
  Magnitude lo = kNoMagnitude;  // kFinite: lo <= |value| <= hi
  Magnitude hi = kNoMagnitude;
  double nan = 0;  // kNaN: the NaN
};

Range Finite(bool negative, Magnitude lo, Magnitude hi) {
  Range r;
  r.kind = Kind::kFinite;
  r.negative = negative;
  r.lo = lo;
  r.hi = hi;
  return r;
}
Range Special(Kind kind, bool negative) {
  Range r;
  r.kind = kind;
  r.negative = negative;
  return r;
}

struct Inputs {
  WideFloat sum;
  WideFloat factor;
  double b;
  double a;  // |b|
  int64_t m;
  bool flips;        // b < 0 and m odd: B_n has the opposite sign of B_k
  Magnitude pow_lo;  // bounds on a^m
  Magnitude pow_hi;
};

// B_n. `model` receives the bounds of section 1 (zero where there are none),
// which the edges of double(B) need even where B may have left the range.
Range FactorRange(const Inputs& in, Range& model) {
  const WideFloat f = in.factor;
  const bool negative = std::signbit(f.m) != in.flips;
  model = Range{};
  if (f.m == 0) {
    return Special(Kind::kZero, negative);  // 0 * b = 0
  }
  if (std::isinf(f.m)) {
    return Special(Kind::kInf, negative);  // inf * b = inf
  }
  if (std::isnan(f.m)) {
    return Range{};
  }
  const Magnitude now = Of(f);
  if (f.e < wide::kMinExp) {
    // A wide subnormal only appears with |b| < 1: it stays above zero (|b| >
    // 1/2) and at or below its value.
    if (in.a > 1) {
      return Range{};
    }
    return Finite(negative, PowerOfTwo(wide::kMinExp - 52), now);
  }
  const Magnitude lo =
      Mul(Mul(now, in.pow_lo, Round::kDown), Slack(in.m, Round::kDown), Round::kDown);
  const Magnitude hi = Mul(Mul(now, in.pow_hi, Round::kUp), Slack(in.m, Round::kUp), Round::kUp);
  model = Finite(negative, lo, hi);
  if (in.a > 1) {
    if (Below(hi, wide::kMaxExp + 1)) {
      return Finite(negative, lo, hi);
    }
    if (AtLeast(lo, wide::kMaxExp + 1)) {
      return Special(Kind::kInf, negative);
    }
    return Special(Kind::kOpen, negative);
  }
  const Magnitude smallest = PowerOfTwo(wide::kMinExp - 52);
  return Finite(negative, AtLeast(lo, wide::kMinExp) ? lo : smallest,
                Max(hi, PowerOfTwo(wide::kMinExp)));
}

// S_n for b > 0 (section 2).
Range SumRangePositive(const Inputs& in, const Range& factor) {
  const WideFloat s = in.sum;
  const WideFloat f = in.factor;
  if (std::isnan(s.m)) {
    Range r = Special(Kind::kNaN, std::signbit(s.m));
    r.nan = s.m;
    return r;
  }
  if (std::isinf(s.m) || std::isinf(f.m)) {
    return Special(Kind::kInf, false);  // S + B stays +inf, or becomes it
  }
  const Magnitude now = Of(s);
  // B = 0 adds nothing; a subnormal B adds nothing to S >= 1 (S = 0 only
  // with B = 1).
  if (f.m == 0 || f.e < wide::kMinExp) {
    return Finite(false, now, now);
  }
  Magnitude g_lo;
  Magnitude g_hi;
  GeometricSum(in.a, in.m, in.pow_lo, in.pow_hi, g_lo, g_hi);
  const Magnitude lo = Mul(Add(now, Mul(Of(f), g_lo, Round::kDown), Round::kDown),
                           Slack(in.m, Round::kDown), Round::kDown);
  const Magnitude hi =
      Mul(Add(now, Mul(Of(f), g_hi, Round::kUp), Round::kUp), Slack(in.m, Round::kUp), Round::kUp);
  if (in.a < 1) {
    return Finite(false, lo, hi);
  }
  if (factor.kind == Kind::kFinite && Below(hi, wide::kMaxExp + 1)) {
    return Finite(false, lo, hi);
  }
  if (AtLeast(lo, wide::kMaxExp + 1)) {
    return Special(Kind::kInf, false);
  }
  return Special(Kind::kOpen, false);
}

// S_n for -1 < b < -1/2 (section 5), computed in doubles: every value is at
// most 2 and the few roundings here (below 2^-51 in all) fit in the margin
// between 2^-21 and the 2^-20 used.
Range SumRangeAlternating(const Inputs& in) {
  const double s = wide::ToDouble(in.sum);
  const double f0 = wide::ToDouble(in.factor);
  const double f1 = wide::ToDouble(wide::Mul(in.factor, wide::FromDouble(in.b)));
  const double lo = s + std::min(f0, f0 + f1) - 0x1p-20;
  const double hi = s + std::max(f0, f0 + f1) + 0x1p-20;
  if (!(lo > 0x1p-1000)) {  // (keeps the bounds normal doubles)
    return Range{};
  }
  return Finite(false, Outward(lo, 0, Round::kDown), Outward(hi, 0, Round::kUp));
}

// S_n for -2 <= b < -1: only the NaN that follows an infinite B is proven.
// Once B_j is infinite, S_(j+1) is that infinity or NaN, and S_(j+2) adds
// the infinity of the other sign: the default NaN, for good.
Range SumRangeDiverging(const Inputs& in) {
  Range nan = Special(Kind::kNaN, true);
  nan.nan = wide::DefaultNaN();
  if (std::isnan(in.sum.m)) {
    nan.nan = in.sum.m;
    return nan;
  }
  if (in.m < 2 || !in.factor.IsFiniteNonZero() || in.factor.e < wide::kMinExp) {
    return std::isinf(in.factor.m) && in.m >= 2 ? nan : Range{};
  }
  // B_(n-2) >= its lower bound >= 2^16384: infinite (section 4).
  const Magnitude lo = Mul(Mul(Of(in.factor), Pow(Of(in.a), in.m - 2, Round::kDown), Round::kDown),
                           Slack(in.m, Round::kDown), Round::kDown);
  return AtLeast(lo, wide::kMaxExp + 1) ? nan : Range{};
}

// double(B) from the range of B and its bounds.
Range DoubleFactorRange(const Range& factor, const Range& model, double a) {
  if (factor.kind == Kind::kZero || factor.kind == Kind::kInf) {
    return factor;
  }
  if (model.kind != Kind::kFinite && factor.kind != Kind::kFinite) {
    return factor;  // no bounds: as unproven or open as B
  }
  const Range& r = model.kind == Kind::kFinite ? model : factor;
  // Below the normal range the lower bound of the model is no bound; use B's.
  const Magnitude lo = a < 1 ? factor.lo : r.lo;
  const Magnitude hi = a < 1 ? factor.hi : r.hi;
  if (a > 1 && AtLeast(r.lo, 1024)) {
    return Special(Kind::kInf, r.negative);
  }
  if (Below(hi, -1075)) {
    return Special(Kind::kZero, r.negative);
  }
  if (!AtLeast(lo, -1074) || !Below(hi, 1024)) {
    return Special(Kind::kOpen, r.negative);
  }
  // Rounding to double: within 2^-52 relative in the normal range, within
  // 2^-1075 below it.
  const Magnitude d_lo =
      AtLeast(lo, -1022) ? Mul(lo, Of(1 - 0x1p-52), Round::kDown) : Magnitude{lo.m, lo.e - 1};
  const Magnitude d_hi = Add(Mul(hi, Of(1 + 0x1p-52), Round::kUp), PowerOfTwo(-1075), Round::kUp);
  return Finite(r.negative, d_lo, d_hi);
}

enum class Class { kZero, kFinite, kInf, kNaN };
Class ClassOf(double v) {
  if (std::isnan(v)) {
    return Class::kNaN;
  }
  if (std::isinf(v)) {
    return Class::kInf;
  }
  return v == 0 ? Class::kZero : Class::kFinite;
}

// A value of the range's kind with its sign: what the formula sees in place
// of the true one.
WideFloat StandIn(const Range& r) {
  double v = 1;
  switch (r.kind) {
    case Kind::kZero:
      v = 0;
      break;
    case Kind::kInf:
      v = std::numeric_limits<double>::infinity();
      break;
    case Kind::kNaN:
      return wide::FromDouble(r.nan);
    default:
      break;
  }
  return wide::FromDouble(r.negative ? -v : v);
}

Settled Unsettled(const Range& r) {
  return r.kind == Kind::kOpen ? Settled::kNotYet : Settled::kNever;
}
bool Known(const Range& r) {
  return r.kind != Kind::kOpen && r.kind != Kind::kUnproven;
}

// |x * amount / y| rounded twice, against the edges of double: +-inf if it
// is at least 2^1024, +-0 if below 2^-1075.
enum class Quotient { kOverflows, kUnderflows, kInRange, kOpen };
Quotient QuotientRange(const Range& x, double amount, const Range& y) {
  if (IsZero(y.lo)) {
    return Quotient::kOpen;  // (no lower bound: not reached)
  }
  const Magnitude a = Of(amount);
  const Magnitude lo =
      Mul(Div(Mul(x.lo, a, Round::kDown), y.hi, Round::kDown), Of(1 - 0x1p-51), Round::kDown);
  const Magnitude hi =
      Mul(Div(Mul(x.hi, a, Round::kUp), y.lo, Round::kUp), Of(1 + 0x1p-51), Round::kUp);
  if (AtLeast(lo, 1024)) {
    return Quotient::kOverflows;
  }
  if (Below(hi, -1075)) {
    return Quotient::kUnderflows;
  }
  if (AtLeast(lo, -1074) && Below(hi, 1024)) {
    return Quotient::kInRange;
  }
  return Quotient::kOpen;
}

// Where the quotient leaves the double range, the stand-in on one side of the
// division becomes `overflow` or `underflow` (an infinity or a zero), so that
// amount / 1 or 1 * amount gives the same infinity or zero.
Settled Decide(Quotient q, Kind overflow, Kind underflow, Range& stand) {
  switch (q) {
    case Quotient::kOverflows:
      stand.kind = overflow;
      return Settled::kYes;
    case Quotient::kUnderflows:
      stand.kind = underflow;
      return Settled::kYes;
    case Quotient::kInRange:
      return Settled::kNever;
    case Quotient::kOpen:
      break;
  }
  return Settled::kNotYet;
}

// instalment = (double(B) * amount) / S.
Settled SettleInstallment(const Range& d, const Range& s, double amount, DiscountState& out) {
  if (!Known(d)) {
    return Unsettled(d);
  }
  if (!Known(s)) {
    return Unsettled(s);
  }
  Range b_stand = d;
  Range s_stand = s;
  // Only a finite double(B) times a finite non-zero amount over a finite S
  // depends on the values; settled if the quotient leaves the double range.
  if (d.kind == Kind::kFinite && ClassOf(amount) == Class::kFinite && s.kind == Kind::kFinite) {
    // inf * amount / 1, 0 * amount / 1
    const Settled q = Decide(QuotientRange(d, amount, s), Kind::kInf, Kind::kZero, b_stand);
    if (q != Settled::kYes) {
      return q;
    }
  }
  out = {StandIn(s_stand), StandIn(b_stand)};
  return Settled::kYes;
}

// principal = (S * amount) / B.
Settled SettlePrincipal(const Range& s, const Range& f, double amount, DiscountState& out) {
  if (!Known(f)) {
    return Unsettled(f);
  }
  if (!Known(s)) {
    return Unsettled(s);
  }
  Range s_stand = s;
  Range f_stand = f;
  if (s.kind == Kind::kFinite && ClassOf(amount) == Class::kFinite) {
    // S * amount: finite below 2^16384, infinite from there (bounds as for the
    // quotient with B = 1).
    const Magnitude a = Of(amount);
    const bool product_finite =
        Below(Mul(Mul(s.hi, a, Round::kUp), Of(1 + 0x1p-52), Round::kUp), wide::kMaxExp + 1);
    const bool product_infinite =
        AtLeast(Mul(Mul(s.lo, a, Round::kDown), Of(1 - 0x1p-52), Round::kDown), wide::kMaxExp + 1);
    if (f.kind == Kind::kInf) {
      if (product_infinite) {
        s_stand.kind = Kind::kInf;  // inf / inf
      } else if (!product_finite) {
        return Settled::kNotYet;  // else amount / inf = 0
      }
    } else if (f.kind == Kind::kFinite) {
      // 1 * amount / 0, 1 * amount / inf
      const Settled q = Decide(QuotientRange(s, amount, f), Kind::kZero, Kind::kInf, f_stand);
      if (q != Settled::kYes) {
        return q;
      }
    }
    // f zero: amount / 0 = inf, whatever the finite non-zero S * amount is.
  }
  out = {StandIn(s_stand), StandIn(f_stand)};
  return Settled::kYes;
}

}  // namespace

bool RangeBoundsApply(double b) {
  const double a = std::fabs(b);
  return a > 0.5 && a <= 2 && a != 1;
}

Settled SettleByRange(const DiscountState& st, double b, int64_t remaining, Formula formula,
                      double amount, DiscountState& stand_in) {
  const double a = std::fabs(b);
  const Inputs in{st.sum,
                  st.factor,
                  b,
                  a,
                  remaining,
                  b < 0 && remaining % 2 != 0,
                  Pow(Of(a), remaining, Round::kDown),
                  Pow(Of(a), remaining, Round::kUp)};
  Range model;
  const Range factor = FactorRange(in, model);
  Range sum;
  if (b > 0) {
    sum = SumRangePositive(in, factor);
  } else if (in.a < 1) {
    sum = SumRangeAlternating(in);
  } else {
    sum = SumRangeDiverging(in);
  }
  if (formula == Formula::kInstallment) {
    return SettleInstallment(DoubleFactorRange(factor, model, in.a), sum, amount, stand_in);
  }
  return SettlePrincipal(sum, factor, amount, stand_in);
}

}  // namespace tovel::internal

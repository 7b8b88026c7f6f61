#include "tests/oracles/x87_oracle.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace tovel::x87 {

#if defined(__i386__) || defined(__x86_64__)

namespace {

static_assert(sizeof(long double) >= 10, "long double must be the x87 extended format");

// Sets the precision control to 53 bits for the lifetime of the object.
class Precision53 {
 public:
  Precision53() {
    asm volatile("fnstcw %0" : "=m"(saved_) : : "memory");
    const uint16_t cw = static_cast<uint16_t>((saved_ & ~0x0300u) | 0x0200u);
    asm volatile("fldcw %0" : : "m"(cw) : "memory");
  }
  ~Precision53() { asm volatile("fldcw %0" : : "m"(saved_) : "memory"); }
  Precision53(const Precision53&) = delete;
  Precision53& operator=(const Precision53&) = delete;

 private:
  uint16_t saved_ = 0;
};

// The extended format written and read bit by bit, so that no library
// routine (and no rounding) stands between a wide value and the register.
long double FromRaw(uint64_t mantissa, uint16_t top) {
  unsigned char raw[sizeof(long double)] = {};
  std::memcpy(raw, &mantissa, 8);
  std::memcpy(raw + 8, &top, 2);
  long double out;
  std::memcpy(&out, raw, sizeof out);
  return out;
}

// The extended value equal to a double, also for a signalling NaN: loading a
// double (FLD m64) would quiet it before any operation sees it, while an
// extended image written bit by bit (FLD m80) keeps it signalling, so the
// unit applies its NaN rules to the operands as they were given.
long double Extended(double d) {
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  if ((bits & 0x7FF0000000000000) != 0x7FF0000000000000 || (bits << 12) == 0) {
    return static_cast<long double>(d);  // finite or infinite: exact
  }
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  return FromRaw((uint64_t{1} << 63) | (fraction << 11),
                 static_cast<uint16_t>(0x7FFF | ((bits >> 63) << 15)));
}

long double FromWide(wide::WideFloat w) {
  if (!w.IsFiniteNonZero()) {
    return Extended(w.m);
  }
  const uint64_t bits = std::bit_cast<uint64_t>(w.m);
  const uint64_t significand = ((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52)) << 11;
  int32_t biased = w.e + 16383;
  uint64_t mantissa = significand;
  if (biased <= 0) {  // extended subnormal: exponent field 0 means 2^-16382
    mantissa = significand >> static_cast<unsigned>(1 - biased);
    biased = 0;
  }
  return FromRaw(mantissa,
                 static_cast<uint16_t>(static_cast<uint64_t>(biased) | ((bits >> 63) << 15)));
}

wide::WideFloat ToWide(long double v) {
  unsigned char raw[sizeof(long double)];
  std::memcpy(raw, &v, sizeof raw);
  uint64_t mantissa;
  uint16_t top;
  std::memcpy(&mantissa, raw, 8);
  std::memcpy(&top, raw + 8, 2);
  const int32_t biased = top & 0x7FFF;
  if (biased == 0x7FFF || mantissa == 0) {
    return {static_cast<double>(v), 0};  // zeros, infinities, NaNs
  }
  int32_t e = biased == 0 ? -16382 : biased - 16383;
  while (!(mantissa >> 63)) {
    mantissa <<= 1;
    --e;
  }
  // A 53-bit result has its low 11 bits clear; anything else shows as a
  // mismatch in the comparison, since those bits are then dropped here.
  const uint64_t bits = (static_cast<uint64_t>(top >> 15) << 63) | (uint64_t{1023} << 52) |
                        ((mantissa >> 11) & ((uint64_t{1} << 52) - 1));
  return {std::bit_cast<double>(bits), e};
}

}  // namespace

bool HaveX87() {
  return true;
}

Loop RunLoop(double b, int32_t count) {
  return RunLoopFrom(b, {wide::FromDouble(0.0), wide::FromDouble(1.0)}, count);
}

// Inputs are read from volatile objects and results written to them, so that
// nothing is folded at compile time (which would use 64-bit precision) and
// everything happens while the precision control is set.
Loop RunLoopFrom(double b, Loop start, int32_t passes) {
  Precision53 pc;
  volatile double vb = b;
  volatile int32_t vn = passes;
  long double factor_b = Extended(vb);
  long double s = FromWide(start.sum);
  long double f = FromWide(start.factor);
  for (int32_t i = 0, n = vn; i < n; ++i) {
    s += f;
    f *= factor_b;
  }
  volatile long double vs = s;
  volatile long double vf = f;
  return {ToWide(vs), ToWide(vf)};
}

namespace {

double PeriodFactor(volatile double& rate, volatile int32_t& per_year) {
  long double divisor = static_cast<long double>(static_cast<int64_t>(per_year) * 100);
  volatile double b = static_cast<double>(Extended(rate) / divisor + 1.0L);
  return b;
}

// S and B on the x87 stack: 53-bit significands, the extended exponent range.
// Once S and B are the same infinity and b is positive, every further pass
// leaves them as they are: the loop stops there, since passes on infinities
// take the x87 unit many times longer, minutes for the largest counts.
void DiscountLoop(long double b, int32_t n, long double& s, long double& f) {
  s = 0;
  f = 1;
  for (int32_t i = 0; i < n; ++i) {
    s += f;
    f *= b;
    if (std::isinf(f) && s == f && b > 0) {
      break;
    }
  }
}

}  // namespace

LoanResult Installment(double principal, double annual_rate, int32_t per_year, int32_t count) {
  Precision53 pc;
  volatile double vp = principal;
  volatile double vr = annual_rate;
  volatile int32_t vy = per_year;
  volatile int32_t vn = count;
  long double s;
  long double f;
  DiscountLoop(PeriodFactor(vr, vy), vn, s, f);
  volatile double factor = static_cast<double>(f);
  volatile double amount = static_cast<double>(factor * Extended(vp) / s);
  volatile double total = static_cast<double>(static_cast<long double>(vn) * amount);
  return {amount, total};
}

LoanResult Principal(double installment, double annual_rate, int32_t per_year, int32_t count) {
  Precision53 pc;
  volatile double vi = installment;
  volatile double vr = annual_rate;
  volatile int32_t vy = per_year;
  volatile int32_t vn = count;
  long double s;
  long double f;
  DiscountLoop(PeriodFactor(vr, vy), vn, s, f);
  volatile double amount = static_cast<double>(s * Extended(vi) / f);
  volatile double total = static_cast<double>(static_cast<long double>(vn) * Extended(vi));
  return {amount, total};
}

wide::WideFloat Apply(Op op, wide::WideFloat x, wide::WideFloat y) {
  Precision53 pc;
  volatile long double vx = FromWide(x);
  volatile long double vy = FromWide(y);
  volatile long double r = op == Op::kAdd ? vx + vy : op == Op::kMul ? vx * vy : vx / vy;
  return ToWide(r);
}

double ToDouble(wide::WideFloat w) {
  volatile long double v = FromWide(w);
  volatile double d = static_cast<double>(v);
  return d;
}

#else

bool HaveX87() {
  return false;
}
LoanResult Installment(double, double, int32_t, int32_t) {
  return {0, 0};
}
LoanResult Principal(double, double, int32_t, int32_t) {
  return {0, 0};
}
Loop RunLoop(double, int32_t) {
  return {};
}
Loop RunLoopFrom(double, Loop, int32_t) {
  return {};
}
wide::WideFloat Apply(Op, wide::WideFloat, wide::WideFloat) {
  return {};
}
double ToDouble(wide::WideFloat) {
  return 0;
}

#endif

}  // namespace tovel::x87

#include "tests/oracles/loop_reference.h"

#include <bit>
#include <cinttypes>
#include <cstdio>

namespace tovel::reference {
namespace {

using internal::DiscountState;

uint64_t Bits(double v) {
  return std::bit_cast<uint64_t>(v);
}

x87::Loop ToLoop(const DiscountState& st) {
  return {st.sum, st.factor};
}
DiscountState ToState(const x87::Loop& l) {
  return {l.sum, l.factor};
}

}  // namespace

bool Same(const wide::WideFloat& x, const wide::WideFloat& y) {
  return Bits(x.m) == Bits(y.m) && x.e == y.e;
}
bool Same(const DiscountState& x, const DiscountState& y) {
  return Same(x.sum, y.sum) && Same(x.factor, y.factor);
}

std::string Show(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g [%016" PRIx64 "]", v, Bits(v));
  return buf;
}

std::string Show(const DiscountState& st) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "S %.17g * 2^%d, B %.17g * 2^%d", st.sum.m,
                static_cast<int>(st.sum.e), st.factor.m, static_cast<int>(st.factor.e));
  return buf;
}

X87March::X87March(double b)
    : X87March(b, DiscountState{wide::FromDouble(0.0), wide::FromDouble(1.0)}) {}

X87March::X87March(double b, DiscountState start) : b_(b), state_(ToLoop(start)) {}

DiscountState X87March::At(int64_t count) {
  while (count_ < count) {
    const int64_t left = count - count_;
    if (left > 2) {
      const x87::Loop once = x87::RunLoopFrom(b_, state_, 1);
      const x87::Loop twice = x87::RunLoopFrom(b_, once, 1);
      if (Same(ToState(twice), ToState(state_))) {
        if (left % 2 != 0) {
          state_ = once;
        }
        count_ = count;
        break;
      }
    }
    // Short steps, so that a state that has stopped moving is soon seen as such.
    const int32_t step = static_cast<int32_t>(left < (int64_t{1} << 20) ? left : int64_t{1} << 20);
    state_ = x87::RunLoopFrom(b_, state_, step);
    count_ += step;
  }
  return ToState(state_);
}

DiscountState WidePasses(DiscountState st, double b, int32_t passes) {
  const wide::WideFloat wide_b = wide::FromDouble(b);
  for (int32_t i = 0; i < passes; ++i) {
    st.sum = wide::Add(st.sum, st.factor);
    st.factor = wide::Mul(st.factor, wide_b);
  }
  return st;
}

double X87Installment(const DiscountState& st, double principal) {
  const wide::WideFloat factor = wide::FromDouble(x87::ToDouble(st.factor));
  return x87::ToDouble(x87::Apply(
      x87::Op::kDiv, x87::Apply(x87::Op::kMul, factor, wide::FromDouble(principal)), st.sum));
}

double X87Principal(const DiscountState& st, double installment) {
  return x87::ToDouble(x87::Apply(
      x87::Op::kDiv, x87::Apply(x87::Op::kMul, st.sum, wide::FromDouble(installment)), st.factor));
}

}  // namespace tovel::reference

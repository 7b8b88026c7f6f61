// The reference for the loan arithmetic: the same computation done by the x87
// unit with its precision control set to 53 bits, whose registers hold
// exactly the 53-bit, wide-exponent format the product code emulates. Every
// argument enters a register as its exact extended image, a signalling NaN
// still signalling, so the unit's own NaN rules decide. Only on x86 builds
// (x86-64 Linux, 32-bit and 64-bit Windows); elsewhere HaveX87() is false.
#pragma once

#include <cstdint>

#include "arith/level_payment.h"
#include "arith/wide_float.h"

namespace tovel::x87 {

bool HaveX87();

LoanResult Installment(double principal, double annual_rate, int32_t per_year, int32_t count);
LoanResult Principal(double installment, double annual_rate, int32_t per_year, int32_t count);

// S and B after `count` passes of "S += B; B *= b".
struct Loop {
  wide::WideFloat sum;
  wide::WideFloat factor;
};
Loop RunLoop(double b, int32_t count);
// The same passes from any state.
Loop RunLoopFrom(double b, Loop start, int32_t passes);

// One operation on wide values.
enum class Op { kAdd, kMul, kDiv };
wide::WideFloat Apply(Op op, wide::WideFloat x, wide::WideFloat y);
double ToDouble(wide::WideFloat w);

}  // namespace tovel::x87

// References for the discount loop, pass by pass: the x87 unit, marched along
// a list of counts, and the project's own wide operations one pass at a time.
#pragma once

#include <cstdint>
#include <string>

#include "arith/discount_loop.h"
#include "tests/oracles/x87_oracle.h"

namespace tovel::reference {

bool Same(const wide::WideFloat& x, const wide::WideFloat& y);
bool Same(const internal::DiscountState& x, const internal::DiscountState& y);
std::string Show(double v);
std::string Show(const internal::DiscountState& st);

// The state after each of a rising sequence of counts, from S = 0, B = 1 or a
// given state, on the x87 unit. A state that one or two passes bring back is
// carried forward without running the passes (the unit takes half a
// microsecond a pass on infinite operands).
class X87March {
 public:
  explicit X87March(double b);
  X87March(double b, internal::DiscountState start);
  // The state after `count` passes in all; count never decreases.
  internal::DiscountState At(int64_t count);

 private:
  double b_;
  x87::Loop state_;
  int64_t count_ = 0;
};

// `passes` passes, each one wide::Add and one wide::Mul.
internal::DiscountState WidePasses(internal::DiscountState st, double b, int32_t passes);

// The two results from a state, with the x87 unit's operations.
double X87Installment(const internal::DiscountState& st, double principal);
double X87Principal(const internal::DiscountState& st, double installment);

}  // namespace tovel::reference

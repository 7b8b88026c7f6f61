#include "arith/level_payment.h"

namespace tovel {

// Placeholder until the exact arithmetic lands.
LoanResult ComputeInstallment(double, double, int32_t, int32_t) { return {0, 0}; }
LoanResult ComputePrincipal(double, double, int32_t, int32_t) { return {0, 0}; }

}  // namespace tovel

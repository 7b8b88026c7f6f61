#include "dialog/calc_commands.h"

namespace tovel {

// Placeholder until the commands land.
void CalcPayment(FieldAccess&) {}
void CalcPrincipal(FieldAccess&) {}

}  // namespace tovel

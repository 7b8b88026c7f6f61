#include "arith/field_value.h"

namespace tovel {

// Placeholder until the conversions land.
double ParseDecimalField(std::string_view) { return 0; }
int32_t ParseIntegerField(std::string_view) { return 0; }
std::string FormatAmount(double) { return "0.00"; }

}  // namespace tovel

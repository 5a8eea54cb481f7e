// Power(base, exponent), the rule of the power operator and of the numeric built-ins.
#pragma once

namespace ferry {

// Exponent 0 gives 1; an integral exponent of magnitude below 2^31 - 1 multiplies by
// repeated squaring (1 / product for a negative exponent); otherwise a negative base is an
// invalid argument and a positive one goes through exp(exponent * ln(base)).
double power(double base, double exponent);

}  // namespace ferry

// The two renderings of a number that the console statements print.
#pragma once

#include <string>

namespace ferry {

// Console form (the print statement): an integral value in the signed 32-bit range as a
// decimal integer; a value with a fraction in fixed point with 9 decimals, at least 9
// characters wide; an integral value outside the 32-bit range with 1 decimal, at least 16
// wide. Always with a full stop, whatever the decimal separator.
void appendConsoleNumber(std::string& out, double v);

// General form (standard-output writes and the off-screen pages): an integral value in the
// 32-bit range as a decimal integer, anything else as the general float text with 15 digits
// and the current decimal separator.
void appendGeneralNumber(std::string& out, double v, char decimalSeparator);

}  // namespace ferry

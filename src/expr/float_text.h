// Number-to-text conversions shared by the console, variants, built-ins and formatting.
#pragma once

#include <string>

namespace ferry {

// The general float text: the value rounded to `precision` significant digits without
// trailing zeros, in plain or scientific form (1.23456789E9, 1E-5), INF or NAN, with `sep`
// as the decimal separator.
std::string generalFloatText(double v, int precision, char sep);
void appendGeneralFloatText(std::string& out, double v, int precision, char sep);

// The decimal digits of v rounded to `precision` significant digits (trailing zeros kept,
// at least one digit) and its decimal exponent e (the number of digits before the point:
// 1234.5 has e = 4, 0.012 has e = -1). v must be finite and not zero; the sign is ignored.
void significantDigits(double v, int precision, std::string& digits, int& e);

}  // namespace ferry

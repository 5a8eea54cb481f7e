// Number-to-text conversions shared by the console, variants, built-ins and formatting.
#pragma once

#include <string>

namespace ferry {

// A finite value as decimal digits: value = 0.d1 d2 d3 ... × 10^exponent, so `exponent` is
// the number of digits before the decimal point (1234.5 has 4, 0.012 has -1). No leading or
// trailing zeros; a value that rounds to zero has no digits, exponent 0 and no sign.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
    bool negative = false;
};

// No limit on the decimals kept, only on the significant digits.
constexpr int kAnyDecimals = 1 << 20;

// The digits of v rounded to at most `precision` significant digits and at most `decimals`
// digits after the decimal point. The value is first taken to 18 significant digits, the
// most an extended value carries, and then rounded half away from zero, so 0.125 with two
// digits is 0.13. v must be finite.
DecimalDigits decimalDigits(double v, int precision, int decimals = kAnyDecimals);

// The general float text: the value rounded to `precision` significant digits without
// trailing zeros, in plain or scientific form (1.23456789E9, 1E-5), INF or NAN, with `sep`
// as the decimal separator.
std::string generalFloatText(double v, int precision, char sep);
void appendGeneralFloatText(std::string& out, double v, int precision, char sep);

}  // namespace ferry

/*
 * Computes base^exponent. Integral exponents use binary exponentiation in long double, and other
 * exponents go through exp and log. Every result passes through checkedOp.
 */
#include "expr/power.h"

#include <cmath>
#include <cstdint>

#include "expr/convert.h"
#include "host/messages.h"
#include "host/runtime_error.h"

namespace ferry {

double power(double base, double exponent) {
    if (exponent == 0) return 1.0;
    if (exponent == std::trunc(exponent) && std::fabs(exponent) < 2147483647.0) {
        uint64_t bits = static_cast<uint64_t>(std::fabs(exponent));
        long double result = 1.0L, square = base;
        // For exponent 5 (binary 101) the result is base × base^4; the last squaring is skipped
        // once no bits remain.
        while (bits) {
            if (bits & 1) result *= square;
            bits >>= 1;
            if (bits) square *= square;
        }
        if (exponent < 0) {
            // A zero product with a negative exponent, as in 0^-2, would mean dividing by zero.
            if (result == 0) raise(msg::kFloatDivByZero);
            result = 1.0L / result;
        }
        return checkedOp(static_cast<double>(result), base, exponent);
    }
    if (base < 0) raise("");  // the invalid-argument error carries no message
    // A zero base with a non-integral exponent, as in 0^0.5, is a division by zero, since log(0)
    // diverges.
    if (base == 0) raise(msg::kFloatDivByZero);
    return checkedOp(std::exp(exponent * std::log(base)), base, exponent);
}

}  // namespace ferry

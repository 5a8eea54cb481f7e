/*
 * The integer operators of expressions, which turn both numbers into 32-bit integers before
 * combining them, and the out-of-line division-by-zero error.
 */
#include "expr/number_operators.h"

#include "expr/mod_inverse.h"

namespace ferry {

void raiseDivByZero() { raise(msg::kDivByZero); }

double integerOperation(uint8_t token, double a, double b) {
    if (token == tkIntDivide) {
        const int64_t x = trunc32(a + 0.5), y = trunc32(b + 0.5);
        if (y == 0) raise(msg::kDivByZero);
        return static_cast<double>(x / y);
    }
    const int32_t x = round32(a), y = round32(b);
    switch (token) {
    case tkAnd: return x & y;
    case tkOr: return x | y;
    case tkXor: return x ^ y;
    case tkModulo:
        if (y == 0) raise(msg::kDivByZero);
        // A divisor of -1 always leaves remainder 0; answering directly avoids INT32_MIN % -1,
        // which overflows in C++.
        return y == -1 ? 0 : x % y;
    // Only the low five bits of the count are used, so a shift by 33 acts as a shift by 1.
    case tkShiftLeft: return static_cast<int32_t>(static_cast<uint32_t>(x) << (y & 31));
    case tkShiftRight: return static_cast<uint32_t>(x) >> (y & 31);
    case tkModInverse: return modInverse(x, y);
    default: return 0;
    }
}

}  // namespace ferry

// The numeric operators of expressions on two numbers, in one place: the evaluator applies
// them to its stacks and the compiled expression trees to their operands, so both give the
// same results and raise the same errors.
#pragma once

#include <cmath>
#include <cstdint>

#include "expr/convert.h"
#include "interp/codes.h"

namespace ferry {

// tkAdd, tkSubtract or tkMultiply, checked as the processor would report it.
[[gnu::always_inline]] inline double arithmetic(uint8_t token, double a, double b) {
    const double r = token == tkAdd ? a + b : token == tkSubtract ? a - b : a * b;
    return checkedOp(r, a, b);
}

// A comparison token on two numbers, neither a NaN: -1 true, 0 false.
[[gnu::always_inline]] inline double compareResult(uint8_t token, double a, double b) {
    bool r;
    switch (token) {
    case tkEqual: r = a == b; break;
    case tkNotEqual: r = a != b; break;
    case tkGreater: r = a > b; break;
    case tkLess: r = a < b; break;
    case tkGreaterEqual: r = a >= b; break;
    default: r = a <= b; break;
    }
    return r ? -1.0 : 0.0;
}

// Comparing with a NaN is an invalid operation.
inline void noNaN(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) [[unlikely]]
        raise(msg::kInvalidFloatOp);
}

// tkDivide: a zero divisor raises (0/0 is invalid), a NaN dividend passes through.
inline double divideNumbers(double a, double b) {
    if (b == 0 && !std::isnan(a)) [[unlikely]]
        raise(a == 0 ? msg::kInvalidFloatOp : msg::kFloatDivByZero);
    return checkedOp(a / b, a, b);
}

// Raises "Division by zero"; out of line, so the operators that check for it stay small.
[[noreturn, gnu::cold, gnu::noinline]] void raiseDivByZero();

// tkAnd, tkOr, tkXor, tkModulo, tkShiftLeft, tkShiftRight, tkModInverse and tkIntDivide.
double integerOperation(uint8_t token, double a, double b);

}  // namespace ferry

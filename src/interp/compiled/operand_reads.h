// How compiled nodes and statements read their operands: constants, long and double globals
// (already in their pools, see Leaf), long parameters (rounded) and nodes of their own, as
// numbers or, for the integer operators, as integers. Shared by the expression nodes and the
// statements that read their operands themselves.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "expr/convert.h"
#include "expr/number_operators.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/compiled/code_cache.h"
#include "interp/compiled/expression_tree.h"

namespace ferry::compiled {

[[gnu::always_inline]] inline int32_t loadInt32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A long parameter's value: its slot rounded to an integer (ties to even), raising as
// Round does outside 32 bits. The same number as round32's, computed in doubles: adding
// 1.5 * 2^52 leaves no bits for a fraction, so the sum is rounded in the current mode
// (nearest); subtracting it again is exact. That keeps two conversions off the path of a
// value handed down a chain of calls.
[[gnu::always_inline]] inline double roundedToLong(double v) {
    if (v >= -2147483648.5 && v < 2147483647.5) [[likely]] {
        constexpr double kNoFraction = 6755399441055744.0;
        return (v + kNoFraction) - kNoFraction;
    }
    raiseInvalidFloatOp();
}

// Long parameter `slot` of the running routine's frame, rounded.
[[gnu::always_inline]] inline double longParameter(Runtime& rt, uint8_t slot) {
    return roundedToLong(numSlot(rt, slotIndex(rt.calls.level - 1, slot)));
}

// A long global's value, and its remainder by a whole constant (LongModWhole).
[[gnu::always_inline]] inline int32_t longGlobal(const Operand& o) { return loadInt32(o.at); }
[[gnu::always_inline]] inline int32_t longRemainder(const Operand& o) { return longGlobal(o) % o.whole; }

template <Leaf L>
[[gnu::always_inline]] inline double read(Runtime& rt, const Operand& o) {
    if constexpr (L == Leaf::Const || L == Leaf::Whole) {
        return o.constant;
    } else if constexpr (L == Leaf::GlobalLong) {
        return longGlobal(o);
    } else if constexpr (L == Leaf::GlobalDouble) {
        double v;
        std::memcpy(&v, o.at, 8);
        return v;
    } else if constexpr (L == Leaf::LongModWhole) {
        return longRemainder(o);  // the divisor is neither 0 nor -1
    } else if constexpr (L == Leaf::Value) {
        const auto& values = rt.codeCache->stack.values;
        return values[values.size() - o.slot];
    } else if constexpr (L == Leaf::ParamLong) {
        return longParameter(rt, o.slot);
    } else {
        return o.node->eval(rt, *o.node);
    }
}

// An operand for the integer operators: a long global as the integer it holds, anything
// else as a number that is rounded once both operands have been read.
template <Leaf L>
[[gnu::always_inline]] inline auto readForInteger(Runtime& rt, const Operand& o) {
    if constexpr (L == Leaf::GlobalLong) {
        return longGlobal(o);
    } else if constexpr (L == Leaf::LongModWhole) {
        return longRemainder(o);
    } else if constexpr (L == Leaf::Whole) {
        return o.whole;
    } else {
        return read<L>(rt, o);
    }
}
[[gnu::always_inline]] inline int32_t rounded(int32_t v) { return v; }
[[gnu::always_inline]] inline int32_t rounded(double v) { return round32(v); }

// An operand of an integer node, as an integer.
template <Leaf L>
[[gnu::always_inline]] inline int64_t readExact(Runtime& rt, const Operand& o) {
    if constexpr (L == Leaf::Node) {
        return o.node->exact(rt, *o.node);
    } else if constexpr (L == Leaf::Const) {
        return static_cast<int64_t>(o.constant);  // a whole constant (the compiler checked)
    } else {
        return static_cast<int64_t>(readForInteger<L>(rt, o));
    }
}

// A comparison with a NaN raises. When the interpreter read the expression directly, it
// evaluates it again as a nested evaluation before raising, which the nesting guard counts.
[[noreturn, gnu::cold]] void raiseNaNComparison(Runtime& rt, const NumNode& n);

// The -1 or 0 of comparison node `n` (operator `token`) on its two numbers, read in order; a
// NaN raises, as it does for the evaluator.
[[gnu::always_inline]] inline double comparison(Runtime& rt, const NumNode& n, uint8_t token, double a, double b) {
    if (std::isnan(a) || std::isnan(b)) [[unlikely]]
        raiseNaNComparison(rt, n);
    return compareResult(token, a, b);
}

// A numeric argument by value. A parameter step is the node's sum or difference of two
// whole numbers below 2^31, exact and finite, so adding the signed constant gives the same
// number without the node.
[[gnu::always_inline]] inline double argumentNumber(Runtime& rt, const Argument& a) {
    if (a.parameterStep) return longParameter(rt, a.fromSlot) + a.step;
    return numberOf(rt, *a.value);
}

// The argument of a call with a single number by value (CallSite::oneNumber) into slot 0 of
// the new frame.
[[gnu::always_inline]] inline void fillOneNumber(Runtime& rt, const CallSite& site) {
    CallState& cs = rt.calls;
    const double v = argumentNumber(rt, site.args[0]);
    slotForWrite(cs.numSlots, slotIndex(cs.level, 0)) = v;
}

// A call's arguments into the new frame, as the call machinery reads them: numbers by value
// directly (a single one without the loop), any other kind through fillArguments.
[[gnu::always_inline]] inline void fillCallArguments(Runtime& rt, const CallSite& site) {
    CallState& cs = rt.calls;
    if (site.oneNumber) {
        fillOneNumber(rt, site);
    } else if (site.numbersOnly) {
        const int first = slotIndex(cs.level, 0);
        const size_t count = site.args.size();
        for (size_t i = 0; i < count; ++i) {
            const double v = argumentNumber(rt, site.args[i]);
            slotForWrite(cs.numSlots, first + static_cast<int>(i)) = v;
        }
    } else {
        fillArguments(rt, site);
    }
}

// Both operands read, then rounded (left first), then the remainder.
template <Leaf A, Leaf B>
[[gnu::always_inline]] inline int32_t remainder(Runtime& rt, const NumNode& n) {
    const auto a = readForInteger<A>(rt, n.a);
    const auto b = readForInteger<B>(rt, n.b);
    const int32_t x = rounded(a), y = rounded(b);
    if constexpr (B == Leaf::Whole) {
        return x % y;  // neither 0 nor -1
    } else {
        if (y == 0) [[unlikely]]
            raiseDivByZero();
        return y == -1 ? 0 : x % y;
    }
}

}  // namespace ferry::compiled

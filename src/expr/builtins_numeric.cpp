// The numeric built-ins: elementary mathematics, rounding, random draws, array bounds,
// choice and colour composition. The floating-point faults a processor would report for a
// bad argument are raised as the system's run-time errors.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "expr/builtin_args.h"
#include "expr/builtin_table.h"
#include "expr/evaluator.h"
#include "expr/random_generator.h"
#include "expr/store_access.h"
#include "host/messages.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/calls.h"
#include "interp/codes.h"

namespace ferry {
namespace {

// A function of one number giving one number.
template <double (*op)(double)>
void unary(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const double v = evalNumber(rt);
    f.pushNumber(op(v));
}

// The trigonometric instructions give up on arguments of 2^63 and more; the system then
// answers 0.
constexpr double kTrigLimit = 9223372036854775808.0;

double absOf(double v) { return std::fabs(v); }
double cosOf(double v) { return std::fabs(v) >= kTrigLimit ? 0.0 : std::cos(v); }
double sinOf(double v) { return std::fabs(v) >= kTrigLimit ? 0.0 : std::sin(v); }
double tanOf(double v) { return std::tan(v); }
double arcTanOf(double v) { return std::atan(v); }

double sqrtOf(double v) {
    if (v < 0) raise(msg::kInvalidFloatOp);
    return std::sqrt(v);
}

double expOf(double v) {
    const double r = std::exp(v);
    if (std::isinf(r) && std::isfinite(v)) raise(msg::kFloatOverflow);
    return r;
}

double lnOf(double v) {
    if (v < 0) raise(msg::kInvalidFloatOp);
    if (v == 0) raise(msg::kFloatDivByZero);
    return std::log(v);
}

double intPartOf(double v) { return std::trunc(v); }
double fracOf(double v) { return v - std::trunc(v); }
double signOf(double v) { return v > 0 ? 1.0 : v == 0 ? 0.0 : -1.0; }
double roundUpOf(double v) { return trunc32(v + 0.5); }

// sqrt(1 - n*n), which leaves -1 to 1 as an invalid operation.
double cosine(double v) { return sqrtOf(1 - v * v); }
double arcCosOf(double v) { return std::atan2(cosine(v), v); }
double arcSinOf(double v) { return std::atan2(v, cosine(v)); }

double numberOf(double v) { return v; }
double ceilOf(double v) { return trunc32(std::ceil(v)); }
double floorOf(double v) { return trunc32(std::floor(v)); }

// One byte follows: 11 asks for a fraction; anything else is followed by the range.
void randomDraw(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    if (rt.code.u8() == tkEnd) {
        f.pushNumber(drawFraction(rt.randomSeed));
        return;
    }
    const int32_t range = evalRound(rt);
    f.pushNumber(drawRange(rt.randomSeed, range));
}

// The bound queries read an array operand (a direct descriptor, or the descriptor of a
// by-reference parameter) and a dimension 1 to 5; larger dimensions wrap around.
void bound(Runtime& rt, EvalFrame& f, bool upper) {
    f.flag = kindNumber;
    uint8_t t;
    int n;
    if (rt.code.u8() == 12) {
        const uint8_t p = rt.code.u8();
        t = rt.code.u8();
        n = t <= vtFixString ? refSlotIndex(rt, slotIndex(rt.calls.level - 1, p)) : 0;
    } else {
        t = rt.code.u8();
        n = rt.code.i16();
    }
    const int64_t d = evalRound(rt);
    if (t > vtFixString) return;  // no bounds of such arrays: no value
    const int k = d == 0 ? 0 : static_cast<int>((std::llabs(d) - 1) % 5);
    const ArrayDescriptor& a = arrayDescriptor(rt, t, n);
    if (!upper) {
        f.pushNumber(-static_cast<double>(a.offset[k]));
        return;
    }
    if (k == 4) {
        f.pushNumber(static_cast<double>(a.span[4]) - 1 - a.offset[4]);
        return;
    }
    const double span = a.span[k], next = a.span[k + 1];
    if (next == 0) raise(span == 0 ? msg::kInvalidFloatOp : msg::kFloatDivByZero);
    f.pushNumber(span / next - 1 - a.offset[k]);
}

void lowerBound(Runtime& rt, EvalFrame& f) { bound(rt, f, false); }
void upperBound(Runtime& rt, EvalFrame& f) { bound(rt, f, true); }

// All three arguments run, whatever the condition; the chosen one gives kind and value.
void choose(Runtime& rt, EvalFrame& f) {
    const double condition = evalNumber(rt);
    AnyValue a = evalAny(rt);
    AnyValue b = evalAny(rt);
    AnyValue& chosen = condition != 0 ? a : b;
    if (chosen.kind == kindNumber)
        f.pushNumber(chosen.number);
    else
        f.pushTextSlot().swap(chosen.text);
}

void color(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const auto r = static_cast<uint32_t>(evalRound(rt));
    const auto g = static_cast<uint32_t>(evalRound(rt));
    const auto b = static_cast<uint32_t>(evalRound(rt));
    f.pushNumber(static_cast<int32_t>(r | (g << 8) | (b << 16)));
}

}  // namespace

void registerNumericBuiltins(BuiltinTable& t) {
    t[bfAbs] = unary<absOf>;
    t[bfCos] = unary<cosOf>;
    t[bfSin] = unary<sinOf>;
    t[bfTan] = unary<tanOf>;
    t[bfArcTan] = unary<arcTanOf>;
    t[bfSqrt] = unary<sqrtOf>;
    t[bfExp] = unary<expOf>;
    t[bfLn] = unary<lnOf>;
    t[bfIntPart] = unary<intPartOf>;
    t[bfRandom] = randomDraw;
    t[bfLowerBound] = lowerBound;
    t[bfUpperBound] = upperBound;
    t[bfSign] = unary<signOf>;
    t[bfRoundUp] = unary<roundUpOf>;
    t[bfFix] = unary<intPartOf>;
    t[bfFrac] = unary<fracOf>;
    t[bfArcCos] = unary<arcCosOf>;
    t[bfArcSin] = unary<arcSinOf>;
    t[bfChoose] = choose;
    t[bfColor] = color;
    t[bfNumber] = unary<numberOf>;
    t[bfCeil] = unary<ceilOf>;
    t[bfFloor] = unary<floorOf>;
}

}  // namespace ferry

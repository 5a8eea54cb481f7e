/*
 * Runs numeric builtins through the expression evaluator. builtinCode encodes one call as byte
 * code. numberOf loads that code into a fresh Runtime, evaluates it, and checks that the result is
 * a number and that every byte was consumed. errorOf turns a thrown RuntimeError into its message.
 * The cases cover returned values, floating point faults reported as run-time errors, and the
 * random builtin's seed, which is kept in the Runtime.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "expr/evaluator.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/codes.h"

namespace ferry {
namespace {

// The expression tkBuiltin `fn` with one double literal per argument.
std::vector<uint8_t> builtinCode(uint8_t fn, std::initializer_list<double> args) {
    std::vector<uint8_t> code = {tkBuiltin, fn};
    // Each argument is a tkLiteral of type vtDouble, its 8 bytes in host order, and its own tkEnd;
    // the final tkEnd after the loop closes the argument list.
    for (double a : args) {
        code.push_back(tkLiteral);
        code.push_back(vtDouble);
        uint8_t bytes[8];
        std::memcpy(bytes, &a, 8);
        code.insert(code.end(), bytes, bytes + 8);
        code.push_back(tkEnd);
    }
    code.push_back(tkEnd);
    return code;
}

double numberOf(uint8_t fn, std::initializer_list<double> args) {
    Runtime rt;
    rt.code.load(builtinCode(fn, args));
    EvalFrame& f = evalExpression(rt);
    EXPECT_EQ(f.flag, kindNumber);
    // A builtin that reads more or fewer operand bytes than were encoded leaves pos away from the
    // end, so this catches decoding mismatches even when the value is right.
    EXPECT_EQ(rt.code.pos, rt.code.size()) << "operands not consumed exactly";
    return f.num[0];
}

std::string errorOf(uint8_t fn, std::initializer_list<double> args) {
    try {
        numberOf(fn, args);
    } catch (const RuntimeError& e) {
        return e.what();
    }
    return "(no error)";
}

constexpr double kPi = 3.14159265358979323846;

TEST(NumericBuiltins, Values) {
    struct Case {
        uint8_t fn;
        std::initializer_list<double> args;
        double want;
    } cases[] = {
        {bfAbs, {-2.5}, 2.5},          {bfCos, {0}, 1},               {bfCos, {9223372036854775808.0}, 0},
        {bfSin, {-1e19}, 0},           {bfSin, {kPi / 2}, 1},         {bfArcTan, {1}, kPi / 4},
        {bfSqrt, {2.25}, 1.5},         {bfExp, {0}, 1},               {bfLn, {1}, 0},
        {bfIntPart, {-2.7}, -2},       {bfFix, {2.7}, 2},             {bfFrac, {-2.75}, -0.75},
        {bfSign, {-0.1}, -1},          {bfSign, {0}, 0},              {bfSign, {3}, 1},
        {bfRoundUp, {2.5}, 3},         {bfRoundUp, {3.5}, 4},         {bfRoundUp, {-2.5}, -2},
        {bfRoundUp, {-2.6}, -2},       {bfCeil, {-2.7}, -2},          {bfFloor, {-2.7}, -3},
        {bfArcCos, {-1}, kPi},         {bfArcSin, {1}, kPi / 2},      {bfArcSin, {0.5}, kPi / 6},
        {bfColor, {255, 128, 0}, 33023}, {bfColor, {0, 0, 255}, 16711680}, {bfNumber, {-7.25}, -7.25},
    };
    // The tolerance absorbs rounding in the pi-based expectations.
    for (const Case& c : cases) EXPECT_NEAR(numberOf(c.fn, c.args), c.want, 1e-12) << "function " << int(c.fn);
}

// Domain errors, poles and overflows come back as RuntimeErrors. Rounding functions raise when the
// result leaves the signed 32-bit range, so rounding 2147483647.5 up fails, while flooring exactly
// -2147483648 still succeeds.
TEST(NumericBuiltins, FloatingPointFaultsAreRunTimeErrors) {
    struct Case {
        uint8_t fn;
        std::initializer_list<double> args;
        const char* message;
    } cases[] = {
        {bfSqrt, {-1}, "Invalid floating point operation"},
        {bfLn, {-1}, "Invalid floating point operation"},
        {bfLn, {0}, "Floating point division by zero"},
        {bfExp, {710}, "Floating point overflow"},
        {bfArcSin, {1.5}, "Invalid floating point operation"},
        {bfArcCos, {-1.01}, "Invalid floating point operation"},
        {bfRoundUp, {2147483647.5}, "Invalid floating point operation"},
        {bfCeil, {2147483647.5}, "Invalid floating point operation"},
        {bfFloor, {-2147483648.5}, "Invalid floating point operation"},
        {bfColor, {3e9, 0, 0}, "Invalid floating point operation"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.fn, c.args), c.message) << "function " << int(c.fn);
    EXPECT_EQ(numberOf(bfFloor, {-2147483648.0}), -2147483648.0);
}

TEST(NumericBuiltins, RandomDrawsAdvanceTheSharedSeed) {
    Runtime rt;
    // bfRandom 11 (a fraction), then bfRandom with a range of 10 as a second expression.
    std::vector<uint8_t> code = {tkBuiltin, bfRandom, tkEnd, tkEnd, tkBuiltin, bfRandom, 0, tkLiteral, vtByte, 10, tkEnd, tkEnd};
    rt.code.load(code);
    // From seed 0 the next seed is 0 * multiplier + 1 = 1, and the fraction is seed / 2^32 =
    // 1/4294967296.
    EXPECT_DOUBLE_EQ(evalExpression(rt).num[0], 1.0 / 4294967296.0);
    // The seed lives in the Runtime, so the second expression continues from 1 instead of starting
    // over.
    EXPECT_EQ(rt.randomSeed, 1u);
    EXPECT_EQ(evalExpression(rt).num[0], 0);  // (134775814 * 10) >> 32
    EXPECT_EQ(rt.randomSeed, 134775814u);
    // Both expressions together consume the whole code, so neither builtin read past its own end.
    EXPECT_EQ(rt.code.pos, rt.code.size());
}

}  // namespace
}  // namespace ferry

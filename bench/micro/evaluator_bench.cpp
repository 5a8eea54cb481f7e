// Micro-benchmarks of the evaluator and the store: a numeric expression, a string join, an
// array element read and write, a function call and string built-ins, each run as byte
// code in a prepared runtime — with the compiled-code table (the default) and, for the
// `Interpreted` variants, on the interpreter alone.
#include <benchmark/benchmark.h>

#include <string>

#include "expr/evaluator.h"
#include "host/program.h"
#include "host/runtime.h"
#include "interp/run.h"
#include "listing/listing.h"

namespace {

// Loads `setup` (run once) followed by `body` (run per iteration, then ended by opEndRun).
struct Program {
    ferry::Runtime rt;
    uint32_t bodyStart = 0;

    Program(const std::string& setup, const std::string& body, bool compile = true) {
        const std::string text = "code " + setup + " opEndRun body: " + body + " opEndRun opEndRun";
        rt.compile = compile;
        ferry::loadImage(rt, ferry::listing::assemble(text));
        ferry::runMainCode(rt);
        bodyStart = rt.code.pos;  // just after the first opEndRun
    }
    void runBody() {
        rt.code.pos = bodyStart;
        ferry::run(rt);
    }
};

void numericExpression(benchmark::State& state, bool compile) {
    Program p("stDeclare 0 1 3 0 stDeclare 0 1 7 0 opAssignVar 3 0 [ tkLiteral 3 12345 ]",
              "opAssignVar 7 0 [ tkVariable 3 0 tkLiteral 3 7 tkModulo tkVariable 3 0 tkLiteral 3 13 tkModulo "
              "tkMultiply tkVariable 7 0 tkAdd tkLiteral 7 3.0 tkDivide ]",
              compile);
    for (auto _ : state) p.runBody();
}
void NumericExpression(benchmark::State& state) { numericExpression(state, true); }
void NumericExpressionInterpreted(benchmark::State& state) { numericExpression(state, false); }
BENCHMARK(NumericExpression);
BENCHMARK(NumericExpressionInterpreted);

// One statement that calls a one-argument function from its expression.
void functionCall(benchmark::State& state, bool compile) {
    Program p("stDeclare 0 1 3 0 stDeclare 0 1 3 1 opAssignVar 3 0 [ tkLiteral 3 41 ]",
              "opAssignVar 3 1 [ tkCall 3 1 @inc 3 [ tkVariable 3 0 ] ] opEndRun "
              "routine inc opSetResult [ tkParameter 3 0 tkLiteral 3 1 tkAdd ] opReturn",
              compile);
    for (auto _ : state) p.runBody();
}
void FunctionCall(benchmark::State& state) { functionCall(state, true); }
void FunctionCallInterpreted(benchmark::State& state) { functionCall(state, false); }
BENCHMARK(FunctionCall);
BENCHMARK(FunctionCallInterpreted);

// A string built-in on a variable: its argument is read as an expression of its own.
void StringBuiltin(benchmark::State& state) {
    Program p("stDeclare 0 1 0 0 stDeclare 0 1 3 0 opAssignVar 0 0 [ \"the quick brown fox jumps over\" ]",
              "opAssignVar 3 0 [ tkBuiltin bfLength [ tkVariable 0 0 ] ]");
    for (auto _ : state) p.runBody();
}
BENCHMARK(StringBuiltin);

// A search from a position and a cut of the text up to the match, into another variable.
void stringSearchCut(benchmark::State& state, bool compile) {
    Program p("stDeclare 0 1 0 0 stDeclare 0 1 0 1 stDeclare 0 1 3 0 "
              "opAssignVar 0 0 [ \"the quick brown fox jumps over\" ]",
              "opAssignVar 3 0 [ tkBuiltin bfFind [ tkLiteral 3 5 ] [ tkVariable 0 0 ] [ \" \" ] ] "
              "opAssignVar 0 1 [ tkBuiltin bfMid [ tkVariable 0 0 ] [ tkLiteral 3 5 ] "
              "[ tkVariable 3 0 tkLiteral 3 5 tkSubtract ] ]",
              compile);
    for (auto _ : state) p.runBody();
}
void StringSearchCut(benchmark::State& state) { stringSearchCut(state, true); }
void StringSearchCutInterpreted(benchmark::State& state) { stringSearchCut(state, false); }
BENCHMARK(StringSearchCut);
BENCHMARK(StringSearchCutInterpreted);

void StringJoin(benchmark::State& state) {
    Program p("stDeclare 0 1 0 0 stDeclare 0 1 0 1 opAssignVar 0 1 [ \"abcdefgh\" ]",
              "opAssignVar 0 0 [ tkVariable 0 1 \";\" tkAdd tkVariable 0 1 tkAdd \"xyz\" tkAdd ]");
    for (auto _ : state) p.runBody();
}
BENCHMARK(StringJoin);

void ArrayElementReadWrite(benchmark::State& state) {
    Program p("stDeclare 0 3 [ 1000 ] 0 11 3 0 stDeclare 0 1 3 0 opAssignVar 3 0 [ tkLiteral 3 500 ]",
              "opAssignElement 3 0 1 [ tkVariable 3 0 ] [ tkArrayElement 3 0 1 [ tkVariable 3 0 ] tkLiteral 3 1 tkAdd ]");
    for (auto _ : state) p.runBody();
}
BENCHMARK(ArrayElementReadWrite);

}  // namespace

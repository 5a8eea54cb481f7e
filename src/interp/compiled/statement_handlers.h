// The handlers of the statements compiled code runs most: numeric assignments to globals,
// jumps, counting loops, function results, returns and the steps of calls that run in the
// loop. Each does what the statement loop does for its statement, in the same order, with
// the operands decoded once. They are inline so that the compiled loop carries them out in
// its own body (see `HotKind`), without a call per statement; their addresses are the
// statements' handlers everywhere else.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "expr/convert.h"
#include "expr/number_operators.h"
#include "expr/store_access.h"
#include "host/nesting_guard.h"
#include "host/runtime.h"
#include "interp/calls.h"
#include "interp/codes.h"
#include "interp/compiled/code_cache.h"
#include "interp/compiled/expression_nodes.h"
#include "interp/compiled/operand_reads.h"
#include "interp/control_flow.h"
#include "interp/run.h"

namespace ferry::compiled {

// --- assignments, jumps, loops, results, returns ---

// A numeric global. The long, dword and double forms store at the variable's address, in a
// pool that already held it when the statement was compiled (pools only grow and never
// move); the general form (vtByte) stores any type and lengthens the pool when needed.
template <uint8_t T>
[[gnu::always_inline]] inline const Statement* assignGlobalNumber(Runtime& rt, const Statement& s) {
    const double v = numberOf(rt, *s.e[0]);
    if constexpr (T == vtLong || T == vtDword) {
        const int32_t x = trunc32(v);
        std::memcpy(s.at, &x, 4);
    } else if constexpr (T == vtDouble) {
        std::memcpy(s.at, &v, 8);
    } else {
        storePoolScalar(*s.pool, static_cast<int16_t>(s.index), s.type, v);
    }
    return goNext(rt, s);
}

// A long or dword global (in its pool, as above) from an expression computed as an integer:
// stored when it fits in 32 bits; otherwise the truncation raises, as it would for the same
// number as a double.
[[gnu::always_inline]] inline const Statement* assignGlobalExact(Runtime& rt, const Statement& s) {
    const int64_t v = exactOf(rt, *s.e[0]);
    if (v < INT32_MIN || v > INT32_MAX) [[unlikely]]
        trunc32(static_cast<double>(v));
    const int32_t x = static_cast<int32_t>(v);
    std::memcpy(s.at, &x, 4);
    return goNext(rt, s);
}

[[gnu::always_inline]] inline const Statement* jumpIfFalse(Runtime& rt, const Statement& s) {
    return numberOf(rt, *s.e[0]) == 0 ? goTarget(rt, s) : goNext(rt, s);
}

[[gnu::always_inline]] inline const Statement* jump(Runtime& rt, const Statement& s) {
    return goTarget(rt, s);
}

[[gnu::always_inline]] inline const Statement* nextLoop(Runtime& rt, const Statement& s) {
    auto& loops = rt.control.loops;
    if (loops.empty()) {  // no loop: an all-zero record, which ends at once
        return goNext(rt, s);
    }
    const LoopRecord& r = loops.back();
    if (r.wholeStep != 0) {
        // A long global stepped by a whole number: added with the wrap-around of 32 bits and
        // compared with the loop's bound in integers.
        uint8_t* at = r.wholeVariable;
        const int32_t now =
            static_cast<int32_t>(static_cast<uint32_t>(loadInt32(at)) + static_cast<uint32_t>(r.wholeStep));
        std::memcpy(at, &now, 4);
        if (r.wholeStep > 0 ? now <= r.wholeBound : now >= r.wholeBound) return goTarget(rt, s);
        loops.pop_back();
        return goNext(rt, s);
    }
    const double now = stepLoopVariable(rt, r);
    if ((r.step < 0 && now >= r.limit) || (r.step > 0 && now <= r.limit)) return goTarget(rt, s);
    loops.pop_back();
    return goNext(rt, s);
}

// The function result holder takes a number.
[[gnu::always_inline]] inline void holdNumberResult(Runtime& rt, double v) {
    CallState& cs = rt.calls;
    cs.resultKind = kindNumber;
    cs.resultNumber = v;
}

[[gnu::always_inline]] inline const Statement* setResultNumber(Runtime& rt, const Statement& s) {
    holdNumberResult(rt, numberOf(rt, *s.e[0]));
    return goNext(rt, s);
}

// The statements that end the run leave the position after themselves, where a run
// started by the nested-run rule continues.
[[gnu::always_inline]] inline const Statement* returnStatement(Runtime& rt, const Statement& s) {
    rt.code.pos = s.next;
    execReturn(rt);
    return kEndOfRun;
}

[[gnu::always_inline]] inline const Statement* endRun(Runtime& rt, const Statement& s) {
    rt.code.pos = s.next;
    return kEndOfRun;
}

// --- statements that read their expression's root themselves ---
// Where the root of a statement's expression is a simple shape, the handler reads its
// operands itself instead of calling the root's node: the same reads, in the same order,
// with the same checks, one call fewer. Only for expressions without calls or nested
// evaluations inside, whose own level (when the interpreter opens one) is only checked.

// The level is tested first: below the limit (nearly always) the expression's own flag is
// never read.
[[gnu::always_inline]] inline void checkLevel(Runtime& rt, const Expression& e) {
    if (rt.nesting >= rt.maxNesting && e.guarded) [[unlikely]]
        raiseNestingTooDeep(rt);
}

// stJumpIfFalse on a comparison of two operands: the comparison decides the jump without
// making its -1 or 0. `T`, when not 0, is the comparison's token, known when compiled.
template <Leaf A, Leaf B, uint8_t T = 0>
[[gnu::always_inline]] inline const Statement* jumpIfComparisonFalse(Runtime& rt, const Statement& s) {
    const Expression& e = *s.e[0];
    checkLevel(rt, e);
    const NumNode& n = *e.number;
    const double a = read<A>(rt, n.a);
    const double b = read<B>(rt, n.b);
    return comparison(rt, n, T != 0 ? T : n.token, a, b) != 0 ? goNext(rt, s) : goTarget(rt, s);
}

// v = v + x and v = v - x for a double global v (in its pool): the root's left operand is
// the target.
template <uint8_t T>
[[gnu::always_inline]] inline const Statement* accumulateGlobalDouble(Runtime& rt, const Statement& s) {
    const Expression& e = *s.e[0];
    checkLevel(rt, e);
    const NumNode& n = *e.number;
    double a;
    std::memcpy(&a, s.at, 8);
    const double b = n.b.node->eval(rt, *n.b.node);
    const double v = arithmetic(T, a, b);
    std::memcpy(s.at, &v, 8);
    return goNext(rt, s);
}

// v = v + x for a long or dword global v (in its pool) and an integer node x.
[[gnu::always_inline]] inline const Statement* accumulateGlobalExact(Runtime& rt, const Statement& s) {
    const Expression& e = *s.e[0];
    checkLevel(rt, e);
    const NumNode& n = *e.number;
    const int64_t v = static_cast<int64_t>(loadInt32(s.at)) + n.b.node->exact(rt, *n.b.node);
    if (v < INT32_MIN || v > INT32_MAX) [[unlikely]]
        trunc32(static_cast<double>(v));
    const int32_t x = static_cast<int32_t>(v);
    std::memcpy(s.at, &x, 4);
    return goNext(rt, s);
}

// opSetResult of a single operand.
template <Leaf L>
[[gnu::always_inline]] inline const Statement* setResultOperand(Runtime& rt, const Statement& s) {
    const Expression& e = *s.e[0];
    checkLevel(rt, e);
    holdNumberResult(rt, read<L>(rt, e.number->a));
    return goNext(rt, s);
}

// --- the steps of calls in the loop (compiled_calls.cpp splits statements into them) ---

// Reads what comes before the call, fills the frame, enters the routine and pushes the
// record; returns the routine's first statement when already linked. `SingleNumber`: the
// step reads nothing before the call and passes one number by value (callsOneNumber).
template <bool SingleNumber = false>
[[gnu::always_inline]] inline const Statement* makeCall(Runtime& rt, const Statement& s, bool delivers) {
    const CallStep& step = *s.step;
    CallStack& stack = rt.codeCache->stack;
    const CallSite& site = *step.site;
    CallState& cs = rt.calls;
    if constexpr (!SingleNumber) {
        for (const NumNode* b : step.before) {
            const double v = b->eval(rt, *b);
            stack.values.push_back(v);
        }
    }
    if constexpr (SingleNumber)
        fillOneNumber(rt, site);
    else
        fillCallArguments(rt, site);
    // Entering the routine as enterRoutine does, with its first statement's position known.
    const uint32_t continuation = site.continuation;
    const double kept = cs.resultNumber;
    cs.returnStack.push_back(static_cast<int32_t>(continuation));
    const int level = ++cs.level;
    keepFrame(cs, level);
    rt.code.pos = s.target;
    // The routine's run begins: counted as the statement loop counts a run.
    if (rt.nesting >= rt.maxNesting) [[unlikely]]
        raiseNestingTooDeep(rt);
    ++rt.nesting;
    if (static_cast<int64_t>(rt.store.locals.size()) < level) [[unlikely]]
        ensureLocalRecords(rt);
    stack.frames.push_back(CallFrame{continuation, s.pos, step.resume, kept, delivers});
    return s.followTarget;
}

[[gnu::always_inline]] inline const Statement* callStep(Runtime& rt, const Statement& s) { return makeCall(rt, s, true); }

// Whether a step can take makeCall's single-number path.
inline bool callsOneNumber(const CallStep& step) {
    return step.before.empty() && step.site->oneNumber;
}
// A call step with one number by value and nothing read before it (`f(n - 1)`).
[[gnu::always_inline]] inline const Statement* callStepOneNumber(Runtime& rt, const Statement& s) {
    return makeCall<true>(rt, s, true);
}

// The first step of a statement whose expression the interpreter evaluates as a nested
// evaluation: its level is counted from here to the last step.
template <bool SingleNumber = false>
[[gnu::always_inline]] inline const Statement* openingCallStep(Runtime& rt, const Statement& s) {
    if (rt.nesting >= rt.maxNesting) [[unlikely]]
        raiseNestingTooDeep(rt);
    ++rt.nesting;
    return makeCall<SingleNumber>(rt, s, true);
}

[[gnu::always_inline]] inline const Statement* callStatementStep(Runtime& rt, const Statement& s) { return makeCall(rt, s, false); }

// After a call statement's routine: the statement after the call.
[[gnu::always_inline]] inline const Statement* afterCallStatement(Runtime& rt, const Statement& s) { return goNext(rt, s); }

// What every last step does after its statement's work: drops the values its calls left and
// ends the nested evaluation its first step opened.
[[gnu::always_inline]] inline void closeLastStep(Runtime& rt, const Statement& s) {
    auto& values = rt.codeCache->stack.values;
    values.shrinkTo(values.size() - s.values);
    if (s.closesEvaluation) --rt.nesting;
}

// The last step: the statement's own handler, on the expression that reads the value stack.
[[gnu::always_inline]] inline const Statement* lastStep(Runtime& rt, const Statement& s) {
    // A function's result is the common one: carried out here.
    const Statement* n;
    if (s.inner == setResultNumber) {
        n = setResultNumber(rt, s);
    } else {
        n = s.inner(rt, s);
        if (n == nullptr) n = &kUnlinked;  // a handler called through its address may return null
    }
    closeLastStep(rt, s);
    return n;
}

// The last step of a function result that adds two call results (`Return f(a) + f(b)`):
// the sum read from the value stack in place, without the expression's node.
[[gnu::always_inline]] inline const Statement* lastStepResultSum(Runtime& rt, const Statement& s) {
    const NumNode& n = *s.e[0]->number;
    holdNumberResult(rt, arithmetic(tkAdd, read<Leaf::Value>(rt, n.a), read<Leaf::Value>(rt, n.b)));
    closeLastStep(rt, s);
    return goNext(rt, s);
}

// The kind of a statement with handler `h` (CodeCache sets it on every statement it makes).
HotKind hotKindOf(Handler h);

}  // namespace ferry::compiled

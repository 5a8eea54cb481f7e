// The guard against runaway nesting. Runs of the statement loop and evaluations nest for
// every call, argument and subscript; past a fixed depth, or when the interpreter's stack
// comes near its end, a run-time error is raised instead of letting the process overflow
// its stack.
#pragma once

#include <cstdint>

#include "host/runtime.h"

namespace ferry {

// The documented bound on nesting: runs and evaluations together. A routine calling itself
// from an expression uses about three levels per call, so 10,000 levels of recursion need
// about 30,000.
constexpr int kMaxNesting = 200000;

[[noreturn]] void raiseNestingTooDeep(Runtime& rt);

// One more level, checked against the limit and the stack's end; the guard's own check, for
// code that needs it inline whatever the inliner decides about the guard (direct calls).
[[gnu::always_inline]] inline void enterNestingLevel(Runtime& rt) {
    if (++rt.nesting > rt.maxNesting ||
        reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < rt.stackLimit) [[unlikely]] {
        --rt.nesting;
        raiseNestingTooDeep(rt);
    }
}

class NestingGuard {
public:
    explicit NestingGuard(Runtime& rt) : rt_(rt) { enterNestingLevel(rt); }
    ~NestingGuard() { --rt_.nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    Runtime& rt_;
};

}  // namespace ferry

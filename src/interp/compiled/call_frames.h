// The compiled code's calls in one loop. A compiled call does not run its routine in a nested
// statement loop: it pushes a frame record and carries on with the routine's first
// statement in the same loop. The statement that ends the routine's run pops the record and
// carries on with the caller's step that takes the result. A run of the statement loop owns
// the records pushed above the count it found when it started; whatever unwinds it (an
// error) drops them.
#pragma once

#include <cstdint>

#include "interp/compiled/cache_allocator.h"
#include "interp/record_stack.h"

namespace ferry {

struct Runtime;

namespace compiled {

struct Statement;

struct CallFrame {
    uint32_t continuation = 0;   // where the caller's code goes on (the position after the call)
    uint32_t statementPos = 0;   // the calling statement, named again by errors after the return
    const Statement* resume = nullptr;  // the caller's step after the return
    double kept = 0;             // the function result holder before the call (function calls)
    bool delivers = false;       // a function call: its result goes onto the value stack
};

struct CallStack {
    RecordStack<CallFrame> frames;
    // Values of the statements in the middle of their calls: call results and the operands
    // read before a later call, each statement's on top of its callers'.
    RecordStack<double> values;
};

// What a run of the statement loop restores when it ends, however it ends: the records and
// values above those it found, and the nesting count its callees in the loop raised.
class CallStackScope {
public:
    explicit CallStackScope(Runtime& rt);  // inline, in code_cache.h
    ~CallStackScope();
    CallStackScope(const CallStackScope&) = delete;
    CallStackScope& operator=(const CallStackScope&) = delete;
    size_t base() const { return frames_; }

private:
    Runtime& rt_;
    CallStack* stack_;
    size_t frames_ = 0, values_ = 0;
    int nesting_;
};

// The end of a run in the loop: when the run is a call that compiled code entered in this
// loop (a record above `base`), pops its record, moves back to the continuation, delivers a
// function's result and returns the caller's step to carry out next (never null), with
// `statementPos` at the calling statement. Null when the run itself ends.
const Statement* returnToCaller(Runtime& rt, size_t base, uint32_t& statementPos);

}  // namespace compiled
}  // namespace ferry

#include "interp/run.h"

#include <new>

#include "host/messages.h"
#include "host/nesting_guard.h"
#include "host/runtime.h"
#include "interp/assignment.h"
#include "interp/calls.h"
#include "interp/codes.h"
#include "interp/compiled/code_cache.h"
#include "interp/control_flow.h"
#include "interp/statement_table.h"

namespace ferry {

void raiseOutOfMemoryAt(uint32_t position) {
    RuntimeError e(msg::kOutOfMemory);
    e.position = position;
    throw e;
}

namespace {

// Carries out one built-in statement (opcode 0); returns true when it ends the run.
inline bool executeStatement(Runtime& rt, uint8_t code) {
    switch (code) {
    case stJumpIfFalse: execJumpIfFalse(rt); return false;
    case stJump: rt.code.jump(rt.code.i32()); return false;
    case stFor: execFor(rt); return false;
    case stNext: execNext(rt); return false;
    case stCall: execCall(rt, false); return false;
    case stReturnTo: execReturnTo(rt); return true;
    default: executeTableStatement(rt, code); return false;
    }
}

}  // namespace

// Local records are never freed.
void ensureLocalRecords(Runtime& rt) {
    auto& locals = rt.store.locals;
    while (static_cast<int64_t>(locals.size()) < rt.calls.level) locals.push_back(std::make_unique<LocalRecord>());
}

constexpr uint32_t kPollInterval = 4096;

// Every few thousand statements the loop looks after what must not wait for the program:
// collected output that has waited too long goes out, and a step budget is charged.
void pollStatementLoop(Runtime& rt) {
    if (rt.stepBudget != 0) {
        rt.stepBudget -= rt.pollChunk;
        if (rt.stepBudget == 0) raise("Step limit reached");
    }
    rt.out.poll();
    const uint32_t chunk =
        rt.stepBudget != 0 && rt.stepBudget < kPollInterval ? static_cast<uint32_t>(rt.stepBudget) : kPollInterval;
    rt.pollChunk = rt.pollCountdown = chunk;
}

void run(Runtime& rt) {
    NestingGuard guard(rt);
    if (static_cast<int64_t>(rt.store.locals.size()) < rt.calls.level) [[unlikely]]
        ensureLocalRecords(rt);
    // Routines that compiled calls run in this loop push their records above this run's.
    compiled::CallStackScope callStack(rt);
    const size_t base = callStack.base();
    CodeStream& c = rt.code;
    uint32_t statementPos = c.pos;
    // A caller's step to carry out when a routine's run in this loop ended on the interpreter.
    const compiled::Statement* resume = nullptr;
    try {
        for (;;) {
            // Compiled statements first, for as long as the code has them. Whatever this loop
            // does at every statement (the poll countdown, ...) runCompiled does as well.
            if (rt.codeCache && compiled::runCompiled(rt, statementPos, base, resume)) return;
            resume = nullptr;
            statementPos = c.pos;
            const uint8_t op = c.u8();
            // The end test follows the read: an opcode that is the last byte is not carried out.
            bool ends = c.pos >= c.size();
            if (!ends) {
                if (--rt.pollCountdown == 0) [[unlikely]]
                    pollStatementLoop(rt);
                switch (op) {
                case opStatement: ends = executeStatement(rt, c.u8()); break;
                case opAssignVar: assignGlobal(rt); break;
                case opAssignElement: assignElement(rt); break;
                case opAssignLocal: assignLocal(rt); break;
                case opReturn:
                    execReturn(rt);
                    ends = true;
                    break;
                case opEndRun: ends = true; break;
                case opSetResult: execSetResult(rt); break;
                case opAssignParam: execAssignParam(rt); break;
                case opObject:
                case opObjectElement:
                case opRecord:
                case opRecordElementField:
                case opCopyRecord:
                case opCopyRecordElement: executeTableOpcode(rt, op); break;
                default: break;  // an opcode without a statement is skipped
                }
            }
            // The run ends, unless it is the run of a routine that a compiled call entered in
            // this loop: then its caller goes on.
            if (ends) [[unlikely]] {
                if (!rt.codeCache) return;
                resume = compiled::returnToCaller(rt, base, statementPos);
                if (resume == nullptr) return;
            }
        }
    } catch (RuntimeError& e) {
        // The innermost run names the statement that failed.
        if (e.position < 0) e.position = statementPos;
        throw;
    } catch (const std::bad_alloc&) {
        raiseOutOfMemoryAt(statementPos);
    }
}

}  // namespace ferry

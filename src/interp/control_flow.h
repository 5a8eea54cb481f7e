// The jump and counting-loop statements, inline for the statement loop: conditional and
// plain jumps, and stFor / stNext over the global loop stack of 20-byte loop records.
#pragma once

#include "expr/evaluator.h"
#include "expr/store_access.h"
#include "host/runtime.h"

namespace ferry {

// stJumpIfFalse: [condition] [offset]. A text condition counts as 0 and jumps.
inline void execJumpIfFalse(Runtime& rt) {
    const double condition = evalNumber(rt);
    const int32_t offset = rt.code.i32();
    if (condition == 0) rt.code.jump(offset);
}

// The pool that holds a loop variable: global, or the current level's local record.
inline Bytes& loopVariablePool(Runtime& rt, uint8_t scope, uint8_t type) {
    return scope == 1 ? rt.store.scalars[type] : localRecord(rt).pools[type];
}

// The loop variable after adding the step, as stored: integer types add the truncated step
// with the wrap-around of their width, single rounds, double adds.
double stepLoopVariable(Runtime& rt, const LoopRecord& r);

// stFor: [scope] [type] [index] [start] [limit] [step] [exit offset].
inline void execFor(Runtime& rt) {
    LoopRecord r;
    r.scope = rt.code.u8();
    r.type = rt.code.u8();
    r.index = rt.code.u16();
    const double start = evalNumber(rt);
    if (r.type >= vtByte && r.type <= vtDouble)
        storePoolScalar(loopVariablePool(rt, r.scope, r.type), r.index, r.type, start);
    r.limit = evalNumber(rt);
    r.step = evalNumber(rt);
    const int32_t exitOffset = rt.code.i32();
    if ((r.step < 0 && start < r.limit) || (r.step > 0 && start > r.limit)) {
        rt.code.jump(exitOffset);  // the loop does not run
        return;
    }
    rt.control.loops.push_back(r);
}

// stNext: [loop offset]. Steps the innermost loop; jumps back while it runs, pops it when done.
inline void execNext(Runtime& rt) {
    const int32_t offset = rt.code.i32();
    auto& loops = rt.control.loops;
    if (loops.empty()) return;  // no loop: an all-zero record, which ends at once
    const LoopRecord& r = loops.back();
    const double now = stepLoopVariable(rt, r);
    if ((r.step < 0 && now >= r.limit) || (r.step > 0 && now <= r.limit))
        rt.code.jump(offset);
    else
        loops.pop_back();
}

}  // namespace ferry

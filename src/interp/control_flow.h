// The jump and counting-loop statements, inline for the statement loop: conditional and
// plain jumps, and stFor / stNext over the global loop stack of 20-byte loop records.
#pragma once

#include <cmath>
#include <cstdint>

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

// The whole-number form of a loop over a long global (LoopRecord::wholeStep), for the
// compiled stNext. An integer `now` continues upwards while now <= limit, that is while
// now <= floor(limit), and downwards while now >= ceil(limit); a NaN limit never continues.
// A step that truncation refuses keeps the general path, which raises at the first stNext.
// The start is stored already, so the long pool `longs` holds the variable.
inline void prepareWholeLoop(LoopRecord& r, Bytes& longs) {
    if (r.scope != 1 || r.type != vtLong || !(r.step > -2147483649.0 && r.step < 2147483648.0)) return;
    const int32_t step = static_cast<int32_t>(r.step);
    if (step == 0) return;
    r.wholeStep = step;
    r.wholeVariable = heldScalar(longs, r.index, vtLong);
    const double edge = step > 0 ? std::floor(r.limit) : std::ceil(r.limit);
    if (std::isnan(edge))
        r.wholeBound = step > 0 ? INT64_MIN : INT64_MAX;
    else if (edge >= 9.0e18)
        r.wholeBound = INT64_MAX;
    else if (edge <= -9.0e18)
        r.wholeBound = INT64_MIN;
    else
        r.wholeBound = static_cast<int64_t>(edge);
}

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
    prepareWholeLoop(r, rt.store.scalars[vtLong]);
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

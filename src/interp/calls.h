// Routine calls: the call statements, the returns, the parameter assignments and the
// function result, and the call tokens of expressions. A call fills the next frame, pushes
// the continuation, raises the call level, runs a nested statement loop at the routine and
// moves back when it returns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "expr/eval_frame.h"
#include "expr/store_access.h"
#include "host/messages.h"
#include "host/runtime.h"
#include "host/runtime_error.h"

namespace ferry {

// Statements (the opcode or statement code has been read).
void execCall(Runtime& rt, bool addressIsExpression);        // stCall, stCallAddress
void execCallValues(Runtime& rt, bool addressIsExpression);  // stCallValues, stCallValuesAddress
void execReturnTo(Runtime& rt);                              // stReturnTo
void execSetResult(Runtime& rt);                             // opSetResult
void execAssignParam(Runtime& rt);                           // opAssignParam

// opReturn: leaves the call level (an error at level 0) and drops the newest continuation;
// the run that the call started ends, and its caller moves back. Inline: compiled calls
// return through it at every call.
[[gnu::always_inline]] inline void execReturn(Runtime& rt) {
    CallState& cs = rt.calls;
    if (cs.level <= 0) [[unlikely]]
        raise(msg::kReturnAtLevel0);
    --cs.level;
    if (!cs.returnStack.empty()) cs.returnStack.pop_back();
}

// The call tokens tkCall, tkCallAt, tkCallList and tkCallListAt; the token byte has been read.
void callFromExpression(Runtime& rt, EvalFrame& f, uint8_t token);

// Pushes the continuation, enters the next call level, runs the routine at `address` (which
// points 4 bytes before its first statement) and moves back to the continuation when it
// returns. `growStores` keeps the next level's frame in existence first.
void runRoutine(Runtime& rt, int32_t address, bool growStores);
// The first half of runRoutine, for the compiled code's calls that stay in one loop: pushes
// the continuation (the current position), enters the next call level, keeps its frame
// stores and moves to the routine's first statement. Returns the continuation.
uint32_t enterRoutine(Runtime& rt, int32_t address, bool growStores);
// Runs the routine at `address` as a call does (continuation pushed, call level raised, the
// frame stores grown) and moves back to the current position when it returns. Event
// handlers run this way.
void runRoutineAt(Runtime& rt, int32_t address);

// Keeps frame g (the frame the routine at level g fills for its own callees) in existence;
// the slow part of keepFrame.
void growFrameStores(CallState& cs, int g);
[[gnu::always_inline]] inline void keepFrame(CallState& cs, int g) {
    if (g > cs.readyLevel) [[unlikely]]
        growFrameStores(cs, g);
}

// Slot writes lengthen a store that has not caught up with the call level yet.
template <typename Store>
[[gnu::always_inline]] inline auto& slotForWrite(Store& store, int index) {
    if (static_cast<size_t>(index) < store.size()) [[likely]]
        return store[static_cast<size_t>(index)];
    if (index < 0) raiseListIndex(index);
    store.resize(static_cast<size_t>(index) + 1);
    return store[static_cast<size_t>(index)];
}

// The nested-run rule after a call: a byte 33 at the continuation is consumed and starts a
// nested run there. Any other byte is left unread.
void applyNestedRunRule(Runtime& rt);

// Frame slot indexes: slot s of frame f.
inline int slotIndex(int frame, int slot) { return 11 * frame + slot; }

// Reads of the slots of a frame; a numeric or by-reference slot that was never stored reads
// as zero, a missing string slot is a list index error.
[[gnu::always_inline]] inline double numSlot(Runtime& rt, int index) {
    const auto& v = rt.calls.numSlots;
    // A negative index converts to a size beyond every store: one comparison tests both ends.
    const auto at = static_cast<size_t>(static_cast<ptrdiff_t>(index));
    return at < v.size() ? v[at] : 0.0;
}
const std::string& strSlot(Runtime& rt, int index);
uint16_t refSlotIndex(Runtime& rt, int index);

}  // namespace ferry

#include "objects/event_dispatch.h"

#include <cmath>
#include <limits>

#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/calls.h"

namespace ferry {

bool runEventHandler(Runtime& rt, uint32_t address, std::initializer_list<EventParam> params) {
    if (address == 0) return false;
    CallState& cs = rt.calls;
    const int g = cs.level;
    for (const EventParam& p : params) {
        const int i = slotIndex(g, p.slot);
        switch (p.kind) {
        case EventParam::Number: slotForWrite(cs.numSlots, i) = p.number; break;
        case EventParam::Text: slotForWrite(cs.strSlots, i) = p.text; break;
        case EventParam::Object: slotForWrite(cs.refSlots, i) = RefSlot{p.type, p.index}; break;
        }
    }
    const uint32_t position = rt.code.pos;
    const size_t returns = cs.returnStack.size();
    try {
        runRoutineAt(rt, static_cast<int32_t>(address));
        return true;
    } catch (const RuntimeError&) {
        // The handler's error ends the handler only. Restoring where the program stood
        // (rather than leaving the level raised) keeps later events and the interrupted
        // statement working.
        rt.code.seek(position);
        cs.level = g;
        if (cs.returnStack.size() > returns) cs.returnStack.shrinkTo(returns);
        return false;
    }
}

int32_t eventResult(Runtime& rt, int slot) {
    const double v = numSlot(rt, slotIndex(rt.calls.level, slot));
    if (!(std::fabs(v) < 2147483648.0)) return 0;
    return static_cast<int32_t>(v);
}

}  // namespace ferry

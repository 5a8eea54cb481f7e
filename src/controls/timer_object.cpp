// The timer (object type 49, TTimers): ticks arrive as messages in the program's message
// loops and run the OnTimer handler with the timer as Sender.
#include "controls/control_members.h"
#include "ui/extctrls.h"

namespace ferry {

namespace {

class TTimers : public Object, public ui::TTimer {
public:
    uint32_t onTimer = 0;
    int32_t userValue = 0;
};

TTimers& timer(Runtime& rt, ObjectRef o) { return objectAs<TTimers>(rt, o); }

std::unique_ptr<Object> createTimer(Runtime& rt, ObjectRef o) {
    needApplication(rt);
    auto t = std::make_unique<TTimers>();
    t->ObjectIndex = o.index;
    return t;
}

void timerSetInterval(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    timer(rt, o).SetInterval(v);
}
void timerInterval(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, timer(rt, o).Interval()); }
void timerSetEnabled(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    timer(rt, o).SetEnabled(v != 0);
}
void timerEnabled(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, timer(rt, o).Enabled()); }
void timerBind(Runtime& rt, ObjectRef o) {
    const uint32_t h = static_cast<uint32_t>(argHandler(rt));
    TTimers& t = timer(rt, o);
    t.onTimer = h;
    TTimers* self = &t;
    t.OnTimer = [&rt, self, o](ui::TTimer*) { clickEvent(rt, self->onTimer, o); };
}
void timerSetUserValue(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    timer(rt, o).userValue = v;
}
void timerUserValue(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, timer(rt, o).userValue); }

const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "controls/timer_members.def"
#undef FERRY_MEMBER
};

}  // namespace

void registerTimerType() { registerObjectType(49, createTimer, kMembers); }

}  // namespace ferry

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

std::unique_ptr<Object> createTimer(Runtime& rt, ObjectRef o) {
    needApplication(rt);
    auto t = std::make_unique<TTimers>();
    t->ObjectIndex = o.index;
    return t;
}

constexpr auto timerSetInterval = setProperty<&ui::TTimer::SetInterval, AsInt>;
constexpr auto timerInterval = getProperty<&ui::TTimer::Interval, AsInt>;
constexpr auto timerSetEnabled = setProperty<&ui::TTimer::SetEnabled, AsFlag>;
constexpr auto timerEnabled = getProperty<&ui::TTimer::Enabled, AsFlag>;
constexpr auto timerBind = bindSenderEvent<&TTimers::onTimer, &ui::TTimer::OnTimer>;
constexpr auto timerSetUserValue = setField<&TTimers::userValue, AsInt>;
constexpr auto timerUserValue = getField<&TTimers::userValue, AsInt>;

const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "controls/timer_members.def"
#undef FERRY_MEMBER
};

}  // namespace

void registerTimerType() { registerObjectType(49, createTimer, kMembers); }

}  // namespace ferry

// The bitmap button (object type 32, TBitBtns).
#include "controls/button_members.h"

namespace ferry {

namespace {

class TBitBtns : public Object, public ui::TBitBtn, public ControlHandlers {};

TBitBtns& button(Runtime& rt, ObjectRef o) { return objectAs<TBitBtns>(rt, o); }

std::unique_ptr<Object> createButton(Runtime& rt, ObjectRef o) {
    needApplication(rt);
    auto b = std::make_unique<TBitBtns>();
    b->Tag = o.index;
    b->ObjectIndex = o.index;
    return b;
}

void buttonSetModalResult(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    button(rt, o).ModalResult = v;
}
void buttonModalResult(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, button(rt, o).ModalResult); }
void buttonSetKind(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    button(rt, o).SetKind(v);
}
void buttonKind(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, button(rt, o).Kind); }
void buttonSetCancel(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    button(rt, o).Cancel = v != 0;
}
void buttonCancel(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, button(rt, o).Cancel); }
void buttonSetDefault(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    button(rt, o).Default = v != 0;
}
void buttonDefault(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, button(rt, o).Default); }
void buttonHandle(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, static_cast<int32_t>(button(rt, o).Handle())); }

// The component library cannot assign one control to another; the operand is read and
// nothing is done.
void buttonAssign(Runtime& rt, ObjectRef o) { argSameType(rt, o.type); }

const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "controls/button_members.def"
#undef FERRY_MEMBER
};

}  // namespace

void registerButtonType() { registerObjectType(32, createButton, kMembers); }

}  // namespace ferry

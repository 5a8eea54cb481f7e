// The bitmap button (object type 32, TBitBtns).
#include "controls/button_members.h"

namespace ferry {

namespace {

class TBitBtns : public Object, public ui::TBitBtn, public ControlHandlers {};

constexpr auto buttonSetModalResult = setField<&ui::TBitBtn::ModalResult, AsInt>;
constexpr auto buttonModalResult = getField<&ui::TBitBtn::ModalResult, AsInt>;
constexpr auto buttonSetKind = setProperty<&ui::TBitBtn::SetKind, AsInt8>;
constexpr auto buttonKind = getField<&ui::TBitBtn::Kind, AsInt8>;
constexpr auto buttonSetCancel = setField<&ui::TBitBtn::Cancel, AsFlag>;
constexpr auto buttonCancel = getField<&ui::TBitBtn::Cancel, AsFlag>;
constexpr auto buttonSetDefault = setField<&ui::TBitBtn::Default, AsFlag>;
constexpr auto buttonDefault = getField<&ui::TBitBtn::Default, AsFlag>;

void buttonHandle(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, static_cast<int32_t>(buttonAt(rt, o).Handle())); }

// The component library cannot assign one control to another; the operand is read and
// nothing is done.
void buttonAssign(Runtime& rt, ObjectRef o) { argSameType(rt, o.type); }

const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "controls/button_members.def"
#undef FERRY_MEMBER
};

}  // namespace

void registerButtonType() { registerObjectType(32, createControl<TBitBtns>, kMembers); }

}  // namespace ferry

// The label (object type 31, TLabels).
#include "controls/control_members.h"
#include "ui/stdctrls.h"

namespace ferry {

namespace {

class TLabels : public Object, public ui::TLabel, public ControlHandlers {};

TLabels& label(Runtime& rt, ObjectRef o) { return objectAs<TLabels>(rt, o); }

std::unique_ptr<Object> createLabel(Runtime& rt, ObjectRef o) {
    needApplication(rt);
    auto l = std::make_unique<TLabels>();
    l->Tag = o.index;
    l->ObjectIndex = o.index;
    return l;
}

// Setting the caption shows the new text at once.
void labelSetCaption(Runtime& rt, ObjectRef o) {
    const std::string s = argText(rt);
    TLabels& l = label(rt, o);
    l.SetCaption(s);
    l.Repaint();
}

template <typename T, T ui::TLabel::*Field>
void setFlag(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    TLabels& l = label(rt, o);
    l.*Field = static_cast<T>(v);
    l.Changed();
}

template <typename T, T ui::TLabel::*Field>
void getFlag(Runtime& rt, ObjectRef o, EvalFrame& f) {
    const T v = label(rt, o).*Field;
    if constexpr (std::is_same_v<T, bool>)
        pushFlagResult(f, v);
    else
        pushIntResult(f, v);
}

constexpr auto labelSetWordWrap = setFlag<bool, &ui::TLabel::WordWrap>;
constexpr auto labelWordWrap = getFlag<bool, &ui::TLabel::WordWrap>;
constexpr auto labelSetAlignment = setFlag<int, &ui::TLabel::Alignment>;
constexpr auto labelAlignment = getFlag<int, &ui::TLabel::Alignment>;
constexpr auto labelSetTransparent = setFlag<bool, &ui::TLabel::Transparent>;
constexpr auto labelTransparent = getFlag<bool, &ui::TLabel::Transparent>;
constexpr auto labelSetAutoSize = setFlag<bool, &ui::TLabel::AutoSize>;
constexpr auto labelAutoSize = getFlag<bool, &ui::TLabel::AutoSize>;
constexpr auto labelSetLayout = setFlag<int, &ui::TLabel::Layout>;
constexpr auto labelLayout = getFlag<int, &ui::TLabel::Layout>;
constexpr auto labelSetTextStyle = setFlag<int, &ui::TLabel::TextStyle>;
constexpr auto labelTextStyle = getFlag<int, &ui::TLabel::TextStyle>;

template <ui::TColor ui::TLabel::*Field>
void setNumber(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    TLabels& l = label(rt, o);
    l.*Field = v;
    l.Changed();
}

template <ui::TColor ui::TLabel::*Field>
void getNumber(Runtime& rt, ObjectRef o, EvalFrame& f) {
    pushIntResult(f, label(rt, o).*Field);
}

constexpr auto labelSetEscapement = setNumber<&ui::TLabel::Escapement>;
constexpr auto labelEscapement = getNumber<&ui::TLabel::Escapement>;
constexpr auto labelSetUpperColor = setNumber<&ui::TLabel::UpperColor>;
constexpr auto labelUpperColor = getNumber<&ui::TLabel::UpperColor>;
constexpr auto labelSetLowerColor = setNumber<&ui::TLabel::LowerColor>;
constexpr auto labelLowerColor = getNumber<&ui::TLabel::LowerColor>;

const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "controls/label_members.def"
#undef FERRY_MEMBER
};

}  // namespace

void registerLabelType() { registerObjectType(31, createLabel, kMembers); }

}  // namespace ferry

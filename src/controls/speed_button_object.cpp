// The speed button (object type 51, TCoolBtns) and the oval button (object type 64,
// TOvalBtns): flat buttons with a glyph that stay down in groups; the oval one is drawn as an
// ellipse.
#include "controls/button_members.h"

namespace ferry {

namespace {

class TCoolBtns : public Object, public ui::TSpeedButton, public ControlHandlers {};
class TOvalBtns : public Object, public ui::TOvalButton, public ControlHandlers {};

template <typename T>
std::unique_ptr<Object> createButton(Runtime& rt, ObjectRef o) {
    needApplication(rt);
    auto b = std::make_unique<T>();
    b->Tag = o.index;
    b->ObjectIndex = o.index;
    return b;
}

ui::TSpeedButton& speed(Runtime& rt, ObjectRef o) { return objectAs<ui::TSpeedButton>(rt, o); }
ui::TOvalButton& oval(Runtime& rt, ObjectRef o) { return objectAs<ui::TOvalButton>(rt, o); }

void speedSetAllowAllUp(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    speed(rt, o).SetAllowAllUp(v != 0);
}
void speedAllowAllUp(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, speed(rt, o).AllowAllUp()); }
void speedSetDown(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    speed(rt, o).SetDown(v != 0);
}
void speedDown(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, speed(rt, o).Down()); }
void speedSetFlat(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    ui::TSpeedButton& b = speed(rt, o);
    b.Flat = v != 0;
    b.Changed();
}
void speedFlat(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, speed(rt, o).Flat); }
void speedSetGroupIndex(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    speed(rt, o).SetGroupIndex(v);
}
void speedGroupIndex(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, speed(rt, o).GroupIndex()); }

template <ui::TColor ui::TOvalButton::*Field>
void ovalSetColorOf(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    ui::TOvalButton& b = oval(rt, o);
    b.*Field = v;
    b.Changed();
}
template <ui::TColor ui::TOvalButton::*Field>
void ovalColorOf(Runtime& rt, ObjectRef o, EvalFrame& f) {
    pushIntResult(f, oval(rt, o).*Field);
}
constexpr auto ovalSetHighlight = ovalSetColorOf<&ui::TOvalButton::ColorHighlight>;
constexpr auto ovalHighlight = ovalColorOf<&ui::TOvalButton::ColorHighlight>;
constexpr auto ovalSetShadow = ovalSetColorOf<&ui::TOvalButton::ColorShadow>;
constexpr auto ovalShadow = ovalColorOf<&ui::TOvalButton::ColorShadow>;
constexpr auto ovalSetTransparentColor = ovalSetColorOf<&ui::TOvalButton::TransparentColor>;
constexpr auto ovalTransparentColor = ovalColorOf<&ui::TOvalButton::TransparentColor>;

void ovalSetTransparent(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    ui::TOvalButton& b = oval(rt, o);
    b.Transparent = v != 0;
    b.Changed();
}
void ovalTransparent(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, oval(rt, o).Transparent); }

void ovalRepaint(Runtime& rt, ObjectRef o) {
    argIgnored(rt);
    oval(rt, o).Repaint();
}

const MemberEntry kSpeedMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "controls/speed_button_members.def"
#undef FERRY_MEMBER
};

const MemberEntry kOvalMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "controls/oval_button_members.def"
#undef FERRY_MEMBER
};

}  // namespace

void registerSpeedButtonTypes() {
    registerObjectType(51, createButton<TCoolBtns>, kSpeedMembers);
    registerObjectType(64, createButton<TOvalBtns>, kOvalMembers);
}

}  // namespace ferry

// The speed button (object type 51, TCoolBtns) and the oval button (object type 64,
// TOvalBtns): flat buttons with a glyph that stay down in groups; the oval one is drawn as an
// ellipse.
#include "controls/button_members.h"

namespace ferry {

namespace {

// Each class joins the runtime object, a toolkit button and the shared handlers, so objectAs with
// the toolkit class finds the same instance.
class TCoolBtns : public Object, public ui::TSpeedButton, public ControlHandlers {};
class TOvalBtns : public Object, public ui::TOvalButton, public ControlHandlers {};

// AllowAllUp, Down and GroupIndex go through the toolkit's setter methods; Flat is a field, so
// changeField calls Changed after storing it.
constexpr auto speedSetAllowAllUp = setProperty<&ui::TSpeedButton::SetAllowAllUp, AsFlag>;
constexpr auto speedAllowAllUp = getProperty<&ui::TSpeedButton::AllowAllUp, AsFlag>;
constexpr auto speedSetDown = setProperty<&ui::TSpeedButton::SetDown, AsFlag>;
constexpr auto speedDown = getProperty<&ui::TSpeedButton::Down, AsFlag>;
constexpr auto speedSetFlat = changeField<&ui::TSpeedButton::Flat, AsFlag>;
constexpr auto speedFlat = getField<&ui::TSpeedButton::Flat, AsFlag>;
constexpr auto speedSetGroupIndex = setProperty<&ui::TSpeedButton::SetGroupIndex, AsInt>;
constexpr auto speedGroupIndex = getProperty<&ui::TSpeedButton::GroupIndex, AsInt>;

// The oval colours and the transparency flag are fields, so each set calls Changed; the colours
// take full 32-bit operands.
constexpr auto ovalSetHighlight = changeField<&ui::TOvalButton::ColorHighlight, AsInt>;
constexpr auto ovalHighlight = getField<&ui::TOvalButton::ColorHighlight, AsInt>;
constexpr auto ovalSetShadow = changeField<&ui::TOvalButton::ColorShadow, AsInt>;
constexpr auto ovalShadow = getField<&ui::TOvalButton::ColorShadow, AsInt>;
constexpr auto ovalSetTransparentColor = changeField<&ui::TOvalButton::TransparentColor, AsInt>;
constexpr auto ovalTransparentColor = getField<&ui::TOvalButton::TransparentColor, AsInt>;
constexpr auto ovalSetTransparent = changeField<&ui::TOvalButton::Transparent, AsFlag>;
constexpr auto ovalTransparent = getField<&ui::TOvalButton::Transparent, AsFlag>;

// One operand is read and discarded before the repaint, so the operand stream stays aligned.
void ovalRepaint(Runtime& rt, ObjectRef o) {
    argIgnored(rt);
    objectAs<ui::TOvalButton>(rt, o).Repaint();
}

// Each table expands its own .def rows through the same FERRY_MEMBER_ENTRY macro.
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

// Type 51 becomes the speed button and type 64 the oval button, each with its own table.
void registerSpeedButtonTypes() {
    registerObjectType(51, createControl<TCoolBtns>, kSpeedMembers);
    registerObjectType(64, createControl<TOvalBtns>, kOvalMembers);
}

}  // namespace ferry

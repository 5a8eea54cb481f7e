// The label (object type 31, TLabels).
#include "controls/control_members.h"
#include "ui/stdctrls.h"

namespace ferry {

namespace {

// TLabels joins the runtime object, the toolkit label and the shared control handlers in one
// instance, so objectAs<TLabels> and the objectAs<ui::TLabel> lookups made by changeField and
// getField reach the same label.
class TLabels : public Object, public ui::TLabel, public ControlHandlers {};

// Setting the caption shows the new text at once.
void labelSetCaption(Runtime& rt, ObjectRef o) {
    const std::string s = argText(rt);
    TLabels& l = objectAs<TLabels>(rt, o);
    l.SetCaption(s);
    // SetCaption alone only stores the text; the Repaint after it is what makes the new caption
    // visible.
    l.Repaint();
}

// The label's own properties: the size and picture follow each change.
constexpr auto labelSetWordWrap = changeField<&ui::TLabel::WordWrap, AsFlag>;
constexpr auto labelWordWrap = getField<&ui::TLabel::WordWrap, AsFlag>;
// AsInt8 reads one byte and pushes it back unsigned, so a stored alignment of 2 reads back as 2.
constexpr auto labelSetAlignment = changeField<&ui::TLabel::Alignment, AsInt8>;
constexpr auto labelAlignment = getField<&ui::TLabel::Alignment, AsInt8>;
constexpr auto labelSetTransparent = changeField<&ui::TLabel::Transparent, AsFlag>;
constexpr auto labelTransparent = getField<&ui::TLabel::Transparent, AsFlag>;
constexpr auto labelSetAutoSize = changeField<&ui::TLabel::AutoSize, AsFlag>;
constexpr auto labelAutoSize = getField<&ui::TLabel::AutoSize, AsFlag>;
constexpr auto labelSetLayout = changeField<&ui::TLabel::Layout, AsInt8>;
constexpr auto labelLayout = getField<&ui::TLabel::Layout, AsInt8>;
constexpr auto labelSetTextStyle = changeField<&ui::TLabel::TextStyle, AsInt8>;
constexpr auto labelTextStyle = getField<&ui::TLabel::TextStyle, AsInt8>;
constexpr auto labelSetEscapement = changeField<&ui::TLabel::Escapement, AsInt>;
constexpr auto labelEscapement = getField<&ui::TLabel::Escapement, AsInt>;
constexpr auto labelSetUpperColor = changeField<&ui::TLabel::UpperColor, AsInt>;
constexpr auto labelUpperColor = getField<&ui::TLabel::UpperColor, AsInt>;
constexpr auto labelSetLowerColor = changeField<&ui::TLabel::LowerColor, AsInt>;
constexpr auto labelLowerColor = getField<&ui::TLabel::LowerColor, AsInt>;

// Each FERRY_MEMBER row of the .def file expands through FERRY_MEMBER_ENTRY into one table entry;
// the macro is undefined afterwards so another table can define it again.
const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "controls/label_members.def"
#undef FERRY_MEMBER
};

}  // namespace

// Type 31 is bound to createControl<TLabels> as its factory and to the table above.
void registerLabelType() { registerObjectType(31, createControl<TLabels>, kMembers); }

}  // namespace ferry

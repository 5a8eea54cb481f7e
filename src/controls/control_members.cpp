// The members every control shares, and the font sub-members.
#include "controls/control_members.h"

#include "host/messages.h"
#include "host/runtime_error.h"
#include "ui/forms.h"
#include "ui/menus.h"

namespace ferry {

ui::TControl& controlAt(Runtime& rt, ObjectRef o) { return objectAs<ui::TControl>(rt, o); }
ControlHandlers& handlersAt(Runtime& rt, ObjectRef o) { return objectAs<ControlHandlers>(rt, o); }

// The parent is a window of the program (a form, or any windowed control); anything else
// leaves the control without a parent.
void controlSetParent(Runtime& rt, ObjectRef o) {
    Object* parent = argContainer(rt);
    auto* window = dynamic_cast<ui::TWinControl*>(parent);
    controlAt(rt, o).SetParent(window);
}

void controlSetTabOrder(Runtime& rt, ObjectRef o) {
    const int16_t v = static_cast<int16_t>(argInt16(rt));
    if (auto* w = dynamic_cast<ui::TWinControl*>(&controlAt(rt, o))) w->SetTabOrder(v);
}
void controlTabOrder(Runtime& rt, ObjectRef o, EvalFrame& f) {
    auto* w = dynamic_cast<ui::TWinControl*>(&controlAt(rt, o));
    pushIntResult(f, w ? w->TabOrder() : -1);
}

// The control keeps its own font and takes over every attribute of the font object.
void controlSetFont(Runtime& rt, ObjectRef o) {
    auto* font = dynamic_cast<FontObject*>(argContainer(rt));
    if (!font) raise(msg::kInvalidCast);
    controlAt(rt, o).SetFont(font->font);
}

// Anything but a popup menu leaves the control without one.
void controlSetPopupMenu(Runtime& rt, ObjectRef o) {
    Object* menu = argContainer(rt);
    controlAt(rt, o).PopupMenu = dynamic_cast<ui::TPopupMenu*>(menu);
}

void controlCanvasHandle(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, static_cast<int32_t>(controlAt(rt, o).CanvasHandle())); }

void controlDragMove(Runtime& rt, ObjectRef o) { controlAt(rt, o).DragMove(); }
void controlDragMoveByte(Runtime& rt, ObjectRef o) {
    argIgnored(rt);
    controlAt(rt, o).DragMove();
}

// --- font sub-members ---
// They act on a control's own font, or on a font object itself.

FontAttributes fontOf(Runtime& rt, ObjectRef o) {
    if (o.type == 34) return objectAs<FontObject>(rt, o).font;
    return controlAt(rt, o).Font();
}

void setFontOf(Runtime& rt, ObjectRef o, const FontAttributes& font) {
    if (o.type == 34)
        objectAs<FontObject>(rt, o).font = font;
    else
        controlAt(rt, o).SetFont(font);
}

namespace {

// Styles are set elements 0 to 3; other values name nothing. The font is taken again after
// the list, whose expressions run in between.
template <bool Add>
void changeFontStyles(Runtime& rt, ObjectRef o) {
    int style = fontOf(rt, o).Style;
    argIntList(rt, [&style](int32_t s) {
        if (s >= 0 && s < 4) style = Add ? style | (1 << s) : style & ~(1 << s);
    });
    FontAttributes font = fontOf(rt, o);
    font.Style = style;
    setFontOf(rt, o, font);
}

}  // namespace

void addFontStyles(Runtime& rt, ObjectRef o) { changeFontStyles<true>(rt, o); }
void removeFontStyles(Runtime& rt, ObjectRef o) { changeFontStyles<false>(rt, o); }
void getFontNothing(Runtime&, ObjectRef, EvalFrame& f) { pushIntResult(f, 0); }
void ignoreFontValue(Runtime& rt, ObjectRef) { argInt(rt); }
void ignoreFontPair(Runtime& rt, ObjectRef) {
    argInt(rt);
    argInt(rt);
}
void getFamilyCount(Runtime&, ObjectRef, EvalFrame& f) { pushIntResult(f, static_cast<int32_t>(ui::FontFamilies().size())); }
void getFamilyName(Runtime& rt, ObjectRef, EvalFrame& f) {
    const int32_t n = argInt(rt);
    const auto& families = ui::FontFamilies();
    pushTextResult(f, n >= 0 && static_cast<size_t>(n) < families.size() ? families[static_cast<size_t>(n)] : std::string());
}
void setFontHandle(Runtime& rt, ObjectRef) { argInt(rt); }
void getFontHandle(Runtime& rt, ObjectRef o, EvalFrame& f) {
    if (o.type == 34) {
        FontObject& font = objectAs<FontObject>(rt, o);
        if (!font.handle) font.handle = ui::NewHandle();
        pushIntResult(f, static_cast<int32_t>(font.handle));
        return;
    }
    pushIntResult(f, static_cast<int32_t>(controlAt(rt, o).FontHandle()));
}

}  // namespace ferry

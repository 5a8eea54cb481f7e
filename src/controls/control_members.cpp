// The members every control shares, and the font sub-members.
#include "controls/control_members.h"

#include "host/messages.h"
#include "host/runtime_error.h"
#include "ui/forms.h"
#include "ui/menus.h"

namespace ferry {

ui::TControl& controlAt(Runtime& rt, ObjectRef o) { return objectAs<ui::TControl>(rt, o); }
ControlHandlers& handlersAt(Runtime& rt, ObjectRef o) { return objectAs<ControlHandlers>(rt, o); }

void controlSetCaption(Runtime& rt, ObjectRef o) {
    const std::string s = argText(rt);
    controlAt(rt, o).SetCaption(s);
}
void controlCaption(Runtime& rt, ObjectRef o, EvalFrame& f) { pushTextResult(f, controlAt(rt, o).Caption()); }

void controlSetLeft(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    controlAt(rt, o).SetLeft(v);
}
void controlLeft(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, controlAt(rt, o).Left()); }
void controlSetTop(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    controlAt(rt, o).SetTop(v);
}
void controlTop(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, controlAt(rt, o).Top()); }
void controlSetWidth(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    controlAt(rt, o).SetWidth(v);
}
void controlWidth(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, controlAt(rt, o).Width()); }
void controlSetHeight(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    controlAt(rt, o).SetHeight(v);
}
void controlHeight(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, controlAt(rt, o).Height()); }

// The parent is a window of the program (a form, or any windowed control); anything else
// leaves the control without a parent.
void controlSetParent(Runtime& rt, ObjectRef o) {
    Object* parent = argContainer(rt);
    auto* window = dynamic_cast<ui::TWinControl*>(parent);
    controlAt(rt, o).SetParent(window);
}

void controlSetEnabled(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    controlAt(rt, o).SetEnabled(v != 0);
}
void controlEnabled(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, controlAt(rt, o).Enabled()); }
void controlSetVisible(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    controlAt(rt, o).SetVisible(v != 0);
}
void controlVisible(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, controlAt(rt, o).Visible()); }
void controlSetColor(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    controlAt(rt, o).SetColor(v);
}
void controlColor(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, controlAt(rt, o).Color()); }
void controlSetShowHint(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    controlAt(rt, o).SetShowHint(v != 0);
}
void controlShowHint(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, controlAt(rt, o).ShowHint()); }
void controlSetHint(Runtime& rt, ObjectRef o) {
    const std::string s = argText(rt);
    controlAt(rt, o).SetHint(s);
}
void controlHint(Runtime& rt, ObjectRef o, EvalFrame& f) { pushTextResult(f, controlAt(rt, o).Hint()); }
void controlSetCursor(Runtime& rt, ObjectRef o) {
    const uint16_t v = argInt16(rt);
    controlAt(rt, o).SetCursor(static_cast<int16_t>(v));
}
void controlCursor(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, controlAt(rt, o).Cursor()); }
void controlSetAlign(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    controlAt(rt, o).SetAlign(v);
}
void controlAlign(Runtime& rt, ObjectRef o, EvalFrame& f) { pushByteResult(f, static_cast<uint8_t>(controlAt(rt, o).Align())); }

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

void controlSetUserValue(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    handlersAt(rt, o).userValue = v;
}
void controlUserValue(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, handlersAt(rt, o).userValue); }

// --- font sub-members ---
// They act on a control's own font, or on a font object itself.

ui::TControl::FontAttributes fontOf(Runtime& rt, ObjectRef o) {
    if (o.type == 34) return objectAs<FontObject>(rt, o).font;
    return controlAt(rt, o).Font();
}

void setFontOf(Runtime& rt, ObjectRef o, const ui::TControl::FontAttributes& font) {
    if (o.type == 34)
        objectAs<FontObject>(rt, o).font = font;
    else
        controlAt(rt, o).SetFont(font);
}

namespace {

template <typename F>
void changeFont(Runtime& rt, ObjectRef o, F change) {
    ui::TControl::FontAttributes font = fontOf(rt, o);
    change(font);
    setFontOf(rt, o, font);
}

}  // namespace

void setFontColor(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    changeFont(rt, o, [v](auto& f) { f.Color = v; });
}
void getFontColor(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, fontOf(rt, o).Color); }
void setFontName(Runtime& rt, ObjectRef o) {
    const std::string s = argText(rt);
    changeFont(rt, o, [&s](auto& f) { f.Name = s; });
}
void getFontName(Runtime& rt, ObjectRef o, EvalFrame& f) { pushTextResult(f, fontOf(rt, o).Name); }
void setFontSize(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    changeFont(rt, o, [v](auto& f) { f.Size = v; });
}
void getFontSize(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, fontOf(rt, o).Size); }
void addFontStyles(Runtime& rt, ObjectRef o) {
    int style = fontOf(rt, o).Style;
    argIntList(rt, [&style](int32_t s) {
        if (s >= 0 && s < 4) style |= 1 << s;
    });
    changeFont(rt, o, [style](auto& f) { f.Style = style; });
}
void removeFontStyles(Runtime& rt, ObjectRef o) {
    int style = fontOf(rt, o).Style;
    argIntList(rt, [&style](int32_t s) {
        if (s >= 0 && s < 4) style &= ~(1 << s);
    });
    changeFont(rt, o, [style](auto& f) { f.Style = style; });
}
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
void setFontCharset(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    changeFont(rt, o, [v](auto& f) { f.Charset = v; });
}
void getFontCharset(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, fontOf(rt, o).Charset); }
void setFontPitch(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    changeFont(rt, o, [v](auto& f) { f.Pitch = static_cast<int8_t>(v); });
}
void getFontPitch(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, fontOf(rt, o).Pitch); }

}  // namespace ferry

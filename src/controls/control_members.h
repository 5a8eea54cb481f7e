// The members every control shares (geometry, visibility, colour, hint, cursor, caption,
// parent, user value, event binding) and the font sub-members, for the member files; the
// creation of a wrapper control, and the binding of a component's own single event.
#pragma once

#include <memory>

#include "controls/desktop_objects.h"
#include "controls/property_members.h"
#include "expr/eval_frame.h"
#include "objects/member_args.h"

namespace ferry {

// A new wrapper control: the application exists first; Tag and the object index are the
// instance's index.
template <typename T>
std::unique_ptr<Object> createControl(Runtime& rt, ObjectRef o) {
    needApplication(rt);
    auto c = std::make_unique<T>();
    c->Tag = o.index;
    c->ObjectIndex = o.index;
    return c;
}

inline constexpr auto controlSetCaption = setProperty<&ui::TControl::SetCaption, AsText>;
inline constexpr auto controlCaption = getProperty<&ui::TControl::Caption, AsText>;
inline constexpr auto controlSetLeft = setProperty<&ui::TControl::SetLeft, AsInt>;
inline constexpr auto controlLeft = getProperty<&ui::TControl::Left, AsInt>;
inline constexpr auto controlSetTop = setProperty<&ui::TControl::SetTop, AsInt>;
inline constexpr auto controlTop = getProperty<&ui::TControl::Top, AsInt>;
inline constexpr auto controlSetWidth = setProperty<&ui::TControl::SetWidth, AsInt>;
inline constexpr auto controlWidth = getProperty<&ui::TControl::Width, AsInt>;
inline constexpr auto controlSetHeight = setProperty<&ui::TControl::SetHeight, AsInt>;
inline constexpr auto controlHeight = getProperty<&ui::TControl::Height, AsInt>;
inline constexpr auto controlSetEnabled = setProperty<&ui::TControl::SetEnabled, AsFlag>;
inline constexpr auto controlEnabled = getProperty<&ui::TControl::Enabled, AsFlag>;
inline constexpr auto controlSetVisible = setProperty<&ui::TControl::SetVisible, AsFlag>;
inline constexpr auto controlVisible = getProperty<&ui::TControl::Visible, AsFlag>;
inline constexpr auto controlSetColor = setProperty<&ui::TControl::SetColor, AsInt>;
inline constexpr auto controlColor = getProperty<&ui::TControl::Color, AsInt>;
inline constexpr auto controlSetShowHint = setProperty<&ui::TControl::SetShowHint, AsFlag>;
inline constexpr auto controlShowHint = getProperty<&ui::TControl::ShowHint, AsFlag>;
inline constexpr auto controlSetHint = setProperty<&ui::TControl::SetHint, AsText>;
inline constexpr auto controlHint = getProperty<&ui::TControl::Hint, AsText>;
inline constexpr auto controlSetCursor = setProperty<&ui::TControl::SetCursor, AsInt16>;
inline constexpr auto controlCursor = getProperty<&ui::TControl::Cursor, AsInt>;
inline constexpr auto controlSetAlign = setProperty<&ui::TControl::SetAlign, AsByte>;
inline constexpr auto controlAlign = getProperty<&ui::TControl::Align, AsByte>;
inline constexpr auto controlSetUserValue = setField<&ControlHandlers::userValue, AsInt>;
inline constexpr auto controlUserValue = getField<&ControlHandlers::userValue, AsInt>;

void controlSetParent(Runtime& rt, ObjectRef o);
void controlSetTabOrder(Runtime& rt, ObjectRef o);
void controlTabOrder(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetFont(Runtime& rt, ObjectRef o);
void controlSetPopupMenu(Runtime& rt, ObjectRef o);
void controlCanvasHandle(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlDragMove(Runtime& rt, ObjectRef o);
void controlDragMoveByte(Runtime& rt, ObjectRef o);

template <int E>
void controlBind(Runtime& rt, ObjectRef o) {
    const uint32_t h = static_cast<uint32_t>(argHandler(rt));
    ControlHandlers& hs = handlersAt(rt, o);
    hs.slots[E] = h;
    installControlEvent(rt, controlAt(rt, o), hs, o, static_cast<ControlEvent>(E));
}

// Binds the one event of a component that keeps its handler in a field of its own (the
// timer's OnTimer, a menu item's OnClick, a popup menu's OnPopup): the event procedure reads
// the field each time and runs the handler with the component as Sender.
template <auto Slot, auto Event>
void bindSenderEvent(Runtime& rt, ObjectRef o) {
    const uint32_t h = static_cast<uint32_t>(argHandler(rt));
    auto& c = objectAs<ClassOf<Slot>>(rt, o);
    c.*Slot = h;
    auto* self = &c;
    c.*Event = [&rt, self, o](auto*) { clickEvent(rt, self->*Slot, o); };
}

// --- font sub-members ---

using FontAttributes = ui::TControl::FontAttributes;

// The font the sub-members act on: a control's own, or a font object (type 34) itself.
FontAttributes fontOf(Runtime& rt, ObjectRef o);
void setFontOf(Runtime& rt, ObjectRef o, const FontAttributes& font);

template <auto Field, typename As>
void setFontField(Runtime& rt, ObjectRef o) {
    const auto v = As::read(rt);
    FontAttributes font = fontOf(rt, o);
    font.*Field = v;
    setFontOf(rt, o, font);
}

template <auto Field, typename As>
void getFontField(Runtime& rt, ObjectRef o, EvalFrame& f) {
    As::push(f, fontOf(rt, o).*Field);
}

template <int Bit>
void setFontStyle(Runtime& rt, ObjectRef o) {
    const int32_t on = argInt(rt);
    FontAttributes font = fontOf(rt, o);
    font.Style = on ? font.Style | (1 << Bit) : font.Style & ~(1 << Bit);
    setFontOf(rt, o, font);
}

template <int Bit>
void getFontStyle(Runtime& rt, ObjectRef o, EvalFrame& f) {
    pushIntResult(f, (fontOf(rt, o).Style >> Bit) & 1);
}

inline constexpr auto setFontColor = setFontField<&FontAttributes::Color, AsInt>;
inline constexpr auto getFontColor = getFontField<&FontAttributes::Color, AsInt>;
inline constexpr auto setFontName = setFontField<&FontAttributes::Name, AsText>;
inline constexpr auto getFontName = getFontField<&FontAttributes::Name, AsText>;
inline constexpr auto setFontSize = setFontField<&FontAttributes::Size, AsInt>;
inline constexpr auto getFontSize = getFontField<&FontAttributes::Size, AsInt>;
inline constexpr auto setFontCharset = setFontField<&FontAttributes::Charset, AsInt8>;
inline constexpr auto getFontCharset = getFontField<&FontAttributes::Charset, AsInt8>;
inline constexpr auto setFontPitch = setFontField<&FontAttributes::Pitch, AsInt8>;
inline constexpr auto getFontPitch = getFontField<&FontAttributes::Pitch, AsInt8>;

void addFontStyles(Runtime& rt, ObjectRef o);
void removeFontStyles(Runtime& rt, ObjectRef o);
void getFontNothing(Runtime& rt, ObjectRef o, EvalFrame& f);
void ignoreFontValue(Runtime& rt, ObjectRef o);
void ignoreFontPair(Runtime& rt, ObjectRef o);
void getFamilyCount(Runtime& rt, ObjectRef o, EvalFrame& f);
void getFamilyName(Runtime& rt, ObjectRef o, EvalFrame& f);
void setFontHandle(Runtime& rt, ObjectRef o);
void getFontHandle(Runtime& rt, ObjectRef o, EvalFrame& f);

}  // namespace ferry

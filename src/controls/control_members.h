// The members every control shares (geometry, visibility, colour, hint, cursor, caption,
// parent, user value, event binding) and the font sub-members, for the member files.
#pragma once

#include "controls/desktop_objects.h"
#include "expr/eval_frame.h"
#include "objects/member_args.h"

namespace ferry {

void controlSetCaption(Runtime& rt, ObjectRef o);
void controlCaption(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetLeft(Runtime& rt, ObjectRef o);
void controlLeft(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetTop(Runtime& rt, ObjectRef o);
void controlTop(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetWidth(Runtime& rt, ObjectRef o);
void controlWidth(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetHeight(Runtime& rt, ObjectRef o);
void controlHeight(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetParent(Runtime& rt, ObjectRef o);
void controlSetEnabled(Runtime& rt, ObjectRef o);
void controlEnabled(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetVisible(Runtime& rt, ObjectRef o);
void controlVisible(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetColor(Runtime& rt, ObjectRef o);
void controlColor(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetShowHint(Runtime& rt, ObjectRef o);
void controlShowHint(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetHint(Runtime& rt, ObjectRef o);
void controlHint(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetCursor(Runtime& rt, ObjectRef o);
void controlCursor(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetAlign(Runtime& rt, ObjectRef o);
void controlAlign(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetTabOrder(Runtime& rt, ObjectRef o);
void controlTabOrder(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlSetFont(Runtime& rt, ObjectRef o);
void controlSetPopupMenu(Runtime& rt, ObjectRef o);
void controlCanvasHandle(Runtime& rt, ObjectRef o, EvalFrame& f);
void controlDragMove(Runtime& rt, ObjectRef o);
void controlDragMoveByte(Runtime& rt, ObjectRef o);
void controlSetUserValue(Runtime& rt, ObjectRef o);
void controlUserValue(Runtime& rt, ObjectRef o, EvalFrame& f);

template <int E>
void controlBind(Runtime& rt, ObjectRef o) {
    const uint32_t h = static_cast<uint32_t>(argHandler(rt));
    ControlHandlers& hs = handlersAt(rt, o);
    hs.slots[E] = h;
    installControlEvent(rt, controlAt(rt, o), hs, o, static_cast<ControlEvent>(E));
}

void setFontColor(Runtime& rt, ObjectRef o);
void getFontColor(Runtime& rt, ObjectRef o, EvalFrame& f);
void setFontName(Runtime& rt, ObjectRef o);
void getFontName(Runtime& rt, ObjectRef o, EvalFrame& f);
void setFontSize(Runtime& rt, ObjectRef o);
void getFontSize(Runtime& rt, ObjectRef o, EvalFrame& f);
void addFontStyles(Runtime& rt, ObjectRef o);
void removeFontStyles(Runtime& rt, ObjectRef o);
void getFontNothing(Runtime& rt, ObjectRef o, EvalFrame& f);
void ignoreFontValue(Runtime& rt, ObjectRef o);
void ignoreFontPair(Runtime& rt, ObjectRef o);
void getFamilyCount(Runtime& rt, ObjectRef o, EvalFrame& f);
void getFamilyName(Runtime& rt, ObjectRef o, EvalFrame& f);
void setFontHandle(Runtime& rt, ObjectRef o);
void getFontHandle(Runtime& rt, ObjectRef o, EvalFrame& f);
void setFontCharset(Runtime& rt, ObjectRef o);
void getFontCharset(Runtime& rt, ObjectRef o, EvalFrame& f);
void setFontPitch(Runtime& rt, ObjectRef o);
void getFontPitch(Runtime& rt, ObjectRef o, EvalFrame& f);

// The font the sub-members act on: a control's own, or a font object (type 34) itself.
ui::TControl::FontAttributes fontOf(Runtime& rt, ObjectRef o);
void setFontOf(Runtime& rt, ObjectRef o, const ui::TControl::FontAttributes& font);

template <int Bit>
void setFontStyle(Runtime& rt, ObjectRef o) {
    const int32_t on = argInt(rt);
    ui::TControl::FontAttributes font = fontOf(rt, o);
    font.Style = on ? font.Style | (1 << Bit) : font.Style & ~(1 << Bit);
    setFontOf(rt, o, font);
}

template <int Bit>
void getFontStyle(Runtime& rt, ObjectRef o, EvalFrame& f) {
    pushIntResult(f, (fontOf(rt, o).Style >> Bit) & 1);
}

}  // namespace ferry

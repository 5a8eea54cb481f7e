// The members the bitmap, speed and oval buttons share: glyph and its layout, and the drag
// binding of the bitmap button.
#pragma once

#include "controls/control_members.h"
#include "ui/stdctrls.h"

namespace ferry {

ui::TBitBtn& buttonAt(Runtime& rt, ObjectRef o);

void buttonSetSpacing(Runtime& rt, ObjectRef o);
void buttonSpacing(Runtime& rt, ObjectRef o, EvalFrame& f);
void buttonSetLayout(Runtime& rt, ObjectRef o);
void buttonLayout(Runtime& rt, ObjectRef o, EvalFrame& f);
void buttonSetNumGlyphs(Runtime& rt, ObjectRef o);
void buttonNumGlyphs(Runtime& rt, ObjectRef o, EvalFrame& f);
void buttonSetGlyph(Runtime& rt, ObjectRef o);
void buttonGlyph(Runtime& rt, ObjectRef o, EvalFrame& f);
void buttonGlyphResource(Runtime& rt, ObjectRef o);
void buttonBindStartDrag(Runtime& rt, ObjectRef o);

}  // namespace ferry

// The members the bitmap, speed and oval buttons share: glyph and its layout, and the drag
// binding of the bitmap button.
#pragma once

#include "controls/control_members.h"
#include "ui/stdctrls.h"

namespace ferry {

ui::TBitBtn& buttonAt(Runtime& rt, ObjectRef o);

// Spacing and layout tell the button they changed, so that its picture follows.
inline constexpr auto buttonSetSpacing = changeField<&ui::TBitBtn::Spacing, AsInt>;
inline constexpr auto buttonSpacing = getField<&ui::TBitBtn::Spacing, AsInt>;
inline constexpr auto buttonSetLayout = changeField<&ui::TBitBtn::Layout, AsByte>;
inline constexpr auto buttonLayout = getField<&ui::TBitBtn::Layout, AsByte>;
inline constexpr auto buttonSetNumGlyphs = setProperty<&ui::TBitBtn::SetNumGlyphs, AsInt8>;
inline constexpr auto buttonNumGlyphs = getProperty<&ui::TBitBtn::NumGlyphs, AsInt8>;

void buttonSetGlyph(Runtime& rt, ObjectRef o);
void buttonGlyph(Runtime& rt, ObjectRef o, EvalFrame& f);
void buttonGlyphResource(Runtime& rt, ObjectRef o);
void buttonBindStartDrag(Runtime& rt, ObjectRef o);

}  // namespace ferry

// The members the bitmap, speed and oval buttons share.
#include "controls/button_members.h"

#include "controls/pictures.h"

namespace ferry {

ui::TBitBtn& buttonAt(Runtime& rt, ObjectRef o) { return objectAs<ui::TBitBtn>(rt, o); }

// A string loads the glyph from that file; a number (its value unused) gives the button a
// copy of the picture the last-picture register names.
void buttonSetGlyph(Runtime& rt, ObjectRef o) {
    EvalFrame& v = argValue(rt);
    const bool fromFile = v.flag == kindText;
    const std::string name = fromFile ? v.str[0] : std::string();
    ui::TBitBtn& b = buttonAt(rt, o);
    if (fromFile) {
        const std::string path = pictureFile(name);
        b.SetGlyph(uiCall([&] { return ui::LoadBitmap(path); }));
    } else {
        ui::Surface copy = registeredPicture(rt);
        b.SetGlyph(std::move(copy));
    }
}

// The scratch bitmap becomes the button's own glyph (no copy) and the register names the
// button's type, so a picture-taking member next takes this glyph.
void buttonGlyph(Runtime& rt, ObjectRef o, EvalFrame& f) {
    ui::BorrowScratchBitmap(buttonAt(rt, o).Glyph());
    lastPicture().type = o.type;
    pushIntResult(f, 0);
}

void buttonGlyphResource(Runtime& rt, ObjectRef o) {
    const uint8_t k = argResource(rt);
    ui::Surface picture = resourceBitmap(rt, k);
    buttonAt(rt, o).SetGlyph(std::move(picture));
}

// Binding OnStartDrag also switches the button to automatic dragging.
void buttonBindStartDrag(Runtime& rt, ObjectRef o) {
    controlBind<kOnStartDrag>(rt, o);
    controlAt(rt, o).DragMode = 1;
}

}  // namespace ferry

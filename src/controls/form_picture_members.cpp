// The form's picture members: drawing the picture the last-picture register names, copying
// from another canvas, and shaping the window from a bitmap.
#include "controls/form_instance.h"
#include "host/messages.h"
#include "host/runtime_error.h"
#include "lists/rectangle_records.h"
#include "ui/raster/raster.h"

namespace ferry {

namespace {

ui::TRect rectangleAt(Runtime& rt, int32_t record) {
    const TRectRecord& r = rectangleRecord(rt, record);
    return {r.fields[0], r.fields[1], r.fields[2], r.fields[3]};
}

}  // namespace

// The expression names the picture only through its effect on the last-picture register.
void formDraw(Runtime& rt, ObjectRef o) {
    const int32_t x = argInt(rt), y = argInt(rt);
    argValue(rt);
    const ui::Surface& picture = registeredPicture(rt);
    formAt(rt, o).Canvas().Draw(x, y, picture);
}

void formStretchDraw(Runtime& rt, ObjectRef o) {
    const ui::TRect to = rectangleAt(rt, argRectangle(rt));
    argIgnored(rt);
    argValue(rt);
    argIgnored(rt);
    const ui::Surface& picture = registeredPicture(rt);
    formAt(rt, o).Canvas().StretchDraw(to, picture);
}

// The source is any object with a canvas (a form too), combined by this canvas's CopyMode.
void formCopyRect(Runtime& rt, ObjectRef o) {
    const ui::TRect to = rectangleAt(rt, argRectangle(rt));
    const ObjectRef from = argTypeFirst(rt);
    const ui::TRect source = rectangleAt(rt, argRectangle(rt));
    argIgnored(rt);
    auto* holder = dynamic_cast<CanvasHolder*>(&objectAt(rt, from));
    if (!holder) raise(msg::kInvalidCast);
    formAt(rt, o).Canvas().CopyRect(to, holder->heldCanvas(), source);
}

// The scratch bitmap is loaded (selector 18: from a resource, else from the named file); its
// runs of pixels not of the transparent colour become the window's shape.
void formShapeFromBitmap(Runtime& rt, ObjectRef o) {
    if (argResource(rt) == 18) {
        const uint8_t k = argResource(rt);
        ui::ReplaceScratchBitmap(resourceBitmap(rt, k));
    } else {
        const std::string path = pictureFile(argText(rt));
        ui::ReplaceScratchBitmap(uiCall([&] { return ui::LoadBitmap(path); }));
    }
    const int32_t transparent = argInt(rt);
    formAt(rt, o).SetShape(ui::raster::shapeRuns(ui::ScratchBitmap(), ui::colorToPixel(transparent)));
}

}  // namespace ferry

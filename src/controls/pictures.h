// The pictures members pass between them: the last-picture register, the pictures and
// canvases objects hold, and the loading of the scratch bitmap and of icons from a file or
// an embedded resource.
#pragma once

#include <cstdint>
#include <string>

#include "host/runtime.h"
#include "ui/graphics.h"
#include "ui/pictures.h"

namespace ferry {

// Set by the picture-valued expression members (type code and object index); the
// picture-taking members read it: 66 names that bitmap, 43 that image's bitmap, anything
// else the scratch bitmap.
struct PictureRegister {
    uint8_t type = 0;
    uint16_t index = 0;
};
PictureRegister& lastPicture();

// Objects that hold a picture (bitmap, image) or carry a canvas (form, bitmap, image, paint
// box) say so through these.
struct PictureHolder {
    virtual ~PictureHolder() = default;
    virtual ui::Surface& heldPicture() = 0;
};
struct CanvasHolder {
    virtual ~CanvasHolder() = default;
    virtual ui::TCanvas& heldCanvas() = 0;
};

// The picture the register names.
const ui::Surface& registeredPicture(Runtime& rt);

// The Linux path of a picture or icon file the program names; a missing file is the error
// "Cannot open file NAME".
std::string pictureFile(const std::string& programPath);

// Runs a toolkit call, turning its errors into run-time errors.
template <typename F>
auto uiCall(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const ui::Error& e) {
        raise(e.message);
    }
}

// Loads the picture of resource k (a copy through the resource scratch stream).
ui::Surface resourceBitmap(Runtime& rt, int k);
void loadResourceIcon(Runtime& rt, ui::TIcon& icon, int k);

}  // namespace ferry

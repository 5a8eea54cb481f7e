/*
 * Surface sizing and dirty-area tracking. resize and growTo reallocate the pixels and mark the
 * whole surface as changed. touch grows the dirty rectangle to take in a clipped area, and
 * takeDirty hands that rectangle over and clears it.
 */
#include "ui/raster/surface.h"

#include <algorithm>

namespace ui {

void Surface::resize(int width, int height, Pixel fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Negative sizes become 0. An unchanged size does no reallocation and marks nothing dirty.
    if (width == width_ && height == height_) return;
    std::vector<Pixel> next(static_cast<size_t>(width) * height, fill);
    const int w = std::min(width, width_), h = std::min(height, height_);
    // row(y) still uses the old width here, so the copy has to happen before width_ is updated.
    for (int y = 0; y < h; ++y) std::copy_n(row(y), w, next.data() + static_cast<size_t>(y) * width);
    pixels_.swap(next);
    width_ = width;
    height_ = height;
    touch(0, 0, width_, height_);
}

void Surface::growTo(int width, int height, Pixel fill) {
    if (width > width_ || height > height_) resize(std::max(width, width_), std::max(height, height_), fill);
}

void Surface::touch(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    // An area that is empty after clipping leaves the dirty rectangle unchanged.
    if (right <= left || bottom <= top) return;
    if (dirty_.empty()) {
        dirty_ = {left, top, right, bottom};
        return;
    }
    dirty_.Left = std::min(dirty_.Left, left);
    dirty_.Top = std::min(dirty_.Top, top);
    dirty_.Right = std::max(dirty_.Right, right);
    dirty_.Bottom = std::max(dirty_.Bottom, bottom);
}

TRect Surface::takeDirty() {
    const TRect r = dirty_;
    dirty_ = {};
    return r;
}

}  // namespace ui

// A drawing surface: a block of 0xFFRRGGBB pixels that every canvas operation draws on at
// once. Forms, paint boxes, bitmaps and images each own one; their widgets only copy it to
// the screen. The surface remembers the rectangle changed since the owner last showed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/raster/colors.h"

namespace ui {

struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool empty() const { return Right <= Left || Bottom <= Top; }
};

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Pixel fill = 0xFFFFFFFF) { resize(width, height, fill); }

    int width() const { return width_; }
    int height() const { return height_; }
    Pixel* data() { return pixels_.data(); }
    const Pixel* data() const { return pixels_.data(); }
    Pixel* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const Pixel* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

    // Changes the size, keeping the pixels that stay inside; new pixels get `fill`.
    void resize(int width, int height, Pixel fill = 0xFFFFFFFF);
    // Grows to at least this size (a form's surface never shrinks, so drawings survive).
    void growTo(int width, int height, Pixel fill);

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Pixel at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void set(int x, int y, Pixel p) {
        if (contains(x, y)) {
            pixels_[static_cast<size_t>(y) * width_ + x] = p;
            touch(x, y, x + 1, y + 1);
        }
    }

    // The changed area since the last takeDirty().
    void touch(int left, int top, int right, int bottom);
    TRect takeDirty();
    const TRect& dirty() const { return dirty_; }

private:
    int width_ = 0, height_ = 0;
    std::vector<Pixel> pixels_;
    TRect dirty_;
};

}  // namespace ui

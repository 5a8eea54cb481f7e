// Pictures: bitmaps and icons loaded from files or from bytes (a program's embedded
// resources), and the scratch bitmap and scratch icon that carry pictures between members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/raster/surface.h"

namespace ui {

// An icon: its picture (transparent pixels have alpha 0) and its handle.
struct TIcon {
    Surface image;
    uint32_t handle = 0;  // from the window-handle allocator once the icon holds a picture
    bool empty() const { return image.width() == 0 || image.height() == 0; }
};

// Loads a picture from a file or from bytes, in any format the toolkit reads (BMP, PNG,
// ICO, GIF, JPEG). A file that cannot be opened raises Error "Cannot open file NAME"; data
// that is no picture raises Error "Bitmap image is not valid" ("Icon image is not valid"
// for icons).
Surface LoadBitmap(const std::string& path);
Surface LoadBitmapData(const uint8_t* data, size_t size);
void LoadIcon(TIcon& icon, const std::string& path);
void LoadIconData(TIcon& icon, const uint8_t* data, size_t size);

// The scratch bitmap: owned, or borrowed from a control that owns the picture (a button's
// glyph); replacing a borrowed one never frees it.
Surface& ScratchBitmap();
void ReplaceScratchBitmap(Surface picture);
void BorrowScratchBitmap(Surface& picture);

// The scratch icon: owned, or (after an icon-valued read) the icon object of a form, image
// or the application itself.
TIcon& ScratchIcon();
void ReferScratchIcon(TIcon* icon);  // null: back to the owned one

}  // namespace ui

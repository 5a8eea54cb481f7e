/*
 * Bitmaps and icons are loaded from files or memory through Qt's image readers and converted into
 * Surfaces. Read failures throw Error with a fixed message. A scratch bitmap and a scratch icon
 * are kept: each points either at an object owned here or at one the caller lends.
 */
#include "ui/pictures.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include "ui/controls.h"
#include "ui/qt/text_codec.h"

namespace ui {

namespace {

Surface surfaceOf(const QImage& image, bool keepAlpha) {
    // ARGB32 stores each pixel as a 0xAARRGGBB uint32, the same layout as Pixel, so scanlines copy
    // word for word.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Surface s(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
        Pixel* out = s.row(y);
        // Bitmaps are made opaque, so 0x00336699 becomes 0xFF336699. Icons keep their alpha.
        for (int x = 0; x < argb.width(); ++x) out[x] = keepAlpha ? line[x] : line[x] | 0xFF000000u;
    }
    // This clears the dirty area that the constructor marked, so a freshly loaded picture starts
    // with nothing changed.
    s.takeDirty();
    return s;
}

QImage readFile(const std::string& path, const char* invalid) {
    const QString name = fromCodePage(path);
    // A missing file gives "Cannot open file". A file that exists but does not decode gives the
    // `invalid` message.
    if (!QFile::exists(name)) throw Error{"Cannot open file " + path};
    QImage image(name);
    if (image.isNull()) throw Error{invalid};
    return image;
}

QImage readData(const uint8_t* data, size_t size, const char* invalid) {
    QImage image;
    if (!image.loadFromData(data, static_cast<int>(size))) throw Error{invalid};
    return image;
}

constexpr const char* kBadBitmap = "Bitmap image is not valid";
constexpr const char* kBadIcon = "Icon image is not valid";

void setIcon(TIcon& icon, const QImage& image) {
    icon.image = surfaceOf(image, true);
    // The handle is created only once, so reloading an icon keeps its handle.
    if (!icon.handle) icon.handle = NewHandle();
}

Surface g_ownedBitmap;
Surface* g_scratchBitmap = &g_ownedBitmap;
TIcon g_ownedIcon;
TIcon* g_scratchIcon = &g_ownedIcon;

}  // namespace

Surface LoadBitmap(const std::string& path) { return surfaceOf(readFile(path, kBadBitmap), false); }
Surface LoadBitmapData(const uint8_t* data, size_t size) { return surfaceOf(readData(data, size, kBadBitmap), false); }
void LoadIcon(TIcon& icon, const std::string& path) { setIcon(icon, readFile(path, kBadIcon)); }
void LoadIconData(TIcon& icon, const uint8_t* data, size_t size) { setIcon(icon, readData(data, size, kBadIcon)); }

Surface& ScratchBitmap() { return *g_scratchBitmap; }
void ReplaceScratchBitmap(Surface picture) {
    // After a replace the scratch bitmap is the owned one again, and any borrowed surface is let
    // go.
    g_ownedBitmap = std::move(picture);
    g_scratchBitmap = &g_ownedBitmap;
}
// The borrowed surface must stay alive until the next Replace or Borrow call.
void BorrowScratchBitmap(Surface& picture) { g_scratchBitmap = &picture; }

TIcon& ScratchIcon() { return *g_scratchIcon; }
// Passing null returns to the owned icon.
void ReferScratchIcon(TIcon* icon) { g_scratchIcon = icon ? icon : &g_ownedIcon; }

}  // namespace ui

// The 1-pixel shapes of the canvas, drawn with the classic rules: right and bottom edges
// are exclusive, a line's end point is not drawn, ellipses and rounded rectangles are
// symmetric and stay inside their box. Text and pictures are drawn elsewhere (they need
// fonts); everything here works on a bare Surface and is tested pixel by pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/raster/surface.h"

namespace ui::raster {

// A line from (x0, y0) towards (x1, y1), the end point left out.
void line(Surface& s, int x0, int y0, int x1, int y1, Pixel pen);

// The border, or all, of [r.Left, r.Right - 1] x [r.Top, r.Bottom - 1].
void frameRect(Surface& s, const TRect& r, Pixel brush);
void fillRect(Surface& s, const TRect& r, Pixel brush);

// An ellipse, or a rectangle with rounded corners (corner ellipse cornerW x cornerH),
// inside [x1, x2 - 1] x [y1, y2 - 1]: outline in the pen colour, inside in the brush colour
// unless `filled` is false. The corners are normalised first. The outline is closed for a
// 4-connected fill (no diagonal steps).
void roundRect(Surface& s, int x1, int y1, int x2, int y2, int cornerW, int cornerH, Pixel pen, Pixel brush,
               bool filled);
inline void ellipse(Surface& s, int x1, int y1, int x2, int y2, Pixel pen, Pixel brush, bool filled) {
    roundRect(s, x1, y1, x2, y2, x2 > x1 ? x2 - x1 : x1 - x2, y2 > y1 ? y2 - y1 : y1 - y2, pen, brush, filled);
}

// Fills the 4-connected area around (x, y) bounded by pixels of `border` (fsBorder), or
// made of pixels of `surfaceColor` (fsSurface).
void floodFillBorder(Surface& s, int x, int y, Pixel border, Pixel fill);
void floodFillSurface(Surface& s, int x, int y, Pixel surfaceColor, Pixel fill);

// Copies src's rectangle `from` onto dst's rectangle `to`, scaled by nearest neighbour,
// combining source, destination and the brush as the ternary raster operation `rop`
// (SRCCOPY = 0x00CC0020, ...). Parts outside either surface are skipped.
void copyRect(Surface& dst, const TRect& to, const Surface& src, const TRect& from, uint32_t rop, Pixel brush);

// Draws src scaled into `to`; pixels of `transparent` are skipped when `useTransparent`.
void stretchDraw(Surface& dst, const TRect& to, const Surface& src, bool useTransparent = false,
                 Pixel transparent = 0);

// The window shape of a picture: per row, left to right, one rectangle per run of pixels
// not of colour `transparent`. A run reaches up to the first pixel of that colour (or the
// end of the row) and its rectangle takes that stopping pixel in too, so a row without the
// colour gives a rectangle one pixel wider than the picture.
std::vector<TRect> shapeRuns(const Surface& picture, Pixel transparent);

// The result of raster operation `rop` for pattern p, source s and destination d.
Pixel applyRop3(uint32_t rop, Pixel p, Pixel s, Pixel d);

}  // namespace ui::raster

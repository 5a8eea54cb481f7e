/*
 * Pixel shapes are drawn on a Surface: Bresenham lines, rectangles from spans, rounded rectangles
 * and ellipses row by row with an elliptical inset, a scanline flood fill, nearest-neighbour
 * scaled copies with ternary raster operations, and runs for window shapes. Writes go through span
 * or Surface::set, which clip and mark the dirty area. Coordinates are widened to int64 so that
 * huge or distant shapes cannot overflow, and only their visible part is walked.
 */
#include "ui/raster/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace ui::raster {

namespace {

TRect normalised(const TRect& r) {
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

// The result may be empty (Right <= Left), in which case callers loop zero times.
TRect clipped(const Surface& s, TRect r) {
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, s.width());
    r.Bottom = std::min(r.Bottom, s.height());
    return r;
}

// A row off the surface is ignored, and the span is clipped to the row's width.
void span(Surface& s, int y, int from, int to, Pixel p) {  // [from, to] inclusive
    if (y < 0 || y >= s.height()) return;
    from = std::max(from, 0);
    to = std::min(to, s.width() - 1);
    if (to < from) return;
    std::fill(s.row(y) + from, s.row(y) + to + 1, p);
    s.touch(from, y, to + 1, y + 1);
}

// Clips a very long line to the surface (plus a margin) so that drawing it costs what its
// visible part costs. Returns false when nothing of it can be visible.
bool clipLongLine(const Surface& s, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) {
    // This is a parametric clip against the surface grown by 2 pixels: t0 is where the line
    // enters, t1 where it leaves.
    const double minX = -2, minY = -2, maxX = s.width() + 2.0, maxY = s.height() + 2.0;
    const double dx = double(x1 - x0), dy = double(y1 - y0);
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    // When an end already lies inside, its t stays 0 or 1, so that point is unchanged and the line
    // still leaves out its real end point.
    const int64_t nx0 = std::llround(x0 + t0 * dx), ny0 = std::llround(y0 + t0 * dy);
    const int64_t nx1 = std::llround(x0 + t1 * dx), ny1 = std::llround(y0 + t1 * dy);
    x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
    return true;
}

}  // namespace

void line(Surface& s, int ax0, int ay0, int ax1, int ay1, Pixel pen) {
    int64_t x0 = ax0, y0 = ay0, x1 = ax1, y1 = ay1;
    // Lines shorter than this limit are walked as given; a 100 x 50 surface gives a limit of 616.
    const int64_t limit = 4 * (int64_t(s.width()) + s.height()) + 16;
    if (std::max(std::llabs(x1 - x0), std::llabs(y1 - y0)) > limit && !clipLongLine(s, x0, y0, x1, y1)) return;
    const int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    // The loop stops on reaching (x1, y1) before plotting it, so the end point is left out and a
    // zero-length line draws nothing.
    while (x0 != x1 || y0 != y1) {
        if (x0 >= 0 && y0 >= 0 && x0 < s.width() && y0 < s.height()) s.set(int(x0), int(y0), pen);
        const int64_t e2 = 2 * err;
        // Both tests can pass in one step, which gives a diagonal move.
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void fillRect(Surface& s, const TRect& r, Pixel brush) {
    const TRect c = clipped(s, r);
    for (int y = c.Top; y < c.Bottom; ++y) span(s, y, c.Left, c.Right - 1, brush);
}

void frameRect(Surface& s, const TRect& r, Pixel brush) {
    // A one-pixel-high rectangle draws its top and bottom spans on the same row.
    if (r.empty()) return;
    span(s, r.Top, r.Left, r.Right - 1, brush);
    span(s, r.Bottom - 1, r.Left, r.Right - 1, brush);
    // The side pixels are walked only over rows on the surface, and the rows of the top and bottom
    // spans are left out.
    for (int64_t y = std::max(r.Top + 1, 0); y < std::min(r.Bottom - 1, s.height()); ++y) {
        span(s, int(y), r.Left, r.Left, brush);
        span(s, int(y), r.Right - 1, r.Right - 1, brush);
    }
}

namespace {

// Left offset of row `row` of an ellipse filling a w x h box: the first pixel whose centre
// lies inside. The right edge is the mirror image, which keeps the shape symmetric.
int ellipseInset(int row, int w, int h) {
    // A box one pixel wide or high has no inset.
    if (w <= 1 || h <= 1) return 0;
    const double a = w / 2.0, b = h / 2.0, dy = row + 0.5 - b;
    const double half = a * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (b * b)));
    // For a 10 x 10 box, row 0 has a = b = 5 and dy = -4.5, so half is about 2.18 and ceil(2.32) =
    // 3: pixels 3 to 6. The 1e-9 keeps a centre that lies exactly on the edge inside.
    int inset = static_cast<int>(std::ceil(a - half - 0.5 - 1e-9));
    // The clamp keeps at least the middle pixel or pixels of each row.
    return std::clamp(inset, 0, (w - 1) / 2);
}

}  // namespace

void roundRect(Surface& s, int x1, int y1, int x2, int y2, int cornerW, int cornerH, Pixel pen, Pixel brush,
               bool filled) {
    const TRect box = normalised({x1, y1, x2, y2});
    const int64_t w64 = int64_t(box.Right) - box.Left, h64 = int64_t(box.Bottom) - box.Top;
    if (w64 <= 0 || h64 <= 0) return;
    // Rows wholly above or below the surface are never drawn; only the visible rows are
    // walked, so a huge box costs what its visible part costs.
    const int w = int(std::min<int64_t>(w64, 1 << 30)), h = int(std::min<int64_t>(h64, 1 << 30));
    const int cw = std::clamp(std::abs(cornerW), 0, w), ch = std::clamp(std::abs(cornerH), 0, h);
    auto inset = [&](int64_t y) -> int {
        if (y < 0 || y >= h) return 0;
        // The top ch/2 rows use the corner ellipse's top rows, and the bottom rows mirror them.
        // For example, with ch = 4 and h = 10, rows 0, 1, 8 and 9 are inset.
        if (y < ch / 2) return ellipseInset(int(y), cw, ch);
        if (y >= h - ch / 2) return ellipseInset(int(h - 1 - y), cw, ch);
        return 0;
    };
    // firstRow and lastRow are box rows whose screen row lies on the surface.
    const int64_t firstRow = std::max<int64_t>(0, -int64_t(box.Top)), lastRow = std::min<int64_t>(h - 1, int64_t(s.height()) - 1 - box.Top);
    for (int64_t y = firstRow; y <= lastRow; ++y) {
        const int left = inset(y);
        const int right = w - 1 - left;
        // The left outline part runs to where the neighbouring rows start, so the outline
        // has no diagonal gaps and a 4-connected flood fill inside never leaks out.
        int edge = right;  // last pixel of the left outline part
        // In a 10 x 10 circle, row 1 has inset 1 and row 0 has inset 3, so edge = 3. The outline
        // is pixels 1 to 3 and 6 to 8, and the fill is 4 to 5.
        if (y > 0 && y < h - 1) edge = std::max({left, inset(y - 1), inset(y + 1)});
        const int py = int(box.Top + y);
        const int64_t bx = box.Left;
        auto spanAt = [&](int64_t a, int64_t b, Pixel p) {
            a += bx, b += bx;
            if (b < 0 || a >= s.width()) return;
            span(s, py, int(std::max<int64_t>(a, 0)), int(std::min<int64_t>(b, s.width() - 1)), p);
        };
        // When the two outline parts meet or overlap, the whole row is outline.
        if (edge >= right - (edge - left)) {  // the outline covers the whole row
            spanAt(left, right, pen);
            continue;
        }
        spanAt(left, edge, pen);
        spanAt(right - (edge - left), right, pen);
        if (filled) spanAt(edge + 1, right - (edge - left) - 1, brush);
    }
}

namespace {

template <typename Inside>
void scanFill(Surface& s, int x, int y, Pixel fill, Inside inside) {
    // A seed off the surface, or on a pixel that is not inside, fills nothing.
    if (!s.contains(x, y) || !inside(s.at(x, y))) return;
    const int w = s.width(), h = s.height();
    // `seen` stops pixels from being revisited. Without it a fill whose colour still counts as
    // inside, such as a surface fill with the surface colour, would never end.
    std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
    std::vector<std::pair<int, int>> stack{{x, y}};
    auto open = [&](int px, int py) { return !seen[size_t(py) * w + px] && inside(s.at(px, py)); };
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        // A seed may already have been covered by a run taken from a later entry.
        if (!open(sx, sy)) continue;
        int l = sx, r = sx;
        while (l > 0 && open(l - 1, sy)) --l;
        while (r < w - 1 && open(r + 1, sy)) ++r;
        for (int i = l; i <= r; ++i) seen[size_t(sy) * w + i] = 1;
        span(s, sy, l, r, fill);
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            bool inRun = false;
            for (int i = l; i <= r; ++i) {
                const bool o = open(i, ny);
                // Only one seed is pushed per run of open pixels in the neighbouring row, which
                // keeps the stack small.
                if (o && !inRun) stack.emplace_back(i, ny);
                inRun = o;
            }
        }
    }
}

}  // namespace

void floodFillBorder(Surface& s, int x, int y, Pixel border, Pixel fill) {
    // The comparison ignores the alpha byte.
    scanFill(s, x, y, fill, [border](Pixel p) { return (p & 0xFFFFFF) != (border & 0xFFFFFF); });
}

void floodFillSurface(Surface& s, int x, int y, Pixel surfaceColor, Pixel fill) {
    scanFill(s, x, y, fill, [surfaceColor](Pixel p) { return (p & 0xFFFFFF) == (surfaceColor & 0xFFFFFF); });
}

Pixel applyRop3(uint32_t rop, Pixel p, Pixel s, Pixel d) {
    // The operation table is bits 16 to 23 of the code, so SRCCOPY (0x00CC0020) gives 0xCC.
    const uint32_t table = (rop >> 16) & 0xFF;
    switch (table) {  // the common codes without the generic loop
    case 0xCC: return s | 0xFF000000u;
    case 0x00: return 0xFF000000u;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xAA: return d | 0xFF000000u;
    default: break;
    }
    uint32_t out = 0;
    for (uint32_t k = 0; k < 8; ++k) {
        // Bit k of the table is the output for pattern, source and destination bits with k = 4p +
        // 2s + d. So 0x66 has bits 1, 2, 5 and 6 set, which is s XOR d.
        if (!(table & (1u << k))) continue;
        const uint32_t pp = (k & 4) ? p : ~p, ss = (k & 2) ? s : ~s, dd = (k & 1) ? d : ~d;
        out |= pp & ss & dd;
    }
    // The alpha byte is always forced to opaque.
    return (out & 0xFFFFFF) | 0xFF000000u;
}

namespace {

// Maps destination offset i (0 <= i < |dn|) to a source offset by nearest neighbour; a
// negative extent mirrors.
int64_t mapAxis(int64_t i, int64_t dn, int64_t sn) {
    const int64_t adn = std::llabs(dn), asn = std::llabs(sn);
    // With dn = 4 and sn = 2, offsets 0 to 3 map to 0, 0, 1, 1. The result always stays below
    // |sn|.
    return (2 * i + 1) * asn / (2 * adn);
}

template <typename Put>
void scaledWalk(const TRect& to, const TRect& from, const Surface& dst, Put put) {
    const int64_t dw = int64_t(to.Right) - to.Left, dh = int64_t(to.Bottom) - to.Top;
    const int64_t sw = int64_t(from.Right) - from.Left, sh = int64_t(from.Bottom) - from.Top;
    // A zero extent on either side draws nothing.
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
    for (int64_t j = 0; j < std::llabs(dh); ++j) {
        // A negative height walks upwards from to.Top - 1, which mirrors the image.
        const int64_t dy = dh > 0 ? to.Top + j : to.Top - 1 - j;
        // Destination rows off the surface are skipped before any mapping.
        if (dy < 0 || dy >= dst.height()) continue;
        const int64_t so = mapAxis(j, dh, sh);
        const int64_t sy = sh > 0 ? from.Top + so : from.Top - 1 - so;
        for (int64_t i = 0; i < std::llabs(dw); ++i) {
            const int64_t dx = dw > 0 ? to.Left + i : to.Left - 1 - i;
            if (dx < 0 || dx >= dst.width()) continue;
            const int64_t ox = mapAxis(i, dw, sw);
            const int64_t sx = sw > 0 ? from.Left + ox : from.Left - 1 - ox;
            put(int(dx), int(dy), sx, sy);
        }
    }
}

}  // namespace

void copyRect(Surface& dst, const TRect& to, const Surface& src, const TRect& from, uint32_t rop, Pixel brush) {
    // Reading from a copy keeps an overlapping copy within one surface correct.
    const Surface* source = &src;
    Surface copy;
    if (&src == &dst) {
        // The whole surface is copied even when the rectangles are small.
        copy = src;
        source = &copy;
    }
    scaledWalk(to, from, dst, [&](int dx, int dy, int64_t sx, int64_t sy) {
        // Source pixels outside the source surface leave the destination pixel unchanged.
        if (sx < 0 || sy < 0 || sx >= source->width() || sy >= source->height()) return;
        dst.set(dx, dy, applyRop3(rop, brush, source->at(int(sx), int(sy)), dst.at(dx, dy)));
    });
}

void stretchDraw(Surface& dst, const TRect& to, const Surface& src, bool useTransparent, Pixel transparent) {
    // The source is the whole picture. mapAxis keeps offsets inside it, and an empty picture draws
    // nothing.
    scaledWalk(to, {0, 0, src.width(), src.height()}, dst, [&](int dx, int dy, int64_t sx, int64_t sy) {
        const Pixel p = src.at(int(sx), int(sy));
        if (useTransparent && (p & 0xFFFFFF) == (transparent & 0xFFFFFF)) return;
        dst.set(dx, dy, p);
    });
}

std::vector<TRect> shapeRuns(const Surface& picture, Pixel transparent) {
    std::vector<TRect> runs;
    const Pixel c = transparent & 0xFFFFFF;
    for (int y = 0; y < picture.height(); ++y) {
        const Pixel* row = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            if ((row[x] & 0xFFFFFF) == c) continue;
            int end = x;
            while (end < picture.width() && (row[end] & 0xFFFFFF) != c) ++end;
            runs.push_back({x, y, end + 1, y + 1});
            x = end;  // the stopping pixel is of colour c (or past the row): the scan goes on after it
        }
    }
    return runs;
}

}  // namespace ui::raster

// The canvas: shapes through the rasteriser, text through the toolkit's painter with
// antialiasing off, straight on the surface's pixels.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "ui/graphics.h"
#include "ui/qt/text_codec.h"
#include "ui/raster/raster.h"

namespace ui {

namespace {

// Wraps the surface's own pixel memory without copying, four bytes per pixel, so a painter on the
// image writes straight into the surface; the RGB32 format ignores the alpha byte.
QImage imageOf(Surface& s) {
    return QImage(reinterpret_cast<uchar*>(s.data()), s.width(), s.height(), s.width() * 4, QImage::Format_RGB32);
}

QFont qfont(const TControl::FontAttributes& f) {
    // The pixel size below rounds to nearest: Size 8 gives (768 + 36) / 72 = 11 pixels and Size 10
    // gives 13. A negative Size counts by its magnitude, and the result is at least 1.
    QFont q(fromCodePage(f.Name));
    // Height in pixels at 96 dpi: Size points * 96 / 72.
    q.setPixelSize(std::max(1, (std::abs(f.Size) * 96 + 36) / 72));
    // Style bits are 1 for bold, 2 for italic, 4 for underline and 8 for strikeout.
    q.setBold(f.Style & 1);
    q.setItalic(f.Style & 2);
    q.setUnderline(f.Style & 4);
    q.setStrikeOut(f.Style & 8);
    q.setStyleStrategy(QFont::NoAntialias);
    q.setHintingPreference(QFont::PreferFullHinting);
    return q;
}

QColor qcolor(TColor c) {
    const uint32_t rgb = colorToRgb(c);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

TRect normal(const TRect& r) {
    // Swaps corners so that Left <= Right and Top <= Bottom, whichever order the caller gave.
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

}  // namespace

void TCanvas::LineTo(int x, int y) {
    raster::line(*surface_, PenX, PenY, x, y, colorToPixel(PenColor));
    // The pen moves to the end point, so successive LineTo calls draw one connected path.
    PenX = x, PenY = y;
    done();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    raster::ellipse(*surface_, x1, y1, x2, y2, colorToPixel(PenColor), colorToPixel(brushColor_), !brushClear_);
    done();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    raster::roundRect(*surface_, x1, y1, x2, y2, w, h, colorToPixel(PenColor), colorToPixel(brushColor_), !brushClear_);
    done();
}

void TCanvas::FrameRect(const TRect& r) {
    raster::frameRect(*surface_, r, colorToPixel(brushColor_));
    done();
}

void TCanvas::FillRect(const TRect& r) {
    // A clear brush draws nothing and skips done().
    if (brushClear_) return;
    raster::fillRect(*surface_, r, colorToPixel(brushColor_));
    done();
}

TColor TCanvas::Pixel(int x, int y) const {
    // Points outside the surface read as -1.
    return surface_->contains(x, y) ? pixelToColor(surface_->at(x, y)) : -1;
}

void TCanvas::SetPixel(int x, int y, TColor c) {
    surface_->set(x, y, colorToPixel(c));
    done();
}

void TCanvas::FloodFill(int x, int y, TColor c, bool surfaceMode) {
    if (surfaceMode)
        raster::floodFillSurface(*surface_, x, y, colorToPixel(c), colorToPixel(brushColor_));
    else
        raster::floodFillBorder(*surface_, x, y, colorToPixel(c), colorToPixel(brushColor_));
    done();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    const QString t = fromCodePage(text);
    const QFont f = qfont(Font);
    const QFontMetrics m(f);
    // Measured before drawing, so an empty surface still gets its touched area and its pen
    // advance. The baseline sits ascent below y, making y the text's top, and the pen ends at the
    // text's right end.
    const int w = m.horizontalAdvance(t), h = m.ascent() + m.descent();
    if (surface_->width() > 0 && surface_->height() > 0) {
        QImage img = imageOf(*surface_);
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(f);
        if (!brushClear_) p.fillRect(x, y, w, h, qcolor(brushColor_));
        p.setPen(qcolor(Font.Color));
        p.drawText(x, y + m.ascent(), t);
    }
    surface_->touch(x, y, x + w, y + h);
    PenX = x + w, PenY = y;
    done();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    const TRect n = normal(r);
    const QString t = fromCodePage(text);
    const QFont f = qfont(Font);
    const QFontMetrics m(f);
    if (surface_->width() > 0 && surface_->height() > 0) {
        QImage img = imageOf(*surface_);
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        // The normalised rectangle clips the drawing and, with a solid brush, is filled; the text
        // starts at (x, y), which may lie outside it and is then cut off.
        const QRect clip(n.Left, n.Top, n.Right - n.Left, n.Bottom - n.Top);
        p.setClipRect(clip);
        if (!brushClear_) p.fillRect(clip, qcolor(brushColor_));
        p.setFont(f);
        p.setPen(qcolor(Font.Color));
        p.drawText(x, y + m.ascent(), t);
    }
    surface_->touch(n.Left, n.Top, n.Right, n.Bottom);
    done();
}

int TCanvas::TextWidth(const std::string& text) const {
    // Uses the same font as TextOut, so the result matches the advance TextOut gives the pen.
    return QFontMetrics(qfont(Font)).horizontalAdvance(fromCodePage(text));
}

int TCanvas::TextHeight(const std::string&) const {
    // The height is the font's, whatever the text.
    const QFontMetrics m(qfont(Font));
    return m.ascent() + m.descent();
}

void TCanvas::CopyRect(const TRect& to, TCanvas& source, const TRect& from) {
    raster::copyRect(*surface_, to, source.surface(), from, CopyMode, colorToPixel(brushColor_));
    done();
}

void TCanvas::Draw(int x, int y, const Surface& picture) {
    // Draw is StretchDraw at the picture's own size, so nothing is scaled.
    raster::stretchDraw(*surface_, {x, y, x + picture.width(), y + picture.height()}, picture);
    done();
}

void TCanvas::StretchDraw(const TRect& r, const Surface& picture) {
    raster::stretchDraw(*surface_, r, picture);
    done();
}

}  // namespace ui

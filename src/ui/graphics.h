// The canvas: drawing on a surface with a pen, a brush and a font that persist between
// calls. Shapes follow the classic pixel rules (raster/raster.h); text goes through the
// toolkit with antialiasing off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/controls.h"
#include "ui/raster/surface.h"

namespace ui {

class TCanvas {
public:
    // `changed` is told after every drawing call (the owner shows the change).
    TCanvas(Surface& surface, std::function<void()> changed) : surface_(&surface), changed_(std::move(changed)) {}

    Surface& surface() { return *surface_; }

    TColor PenColor = clBlack;
    TColor BrushColor() const { return brushColor_; }
    bool BrushClear() const { return brushClear_; }
    // Setting a colour makes a clear brush solid; making it clear resets the colour to white.
    void SetBrushColor(TColor c) {
        brushColor_ = c;
        brushClear_ = false;
    }
    void SetBrushClear(bool clear) {
        brushClear_ = clear;
        if (clear) brushColor_ = clWhite;
    }
    TControl::FontAttributes Font;
    uint32_t CopyMode = 0x00CC0020;  // SRCCOPY
    int PenX = 0, PenY = 0;

    void MoveTo(int x, int y) { PenX = x, PenY = y; }
    void LineTo(int x, int y);
    void Ellipse(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h);
    void FrameRect(const TRect& r);
    void FillRect(const TRect& r);
    TColor Pixel(int x, int y) const;  // -1 outside the surface
    void SetPixel(int x, int y, TColor c);
    void FloodFill(int x, int y, TColor c, bool surfaceMode);
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    void CopyRect(const TRect& to, TCanvas& source, const TRect& from);
    void Draw(int x, int y, const Surface& picture);
    void StretchDraw(const TRect& r, const Surface& picture);

private:
    void done() {
        if (changed_) changed_();
    }
    Surface* surface_;
    std::function<void()> changed_;
    TColor brushColor_ = clWhite;
    bool brushClear_ = false;
};

}  // namespace ui

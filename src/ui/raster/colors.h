// Colours as programs give them (TColor) and as surfaces store them. A TColor is $00BBGGRR
// for ordinary colours, a palette entry when its high byte is 1, and a system colour (the
// Windows 10 defaults, a fixed table) when it is negative. Surfaces hold 0xFFRRGGBB pixels,
// the layout the screen copy uses, so drawing never converts twice.
#pragma once

#include <cstdint>

namespace ui {

using TColor = int32_t;
using Pixel = uint32_t;  // 0xFFRRGGBB

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

// System colour numbers (TColor = number - 0x80000000).
enum SystemColor : int {
    scBtnFace = 15,
    scWindow = 5,
    scWindowText = 8,
    scBtnText = 18,
    scHighlight = 13,
    scHighlightText = 14,
};
inline constexpr TColor systemColor(int number) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(number)); }

// The RGB value a TColor stands for: system colours from the table (an unknown number gives
// black), palette entries from the default palette, everything else its low 24 bits.
uint32_t colorToRgb(TColor c);  // 0x00RRGGBB

inline Pixel colorToPixel(TColor c) { return 0xFF000000u | colorToRgb(c); }

// What a pixel read returns: $00BBGGRR.
inline TColor pixelToColor(Pixel p) {
    return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
}

}  // namespace ui

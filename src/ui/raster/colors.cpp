#include "ui/raster/colors.h"

namespace ui {

namespace {

// Windows 10 default system colours, by number (0x00RRGGBB).
constexpr uint32_t kSystemColors[] = {
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 background
    0x99B4D1,  // 2 active caption
    0xBFCDDB,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0x0078D7,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3D dark shadow
    0xE3E3E3,  // 22 3D light
    0x000000,  // 23 info text
    0xFFFFE1,  // 24 info background
    0x000000,  // 25 (unused)
    0x0066CC,  // 26 hot light
    0xB9D1EA,  // 27 gradient active caption
    0xD7E4F2,  // 28 gradient inactive caption
    0x3399FF,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

// The default 16-colour palette plus the four extra system entries (0x00RRGGBB).
constexpr uint32_t kPalette[] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
    0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

uint32_t bgrToRgb(uint32_t v) { return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF); }

}  // namespace

uint32_t colorToRgb(TColor c) {
    if (c < 0) {
        const uint32_t n = static_cast<uint32_t>(c) & 0xFF;
        return n < sizeof kSystemColors / sizeof kSystemColors[0] ? kSystemColors[n] : 0;
    }
    const uint32_t v = static_cast<uint32_t>(c);
    if ((v >> 24) == 1) {
        const uint32_t i = v & 0xFFFF;
        return i < sizeof kPalette / sizeof kPalette[0] ? kPalette[i] : 0;
    }
    return bgrToRgb(v & 0xFFFFFF);
}

}  // namespace ui

/*
 * Keeps the 80 x 25 cell array, its cursor and text attribute, plus eight pages that are only
 * allocated when used. print moves the cursor byte by byte, and lineFeed scrolls the screen and
 * counts each scroll so the terminal view can follow. Video offsets give each cell two slots, an
 * even one for the character and an odd one for the attribute. The pages have their own cursor,
 * set by goTo and advanced by pageWrite. copyPage and saveScreen move cells between pages and the
 * screen.
 */
#include "interp/console/screen_model.h"

#include <algorithm>
#include <cstring>

namespace ferry {

ScreenModel::ScreenModel() { screen_.fill(makeCell(' ', kDefaultAttribute)); }

ScreenModel::Page& ScreenModel::page(int p) {
    // Every writer allocates the pages through page(). pagePeek checks pages_ itself, so reading a
    // page never allocates anything.
    if (!pages_) pages_ = std::make_unique<Page[]>(kPageCount);  // value-initialised: all zero
    return pages_[static_cast<size_t>(p)];
}

void ScreenModel::lineFeed() {
    cursorX_ = 0;
    if (++cursorY_ < kScreenRows) return;
    cursorY_ = kScreenRows - 1;
    // The rows overlap, so memmove shifts rows 1 to 24 up by one. The new bottom row takes the
    // current text attribute, not the default one.
    std::memmove(screen_.data(), screen_.data() + kScreenColumns, (kScreenCells - kScreenColumns) * sizeof(uint32_t));
    std::fill(screen_.end() - kScreenColumns, screen_.end(), makeCell(' ', attribute_));
    ++scrolls_;
}

int ScreenModel::print(std::string_view text) {
    int bells = 0;
    const uint32_t attr = static_cast<uint32_t>(attribute_) << 16;
    for (const char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        // The b < 14 test lets most bytes through with a single comparison before the five control
        // bytes are checked.
        if (b < 14 && (b == 13 || b == 10 || b == 8 || b == 9 || b == 7)) [[unlikely]] {
            switch (b) {
            case 13: cursorX_ = 0; break;
            case 10: lineFeed(); break;
            case 8:
                if (cursorX_ > 0) --cursorX_;
                break;
            case 9:
                // Moves to the next multiple of 8. From column 13 the cursor goes to 16; from any
                // column 72 to 79 it reaches 80 and a line feed follows.
                cursorX_ = (cursorX_ / 8 + 1) * 8;
                if (cursorX_ >= kScreenColumns) lineFeed();
                break;
            default: ++bells; break;
            }
            continue;
        }
        // The cursor is always on the screen here, because lineFeed and setCursor keep x in 0..79
        // and y in 0..24.
        screen_[static_cast<size_t>(cursorY_ * kScreenColumns + cursorX_)] = attr | b;
        if (++cursorX_ == kScreenColumns) lineFeed();
    }
    return bells;
}

void ScreenModel::setCursor(int x, int y) {
    if (x < 0 || x >= kScreenColumns || y < 0 || y >= kScreenRows) return;
    cursorX_ = x;
    cursorY_ = y;
}

void ScreenModel::goTo(int x, int y) {
    // goTo(257, 1) acts like goTo(1, 1). goTo(0, 0) puts the page cursor at -1, while setCursor
    // refuses -1 and leaves the screen cursor unchanged.
    x &= 0xFF;
    y &= 0xFF;
    pageX_ = x - 1;
    pageY_ = y - 1;
    setCursor(x - 1, y - 1);
}

void ScreenModel::setCursorShape(int size) {
    if (size < 1) {
        cursorVisible_ = false;
        cursorSize_ = 100;
    } else if (size <= 100) {
        cursorVisible_ = true;
        cursorSize_ = size;
    }
}

void ScreenModel::clear() {
    screen_.fill(makeCell(' ', attribute_));
    goTo(1, 1);
}

// Keeps only the background bits 4-7 and drops bits 8-15. For example, attribute 0x17 with c = 14
// becomes 0x1E.
void ScreenModel::textColour(int32_t c) { attribute_ = static_cast<uint16_t>(c % 16 + (attribute_ & 0xF0)); }

void ScreenModel::textBackground(int32_t c) {
    // c % 256 * 16 can reach 4080, so bits 8-11 can be set. Only the foreground bits 0-3 of the
    // old attribute are kept, so attribute 0x07 with c = 1 gives 0x17.
    attribute_ = static_cast<uint16_t>(c % 256 * 16 + attribute_ % 16);
}

void ScreenModel::screenPoke(uint32_t offset, uint16_t value) {
    // Offset 4000 passes this check because pages have a cell 2000. It then fails the next check,
    // since the screen has 2000 cells.
    if (offset > kMaxCellOffset) return;
    const uint32_t k = offset / 2;
    if (k >= kScreenCells) return;
    uint32_t& c = screen_[k];
    // An even offset replaces the whole character half with the value's low byte. An odd offset
    // replaces the attribute half.
    if (offset % 2 == 0)
        c = (c & 0xFFFF0000u) | (value & 0xFFu);
    else
        c = (c & 0xFFFFu) | static_cast<uint32_t>(value) << 16;
}

uint16_t ScreenModel::screenPeek(uint32_t offset) const {
    if (offset > kMaxCellOffset) return 0;
    const uint32_t k = offset / 2;
    if (k >= kScreenCells) return 0;
    return offset % 2 == 0 ? cellChar(screen_[k]) : cellAttribute(screen_[k]);
}

uint16_t ScreenModel::screenCell(int row, int column, bool wantAttribute) const {
    if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return 0;
    const uint32_t c = cell(row - 1, column - 1);
    return wantAttribute ? cellAttribute(c) : cellChar(c);
}

void ScreenModel::pagePoke(int p, uint32_t offset, uint16_t value) {
    if (p < 0 || p >= kPageCount || offset > kMaxCellOffset) return;
    // The bounds checks come before page(), so a refused poke never allocates the pages. An even
    // offset here replaces only the low byte of the cell.
    uint32_t& c = page(p)[offset / 2];
    if (offset % 2 == 0)
        c = (c & ~0xFFu) | (value & 0xFFu);
    else
        c = (c & 0xFFFFu) | static_cast<uint32_t>(value) << 16;
}

uint16_t ScreenModel::pagePeek(int p, uint32_t offset) const {
    if (p < 0 || p >= kPageCount || offset > kMaxCellOffset || !pages_) return 0;
    const uint32_t c = pages_[static_cast<size_t>(p)][offset / 2];
    return offset % 2 == 0 ? static_cast<uint16_t>(c & 0xFF) : static_cast<uint16_t>(c >> 16);
}

void ScreenModel::pageWrite(int p, std::string_view text) {
    if (p < 0 || p >= kPageCount) return;
    Page& pg = page(p);
    const uint32_t attr = static_cast<uint32_t>(attribute_) << 16;
    // The page cursor can stand before cell 0 (go to column 0); such cells are dropped too.
    int64_t k = static_cast<int64_t>(pageX_) + static_cast<int64_t>(pageY_) * kScreenColumns;
    for (const char ch : text) {
        // A cell outside 0..2000 is skipped, but k still advances, so the text keeps its place.
        // Because k is pageX + pageY * 80, a long text runs on into the following rows.
        if (k >= 0 && k < kPageCells) pg[static_cast<size_t>(k)] = attr | static_cast<uint8_t>(ch);
        ++k;
    }
    // The page cursor moves on by the full text length, capped at 2^30 so it cannot overflow.
    // pageY_ does not change.
    pageX_ = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(pageX_) + static_cast<int64_t>(text.size()), 1 << 30));
}

void ScreenModel::copyPage(int from, int to) {
    if (from < 0 || from >= kPageCount || to < 0 || to >= kPageCount) return;
    // Page 0 as the target means the screen. Only the first 2000 cells are copied; cell 2000 has
    // no place on the screen.
    if (to != 0) {
        if (from != to) page(to) = page(from);
        return;
    }
    const Page& src = page(from);
    std::copy(src.begin(), src.begin() + kScreenCells, screen_.begin());
}

void ScreenModel::saveScreen(int p) {
    if (p < 0 || p >= kPageCount) return;
    // Fills the page's first 2000 cells; cell 2000 of the page keeps its value.
    std::copy(screen_.begin(), screen_.end(), page(p).begin());
}

}  // namespace ferry

// The console's model of an 80 x 25 text screen: cells, cursor, text attribute, cursor shape,
// and the eight text pages of 2001 cells with their page cursor. Pure state; nothing here
// touches a terminal. The terminal view draws it, and the screen operations work on it
// whether or not standard output is a terminal.
//
// A cell holds its character in the low 16 bits (the byte in the low 8) and its attribute in
// the high 16 bits: foreground colour in bits 0-3, background in bits 4-7.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace ferry {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenCells = kScreenColumns * kScreenRows;
constexpr int kPageCells = 2001;
constexpr int kPageCount = 8;
constexpr int kMaxCellOffset = 4000;  // video offsets above this are ignored
constexpr uint16_t kDefaultAttribute = 7;  // light grey on black

constexpr uint32_t makeCell(uint8_t ch, uint16_t attribute) { return static_cast<uint32_t>(attribute) << 16 | ch; }
constexpr uint8_t cellChar(uint32_t cell) { return static_cast<uint8_t>(cell); }
constexpr uint16_t cellAttribute(uint32_t cell) { return static_cast<uint16_t>(cell >> 16); }

class ScreenModel {
public:
    ScreenModel();

    uint32_t cell(int row, int column) const { return screen_[static_cast<size_t>(row * kScreenColumns + column)]; }
    const uint32_t* cells() const { return screen_.data(); }
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    uint16_t attribute() const { return attribute_; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorSize() const { return cursorSize_; }
    // How many times the screen has scrolled up by one row (the view follows it).
    uint64_t scrollCount() const { return scrolls_; }

    // Writes text at the cursor as the console's processed output does: CR, LF (which also
    // returns to column 0), BS, TAB and BEL move or sound; every other byte fills a cell with
    // the text attribute. The cursor wraps after column 80 and the screen scrolls up past the
    // last row. Returns how many BEL bytes were met.
    int print(std::string_view text);

    // Cursor position, zero-based; positions off the screen are refused (nothing changes).
    void setCursor(int x, int y);
    // Go to (x, y): both taken modulo 256, one-based; sets the page cursor and the cursor.
    void goTo(int x, int y);
    // Size below 1 hides the cursor; 1 to 100 shows it with that size; above 100 is refused.
    void setCursorShape(int size);
    void clear();
    void textColour(int32_t c);
    void textBackground(int32_t c);

    // Video offsets (0 to 4000; even: character, odd: attribute). Cells beyond the screen
    // (offset 4000 names cell 2000) are not there: pokes do nothing and peeks give 0.
    void screenPoke(uint32_t offset, uint16_t value);
    uint16_t screenPeek(uint32_t offset) const;
    // One-based row and column; 0 outside the screen.
    uint16_t screenCell(int row, int column, bool wantAttribute) const;

    // Pages 0 to 7; a page number outside that range does nothing (peek gives 0).
    void pagePoke(int page, uint32_t offset, uint16_t value);
    uint16_t pagePeek(int page, uint32_t offset) const;
    // Writes text from the page cursor on, one cell per byte; cells past 2000 are dropped.
    void pageWrite(int page, std::string_view text);
    void pageNewLine() { pageX_ = 0, pageY_ = std::min(pageY_ + 1, 1 << 30); }
    int pageX() const { return pageX_; }
    int pageY() const { return pageY_; }
    // copy page(a, b): b not 0 copies page a into page b; b = 0 writes page a to the screen.
    void copyPage(int from, int to);
    void saveScreen(int page);

    bool isBlank(uint32_t c) const { return cellChar(c) == ' ' || cellChar(c) == 0; }

private:
    using Page = std::array<uint32_t, kPageCells>;
    Page& page(int p);
    void lineFeed();

    std::array<uint32_t, kScreenCells> screen_;
    std::unique_ptr<Page[]> pages_;  // made on first use: most programs never touch them
    int cursorX_ = 0, cursorY_ = 0;
    int pageX_ = 0, pageY_ = 0;
    uint16_t attribute_ = kDefaultAttribute;
    bool cursorVisible_ = true;
    int cursorSize_ = 25;
    uint64_t scrolls_ = 0;
};

}  // namespace ferry

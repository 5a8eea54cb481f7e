/*
 * Renders a ScreenModel as ANSI control sequences appended to a string the caller writes out.
 * shown_ mirrors the terminal's cells, and present draws only the cells that differ from the
 * model. curX_, curY_ and sgr_ track the terminal's cursor and colours so that needless sequences
 * are skipped. A change in the model's scroll count is followed by scrolling the terminal rather
 * than redrawing it. Output changes and the final cursor row are reported to the terminal guard so
 * that a restore can undo them.
 */
#include "interp/console/terminal_view.h"

#include <sys/ioctl.h>

#include <algorithm>

#include "interp/console/cp437.h"
#include "interp/console/terminal_guard.h"

namespace ferry {
namespace {

// The terminal's colour number for each PC colour 0 to 7 (PC: blue is 1, red 4; ANSI the other way).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int v) { out += std::to_string(v); }

bool looksBlank(uint32_t c) {
    const uint8_t ch = cellChar(c);
    const uint16_t a = cellAttribute(c);
    // The foreground is ignored, because a blank cell with a black background and no underscore or
    // reverse looks the same in any foreground colour.
    return (ch == ' ' || ch == 0) && (a & 0xF0) == 0 && (a & 0xC000) == 0;
}

}  // namespace

// Always starts from a reset, so no earlier setting carries over. For example, 0x1E gives fg 14 →
// 90 + 3 = 93 and bg 1 → 40 + 4 = 44, that is "\x1b[0;93;44m".
void TerminalView::appendAttribute(std::string& out, uint16_t a) {
    out += "\x1b[0";
    if (a & 0x8000) out += ";4";  // underscore
    if (a & 0x4000) out += ";7";  // reverse video
    const int fg = a & 15, bg = (a >> 4) & 15;
    // Foreground 7 and background 0 are left out because they match the reset.
    if (fg != 7) {
        out += ';';
        appendNumber(out, (fg & 8 ? 90 : 30) + kAnsiColour[fg & 7]);
    }
    if (bg != 0) {
        out += ';';
        appendNumber(out, (bg & 8 ? 100 : 40) + kAnsiColour[bg & 7]);
    }
    out += 'm';
}

void TerminalView::setAttribute(std::string& out, uint16_t a) {
    // -1 (not known) never equals a 16-bit attribute, so after forgetCursor the next attribute is
    // always sent.
    if (sgr_ == a) return;
    appendAttribute(out, a);
    sgr_ = a;
    if (a != kDefaultAttribute) terminal::noteOutputChange(terminal::changedColours);
}

void TerminalView::moveTo(std::string& out, int x, int y) {
    if (x == curX_ && y == curY_) return;
    out += "\x1b[";
    appendNumber(out, y + 1);
    out += ';';
    appendNumber(out, x + 1);
    out += 'H';
    curX_ = x, curY_ = y;
}

void TerminalView::activate(std::string& out, int fd) {
    struct winsize ws {};
    // If the size query fails, the view keeps assuming 80 x 25.
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows_ = ws.ws_row;
        columns_ = ws.ws_col;
    }
    out += "\x1b[0m\x1b[H\x1b[2J";
    sgr_ = kDefaultAttribute;
    // After the clear, the terminal holds blank default cells, so a blank model needs no drawing.
    shown_.assign(kScreenCells, makeCell(' ', kDefaultAttribute));
    curX_ = curY_ = 0;
    active_ = true;
}

// When the model scrolled, the terminal scrolls its top 25 rows the same way, so only the new
// rows are drawn instead of the whole screen.
void TerminalView::followScroll(std::string& out, const ScreenModel& m) {
    const uint64_t d64 = m.scrollCount() - scrolls_;
    scrolls_ = m.scrollCount();
    if (d64 == 0) return;
    // A scroll of 25 or more rows, or a terminal smaller than the model, marks every cell as not
    // known, which forces a full redraw.
    if (d64 >= kScreenRows || rows_ < kScreenRows || columns_ < kScreenColumns) {
        std::fill(shown_.begin(), shown_.end(), kUnknown);
        return;
    }
    const int d = static_cast<int>(d64);
    // Scrolls only the terminal's rows 1-25. Example: with d = 2, shown_ rows 2-24 move up to rows
    // 0-22, and rows 23-24 become not known.
    out += "\x1b[1;25r\x1b[25;1H";
    out.append(static_cast<size_t>(d), '\n');
    out += "\x1b[r";  // also homes the cursor
    std::move(shown_.begin() + d * kScreenColumns, shown_.end(), shown_.begin());
    std::fill(shown_.end() - d * kScreenColumns, shown_.end(), kUnknown);
    curX_ = curY_ = 0;
}

void TerminalView::present(std::string& out, const ScreenModel& m) {
    if (!active_) return;
    followScroll(out, m);
    // Cells beyond a smaller terminal are never drawn.
    const int rows = std::min(rows_, kScreenRows), columns = std::min(columns_, kScreenColumns);
    const uint32_t* cells = m.cells();
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const size_t k = static_cast<size_t>(y * kScreenColumns + x);
            const uint32_t c = cells[k];
            if (c == shown_[k]) continue;
            moveTo(out, x, y);
            setAttribute(out, cellAttribute(c));
            appendCp437Glyph(out, cellChar(c));
            shown_[k] = c;
            // After the last column the terminal's cursor is in its pending-wrap state, so the
            // next cell needs an explicit move.
            if (++curX_ >= columns_) curX_ = curY_ = -1;  // the terminal waits to wrap: not known
        }
    }
    if (m.cursorX() < columns_ && m.cursorY() < rows_) moveTo(out, m.cursorX(), m.cursorY());
    // Later streamed or echoed text then appears in the text attribute.
    setAttribute(out, m.attribute());
    noteFinalPosition(m);
}

void TerminalView::stream(std::string& out, std::string_view text, uint16_t attribute) {
    setAttribute(out, attribute);
    for (const char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        // Control bytes go out raw so the terminal acts on them; every other byte is mapped to its
        // glyph.
        if (b == 13 || b == 10 || b == 8 || b == 9 || b == 7)
            out += ch;
        else
            appendCp437Glyph(out, b);
    }
}

void TerminalView::cursorShape(std::string& out, const ScreenModel& m) {
    if (m.cursorVisible() != cursorVisible_) {
        cursorVisible_ = m.cursorVisible();
        out += cursorVisible_ ? "\x1b[?25h" : "\x1b[?25l";
        terminal::noteOutputChange(terminal::changedCursorVisibility);
    }
    // A tall cursor is a block, a low one an underline, as on a PC screen.
    const int style = m.cursorSize() >= 50 ? 2 : 4;
    // A hidden cursor's style is not sent; it goes out once the cursor is shown. The default size
    // 25 gives style 4.
    if (m.cursorVisible() && style != cursorStyle_) {
        cursorStyle_ = style;
        out += "\x1b[";
        appendNumber(out, style);
        out += " q";
        terminal::noteOutputChange(terminal::changedCursorShape);
    }
}

void TerminalView::title(std::string& out, std::string_view text) {
    if (!titlePushed_) {
        out += "\x1b[22;0t";  // keep the terminal's own title, to give it back at the end
        titlePushed_ = true;
        terminal::noteOutputChange(terminal::pushedTitle);
    }
    // Sets the window title; the BEL ends the sequence.
    out += "\x1b]0;";
    for (const char ch : text) {
        const auto b = static_cast<uint8_t>(ch);
        if (b >= 32 && b != 127) appendCp437Glyph(out, b);  // control bytes would end the sequence
    }
    out += '\a';
}

void TerminalView::assumeShown(const ScreenModel& m) {
    if (!active_) return;
    // Once the model has scrolled, the terminal's rows no longer line up with shown_, so every
    // cell becomes not known.
    if (m.scrollCount() != scrolls_) {
        scrolls_ = m.scrollCount();
        std::fill(shown_.begin(), shown_.end(), kUnknown);
    } else {
        shown_.assign(m.cells(), m.cells() + kScreenCells);
    }
    curX_ = curY_ = -1;
}

void TerminalView::noteFinalPosition(const ScreenModel& m) {
    if (!active_) return;
    int last = -1;
    // Searches from the bottom row for the last row holding a non-blank cell.
    for (int y = kScreenRows - 1; y >= 0 && last < 0; --y)
        for (int x = 0; x < kScreenColumns; ++x)
            if (!looksBlank(m.cell(y, x))) {
                last = y;
                break;
            }
    // Example: with the last non-blank cell in row 3 and the cursor at (0, 5), below is 5; with
    // the cursor at (10, 5) it is 6. If below reaches the terminal height, the restore goes to the
    // last row and adds a line feed.
    const int below = std::max(last + 1, m.cursorY() + (m.cursorX() > 0 ? 1 : 0));
    if (below < rows_)
        terminal::setFinalCursorRow(below + 1, false);
    else
        terminal::setFinalCursorRow(rows_, true);
}

}  // namespace ferry

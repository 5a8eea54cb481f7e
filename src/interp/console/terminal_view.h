// Draws the screen model on a terminal with ANSI control sequences.
//
// Until a screen operation needs it, the view only streams printed text (the terminal wraps
// and scrolls it as it always does, so a program that only prints behaves like any other
// command). The first operation that places text on the screen (clear, cursor position, a
// poke, a page copy to the screen) activates the view: the terminal is cleared and from then
// on shows the model at its top-left corner, redrawn cell by cell where it changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interp/console/screen_model.h"

namespace ferry {

class TerminalView {
public:
    bool active() const { return active_; }
    // Clears the terminal and makes it show the model from now on; `fd` is the terminal.
    void activate(std::string& out, int fd);
    // Draws the cells that changed since the last call, then places the cursor and sets the
    // terminal's colours to the text attribute.
    void present(std::string& out, const ScreenModel& m);
    // Before activation: printed text as a stream, in the text attribute's colours.
    void stream(std::string& out, std::string_view text, uint16_t attribute);
    void cursorShape(std::string& out, const ScreenModel& m);
    void title(std::string& out, std::string_view text);
    // The terminal already shows the model (it echoed typed text); the cursor is not known.
    void assumeShown(const ScreenModel& m);
    // Something else wrote to the terminal: its cursor and colours are not known.
    void forgetCursor() { curX_ = curY_ = -1, sgr_ = -1; }
    // Where the cursor goes when the program ends: below everything drawn.
    void noteFinalPosition(const ScreenModel& m);

    // The SGR sequence for an attribute: light grey on black is the terminal's default pair.
    static void appendAttribute(std::string& out, uint16_t attribute);

private:
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
    void moveTo(std::string& out, int x, int y);
    void setAttribute(std::string& out, uint16_t attribute);
    void followScroll(std::string& out, const ScreenModel& m);

    bool active_ = false;
    std::vector<uint32_t> shown_;  // what the terminal shows, kUnknown where not known
    int rows_ = kScreenRows, columns_ = kScreenColumns;
    int curX_ = -1, curY_ = -1;  // the terminal's cursor, -1 when not known
    int sgr_ = -1;               // the attribute the terminal draws with, -1 when not known
    bool cursorVisible_ = true;
    int cursorStyle_ = 0;        // DECSCUSR style; 0 the terminal's default
    bool titlePushed_ = false;
    uint64_t scrolls_ = 0;
};

}  // namespace ferry

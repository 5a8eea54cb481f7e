// user32 stand-ins: screen metrics, message boxes, key states and window lookup. Until the
// desktop exists there is no screen to measure and no window to find.
#include <unistd.h>

#include "expr/stand_ins/stand_in_functions.h"
#include "host/runtime.h"

namespace ferry::standin {

// GetSystemMetrics(index): SM_CXSCREEN (0) and SM_CYSCREEN (1) of a 1024 x 768 screen.
uint32_t getSystemMetrics(StandInCall& call) {
    switch (call.i32(0)) {
    case 0: return 1024;
    case 1: return 768;
    default: return 0;
    }
}

// MessageBoxA(window, text, caption, type): without a display the text goes to standard
// error and the result is the default button's ID, as a dialog closed with Enter gives.
uint32_t messageBox(StandInCall& call) {
    const uint32_t type = call.u32(3);
    // The buttons of each button set (MB_OK .. MB_RETRYCANCEL), as IDOK 1, IDCANCEL 2,
    // IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO 7.
    static const uint32_t kButtons[6][3] = {{1, 0, 0}, {1, 2, 0}, {3, 4, 5}, {6, 7, 2}, {6, 7, 0}, {4, 2, 0}};
    const uint32_t set = type & 0xF;
    const uint32_t* buttons = kButtons[set < 6 ? set : 0];
    const uint32_t wanted = (type >> 8) & 0xF;  // MB_DEFBUTTON1 .. 3
    const uint32_t chosen = wanted < 3 && buttons[wanted] ? buttons[wanted] : buttons[0];
    call.rt.out.flush();
    std::string line = call.text(2);
    if (!line.empty()) line += ": ";
    line += call.text(1) + "\n";
    [[maybe_unused]] ssize_t w = ::write(2, line.data(), line.size());
    return chosen;
}

uint32_t getKeyState(StandInCall&) { return 0; }

uint32_t findWindow(StandInCall&) { return 0; }

}  // namespace ferry::standin

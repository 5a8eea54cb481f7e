// user32 stand-ins: screen metrics, message boxes, key states and window lookup.
#include "expr/stand_ins/stand_in_functions.h"
#include "host/desktop.h"
#include "host/runtime.h"
#include "interp/message_box.h"

namespace ferry::standin {

// GetSystemMetrics(index): SM_CXSCREEN (0) and SM_CYSCREEN (1): the desktop's screen once
// the desktop module runs (asking does not load it), else a 1024 x 768 screen.
uint32_t getSystemMetrics(StandInCall& call) {
    int32_t width = 1024, height = 768;
    if (const DesktopApi* d = loadedDesktop(call.rt)) d->screenSize(call.rt, width, height);
    switch (call.i32(0)) {
    case 0: return static_cast<uint32_t>(width);
    case 1: return static_cast<uint32_t>(height);
    default: return 0;
    }
}

// MessageBoxA(window, text, caption, type): Ferry's message box (the window is ignored);
// the ID of the button chosen.
uint32_t messageBox(StandInCall& call) {
    return static_cast<uint32_t>(ferry::messageBox(call.rt, call.text(1), call.text(2), call.u32(3)));
}

uint32_t getKeyState(StandInCall&) { return 0; }

uint32_t findWindow(StandInCall&) { return 0; }

}  // namespace ferry::standin

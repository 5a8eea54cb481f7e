// Window messages between the program and its windows: a queue of our own, synthetic window
// handles, and a translation of the messages a window understands into its actions.
#pragma once

#include <cstdint>

namespace ui {

enum : uint32_t {
    WM_SIZE = 0x0005,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SYSCOMMAND = 0x0112,
    BM_CLICK = 0x00F5,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,  // + 1 up, + 2 double-click; right button + 3, middle + 6
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

// The lParam of a message that carries a point or a size: y (or height) in the high word.
inline intptr_t MakeLParam(int low, int high) {
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
}

// Carries the message out at once on the window with that handle; 0 for an unknown handle
// or a message the window does not understand.
intptr_t SendMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam);

// Appends the message to the queue; it is carried out at the next message processing, one
// message per wake-up so that messages interleave with other input. Posting to an unknown
// handle fails. WM_QUIT (to any handle, 0 too) makes every modal loop end with mrCancel.
bool PostMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam);

// Removes the first queued message with that number for that window; a removed WM_QUIT is
// posted again.
void DropMessage(uint32_t window, uint32_t message);

// Whether WM_QUIT has been handled (sticky).
bool Terminated();

}  // namespace ui

// Window messages between the program and its windows: a queue of our own, synthetic window
// handles, and a translation of the messages a window understands into its actions.
#pragma once

#include <cstdint>

namespace ui {

enum : uint32_t {
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SYSCOMMAND = 0x0112,
    BM_CLICK = 0x00F5,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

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

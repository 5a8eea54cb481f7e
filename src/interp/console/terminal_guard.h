// Puts the terminal back as the program found it, on every way out: a normal end, a run-time
// error, the terminate statement, a terminating signal (Ctrl-C, kill, hang-up) and a crash.
// The console changes two things: the input modes (raw key reading) and some output state
// (colours, cursor visibility and shape, the keyboard protocol, the window title, where the
// cursor stands). Both are undone by restoreTerminal(), which is safe to call from a signal
// handler and more than once.
#pragma once

#include <string_view>

namespace ferry::terminal {

// Standard input in raw mode (no echo, no line editing, no flow control; Ctrl-C still
// interrupts). Does nothing when standard input is not a terminal. Returns whether it is raw.
bool enterRawInput();
// Back to the modes the program started with (line reading).
void leaveRawInput();

// Output state the console changed, undone on restore.
enum OutputChange : unsigned {
    changedColours = 1,
    changedCursorVisibility = 2,
    changedCursorShape = 4,
    pushedKeyboardProtocol = 8,
    pushedTitle = 16,
    enteredAlternateScreen = 32,  // a dialog shows on the alternate screen
};
void noteOutputChange(unsigned changes);
void forgetOutputChange(unsigned changes);
// The one-based terminal row the cursor goes to on restore (0: leave it where it is), and
// whether a line feed follows (the drawing reaches the terminal's last row).
void setFinalCursorRow(int row, bool lineFeedAfter);

// Undoes every change, then forgets them. Safe in a signal handler.
void restoreTerminal();

}  // namespace ferry::terminal

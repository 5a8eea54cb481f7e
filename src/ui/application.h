// The desktop application: created on first need, with Qt's offscreen platform when
// headless. Qt-free, like every header of namespace ui.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

struct ApplicationOptions {
    bool headless = false;
    std::string script;  // drive script file, empty for none
};

// Creates the application once (later calls do nothing). Program arguments never reach the
// toolkit, the C numeric locale stays "C" and the toolkit's own warnings are dropped.
void ensureApplication(const ApplicationOptions& options);
bool applicationExists();

// DoEvents: handles the pending messages and input, then returns.
void ProcessMessages();

// The primary screen's size and the mouse pointer's position on it.
void ScreenSize(int& width, int& height);
void CursorPos(int& x, int& y);

// The application's hint follows the mouse: the hint of the control under it (or of the
// nearest parent that has one). When it changes, the hint event gets its long part (the
// text after "|", or all of it). An empty handler removes the event.
void SetHintEvent(std::function<void(const std::string& longHint)> handler);
std::string ApplicationHint();

// A modal message dialog: text, caption, icon and a row of buttons. Returns the result of
// the button pressed; a button whose result is 0 (Help) does not close it; Esc and closing
// the window give escapeResult, or do nothing when it is 0. A pending `answer` of the drive
// script presses its button.
enum class DialogIcon { None, Error, Question, Warning, Information };
struct DialogChoice {
    std::string caption;  // with "&" before the accelerator
    int result = 0;
};
int ShowMessageDialog(const std::string& text, const std::string& caption, DialogIcon icon,
                      const std::vector<DialogChoice>& buttons, size_t defaultButton, int escapeResult);

}  // namespace ui

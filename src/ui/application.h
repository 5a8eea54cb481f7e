// The desktop application: created on first need, with Qt's offscreen platform when
// headless. Qt-free, like every header of namespace ui.
#pragma once

#include <string>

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

// Windows-style message boxes and message dialogs, modal, with the drive script's
// `answer` applied when one is pending.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
int MessageDlg(const std::string& text, int type, int buttons, const std::string& applicationTitle);

}  // namespace ui

// The runtime's side of the desktop module. Windows, controls, canvases and dialogs live in
// the module ferry-desktop.so (Qt), loaded on the first statement, member or built-in that
// needs one, so console programs never load Qt. The module hands back one table of entry
// points; everything the core asks of the desktop goes through it.
#pragma once

#include <cstdint>
#include <string>

namespace ferry {

struct Runtime;
struct DialogRequest;

// Bumped whenever the table below changes, so a module of another build is refused.
inline constexpr uint32_t kDesktopApiVersion = 1;

struct DesktopApi {
    uint32_t version;
    // Handles pending window messages (DoEvents); may run event handlers.
    void (*processMessages)(Runtime&);
    // Shows a message box or message dialog in a modal window; returns the button's result.
    int (*presentDialog)(Runtime&, const DialogRequest& request);
    // Window messages to synthetic window handles.
    int32_t (*sendMessage)(Runtime&, int32_t window, int32_t message, int32_t wParam, int32_t lParam);
    bool (*postMessage)(Runtime&, int32_t window, int32_t message, int32_t wParam, int32_t lParam);
    void (*dropMessage)(Runtime&, int32_t window, int32_t message);
    // Screen size and the mouse position on the screen.
    void (*screenSize)(Runtime&, int32_t& width, int32_t& height);
    void (*cursorPos)(Runtime&, int32_t& x, int32_t& y);
};

// How the desktop runs, read at start-up: headless (Qt's offscreen platform) and the drive
// script that feeds input.
struct DesktopSettings {
    bool headless = false;
    std::string script;
};
DesktopSettings desktopSettingsFromEnvironment();

// Whether windows can be shown: headless, a display, or a platform named for Qt.
bool desktopCanShowWindows(const DesktopSettings& settings);

// The module's table, loading the module on first use. Raises the run-time error when
// windows cannot be shown or the module is not installed.
const DesktopApi& desktop(Runtime& rt);

// Object types whose instances are windows or controls of the desktop module: using one
// loads the module.
bool isDesktopType(uint8_t type);

// Connects the object system and the message boxes to the desktop: the first use of a
// desktop type loads the module, and message boxes show in windows when windows can be
// shown. Done once, when a runtime is made.
void connectDesktop();

// The table if the module is loaded already, else null (DoEvents and the window-message
// statements never load it).
const DesktopApi* loadedDesktop(Runtime& rt);

}  // namespace ferry

// The module's entry point: the table for this version, or null for another one.
extern "C" const ferry::DesktopApi* ferry_desktop_entry(uint32_t version);

// The module's entry point: the table of everything the runtime asks of the desktop.
#include <string>

#include "host/desktop.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "ui/application.h"

namespace ferry {

namespace {

// Creates the application on first need, with the run's settings.
void needApplication(Runtime& rt) {
    ui::ensureApplication({rt.desktopSettings.headless, rt.desktopSettings.script});
}

// The layer's errors are run-time errors of the statement that caused them.
template <typename F>
auto guarded(F&& f) {
    try {
        return f();
    } catch (const ui::Error& e) {
        raise(e.message);
    }
}

void processMessages(Runtime&) { ui::ProcessMessages(); }

int messageBox(Runtime& rt, const std::string& text, const std::string& caption, uint32_t flags) {
    needApplication(rt);
    return guarded([&] { return ui::MessageBox(text, caption, flags); });
}

int messageDialog(Runtime& rt, const std::string& text, int type, int buttons, int) {
    needApplication(rt);
    return guarded([&] { return ui::MessageDlg(text, type, buttons, rt.programName); });
}

int32_t sendMessage(Runtime&, int32_t, int32_t, int32_t, int32_t) { return 0; }
bool postMessage(Runtime&, int32_t, int32_t, int32_t, int32_t) { return false; }
void dropMessage(Runtime&, int32_t, int32_t) {}

void screenSize(Runtime& rt, int32_t& w, int32_t& h) {
    needApplication(rt);
    ui::ScreenSize(w, h);
}

void cursorPos(Runtime& rt, int32_t& x, int32_t& y) {
    needApplication(rt);
    ui::CursorPos(x, y);
}

const DesktopApi kApi = {
    kDesktopApiVersion, processMessages, messageBox, messageDialog, sendMessage, postMessage, dropMessage,
    screenSize,         cursorPos,
};

}  // namespace

}  // namespace ferry

extern "C" const ferry::DesktopApi* ferry_desktop_entry(uint32_t version) {
    return version == ferry::kDesktopApiVersion ? &ferry::kApi : nullptr;
}

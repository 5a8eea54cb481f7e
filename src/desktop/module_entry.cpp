// The module's entry point: the table of everything the runtime asks of the desktop.
#include <string>

#include "controls/desktop_objects.h"
#include "host/desktop.h"
#include "host/runtime.h"
#include "host/runtime_error.h"
#include "interp/message_box.h"
#include "ui/application.h"
#include "ui/messages.h"

namespace ferry {

namespace {

// The layer's errors are run-time errors of the statement that caused them.
template <typename F>
auto guarded(F&& f) {
    // Only ui::Error is turned into the statement's run-time error, with its message. Other
    // exceptions pass through unchanged.
    try {
        return f();
    } catch (const ui::Error& e) {
        raise(e.message);
    }
}

void processMessages(Runtime&) { ui::ProcessMessages(); }

int presentDialog(Runtime& rt, const DialogRequest& r) {
    // As in screenSize and cursorPos, needApplication comes before the ui call. The message
    // functions call ui without it.
    needApplication(rt);
    std::vector<ui::DialogChoice> buttons;
    // Buttons keep their order, caption and result value when copied into ui's choice type.
    for (const DialogButton& b : r.buttons) buttons.push_back({b.caption, b.result});
    return guarded([&] {
        return ui::ShowMessageDialog(r.text, r.caption, static_cast<ui::DialogIcon>(r.icon), buttons, r.defaultButton,
                                     r.escapeResult);
    });
}

int32_t sendMessage(Runtime&, int32_t window, int32_t message, int32_t wParam, int32_t lParam) {
    // Window and message are reinterpreted as unsigned 32-bit values, so -1 becomes 0xFFFFFFFF.
    // The result is narrowed back to int32_t.
    return static_cast<int32_t>(ui::SendMessage(static_cast<uint32_t>(window), static_cast<uint32_t>(message), wParam, lParam));
}
bool postMessage(Runtime&, int32_t window, int32_t message, int32_t wParam, int32_t lParam) {
    return ui::PostMessage(static_cast<uint32_t>(window), static_cast<uint32_t>(message), wParam, lParam);
}
void dropMessage(Runtime&, int32_t window, int32_t message) {
    ui::DropMessage(static_cast<uint32_t>(window), static_cast<uint32_t>(message));
}

void screenSize(Runtime& rt, int32_t& w, int32_t& h) {
    needApplication(rt);
    ui::ScreenSize(w, h);
}

void cursorPos(Runtime& rt, int32_t& x, int32_t& y) {
    needApplication(rt);
    ui::CursorPos(x, y);
}

// Aggregate initialization is positional, so this list must follow the field order of DesktopApi.
const DesktopApi kApi = {
    kDesktopApiVersion, processMessages, presentDialog, sendMessage, postMessage, dropMessage, screenSize, cursorPos,
};

}  // namespace

}  // namespace ferry

extern "C" const ferry::DesktopApi* ferry_desktop_entry(uint32_t version) {
    // On a version mismatch no table is returned and the types are not registered.
    if (version != ferry::kDesktopApiVersion) return nullptr;
    // The window and control types join the object registry when the module starts.
    static const bool registered = [] {
        // The static initializer runs once, on the first call with a matching version, so later
        // calls do not register the types again.
        ferry::registerFormType();
        ferry::registerLabelType();
        ferry::registerButtonType();
        ferry::registerSpeedButtonTypes();
        ferry::registerTimerType();
        ferry::registerMenuTypes();
        ferry::registerFontType();
        return true;
    }();
    (void)registered;
    // The table is a namespace-scope constant, so the pointer stays valid while the module is
    // loaded.
    return &ferry::kApi;
}

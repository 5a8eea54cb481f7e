// The statements and built-ins that reach windows from outside any object: message
// processing, window messages, the mouse and the screen. They
// go to the desktop module; DoEvents and the window-message statements never load it (with
// no window there is nothing to process or address).
#include <string>

#include "expr/builtin_args.h"
#include "expr/builtin_table.h"
#include "expr/evaluator.h"
#include "host/desktop.h"
#include "host/runtime.h"
#include "interp/codes.h"
#include "interp/statement_table.h"

namespace ferry {

namespace {

// Does nothing when no desktop is loaded; otherwise the output collected so far is flushed first,
// so it appears before the pending messages are handled.
void execDoEvents(Runtime& rt) {
    if (const DesktopApi* d = loadedDesktop(rt)) {
        rt.out.flush();
        d->processMessages(rt);
    }
}

struct MessageArgs {
    int32_t window, message, wParam, lParam;
};

// The four operands are evaluated as separate statements so the code stream is always read in this
// order: window, message, wParam, lParam, each truncated to 32 bits.
MessageArgs readMessageArgs(Runtime& rt) {
    MessageArgs m;
    m.window = evalTrunc(rt);
    m.message = evalTrunc(rt);
    m.wParam = evalTrunc(rt);
    m.lParam = evalTrunc(rt);
    return m;
}

// The operands are read even when no desktop is loaded, so the code position always moves past
// them and the next statement is read from the right place.
void execSendMessage(Runtime& rt) {
    const MessageArgs m = readMessageArgs(rt);
    if (const DesktopApi* d = loadedDesktop(rt)) d->sendMessage(rt, m.window, m.message, m.wParam, m.lParam);
}

void execPostMessage(Runtime& rt) {
    const MessageArgs m = readMessageArgs(rt);
    if (const DesktopApi* d = loadedDesktop(rt)) d->postMessage(rt, m.window, m.message, m.wParam, m.lParam);
}

void execDropMessage(Runtime& rt) {
    const int32_t window = evalTrunc(rt);
    const int32_t message = evalTrunc(rt);
    if (const DesktopApi* d = loadedDesktop(rt)) d->dropMessage(rt, window, message);
}

// The mouse position comes from rt.events, as recorded from the last event, with no call to the
// desktop.
void mouseX(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(rt.events.mouseX);
}

void mouseY(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(rt.events.mouseY);
}

// Unlike the statements above, the screen and cursor built-ins call desktop(rt) rather than
// loadedDesktop; width and height start at 0, so a call that leaves them unset yields 0.
void screenWidth(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    int32_t w = 0, h = 0;
    desktop(rt).screenSize(rt, w, h);
    f.pushNumber(w);
}

void screenHeight(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    int32_t w = 0, h = 0;
    desktop(rt).screenSize(rt, w, h);
    f.pushNumber(h);
}

void mouseScreenX(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    int32_t x = 0, y = 0;
    desktop(rt).cursorPos(rt, x, y);
    f.pushNumber(x);
}

void mouseScreenY(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    int32_t x = 0, y = 0;
    desktop(rt).cursorPos(rt, x, y);
    f.pushNumber(y);
}

}  // namespace

// Fills the four window-message statement codes in the statement table.
void registerWindowStatements(StatementTable& t) {
    t[stDoEvents] = execDoEvents;
    t[stSendMessage] = execSendMessage;
    t[stPostMessage] = execPostMessage;
    t[stDropMessage] = execDropMessage;
}

// Fills the six mouse and screen built-in codes in the built-in table.
void registerWindowBuiltins(BuiltinTable& t) {
    t[bfMouseX] = mouseX;
    t[bfMouseY] = mouseY;
    t[bfScreenWidth] = screenWidth;
    t[bfScreenHeight] = screenHeight;
    t[bfMouseScreenX] = mouseScreenX;
    t[bfMouseScreenY] = mouseScreenY;
}

}  // namespace ferry

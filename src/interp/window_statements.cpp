// The statements and built-ins that reach windows from outside any object: message
// processing, window messages, message boxes and dialogs, the mouse and the screen. They
// go to the desktop module; DoEvents and the window-message statements never load it (with
// no window there is nothing to process or address).
#include <cstdio>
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

void execDoEvents(Runtime& rt) {
    if (const DesktopApi* d = loadedDesktop(rt)) {
        rt.out.flush();
        d->processMessages(rt);
    }
}

struct MessageArgs {
    int32_t window, message, wParam, lParam;
};

MessageArgs readMessageArgs(Runtime& rt) {
    MessageArgs m;
    m.window = evalTrunc(rt);
    m.message = evalTrunc(rt);
    m.wParam = evalTrunc(rt);
    m.lParam = evalTrunc(rt);
    return m;
}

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

// With no display and no headless run, message boxes fall back to the terminal: the text
// goes to standard error and the default button is the answer.
int terminalMessageBox(Runtime& rt, const std::string& text, const std::string& caption, int answer) {
    rt.out.flush();
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return answer;
}

int showMessageBox(Runtime& rt, const std::string& text, const std::string& caption, uint32_t flags) {
    if (!desktopCanShowWindows(rt.desktopSettings)) {
        static const unsigned kCount[] = {1, 2, 3, 3, 2, 2};
        static const int kButtons[][3] = {{1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2}};
        const unsigned set = (flags & 0xF) < 6 ? flags & 0xF : 0;
        const unsigned def = (flags >> 8) & 0xF;  // the default button's number
        return terminalMessageBox(rt, text, caption, kButtons[set][def < kCount[set] ? def : 0]);
    }
    rt.out.flush();
    return desktop(rt).messageBox(rt, text, caption, flags);
}

int showMessageDialog(Runtime& rt, const std::string& text, int type, int buttons, int help) {
    if (!desktopCanShowWindows(rt.desktopSettings)) {
        // The dialog's default: OK, else the first button shown.
        static const int kResults[] = {6, 7, 1, 2, 0, 3, 4, 5, 8};
        int answer = 1;
        if (buttons != 0 && !(buttons & 4))
            for (int i = 0; i < 9; ++i)
                if (buttons & (1 << i)) {
                    answer = kResults[i];
                    break;
                }
        static const char* kCaptions[] = {"Warning", "Error", "Information", "Confirm"};
        return terminalMessageBox(rt, text, type >= 0 && type < 4 ? kCaptions[type] : rt.programName, answer);
    }
    rt.out.flush();
    return desktop(rt).messageDialog(rt, text, type, buttons, help);
}

void execShowMessage(Runtime& rt) {
    const std::string text = evalText(rt);
    showMessageBox(rt, text, rt.programName, 0);
}

void execMessageBox(Runtime& rt) {
    const std::string text = evalText(rt);
    const std::string caption = evalText(rt);
    const uint32_t flags = static_cast<uint32_t>(evalTrunc(rt));
    showMessageBox(rt, text, caption, flags);
}

struct DialogArgs {
    std::string text;
    int type, buttons, help;
};

DialogArgs readDialogArgs(Runtime& rt) {
    DialogArgs a;
    a.text = evalText(rt);
    a.type = evalRound(rt);
    a.buttons = evalRound(rt);
    a.help = evalRound(rt);
    return a;
}

void execMessageDlg(Runtime& rt) {
    const DialogArgs a = readDialogArgs(rt);
    showMessageDialog(rt, a.text, a.type, a.buttons, a.help);
}

void messageBoxFn(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const std::string text = evalText(rt);
    const std::string caption = evalText(rt);
    const uint32_t flags = static_cast<uint32_t>(evalTrunc(rt));
    f.pushNumber(showMessageBox(rt, text, caption, flags));
}

void messageDlgFn(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    const DialogArgs a = readDialogArgs(rt);
    f.pushNumber(showMessageDialog(rt, a.text, a.type, a.buttons, a.help));
}

void mouseX(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(rt.events.mouseX);
}

void mouseY(Runtime& rt, EvalFrame& f) {
    f.flag = kindNumber;
    f.pushNumber(rt.events.mouseY);
}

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

void registerWindowStatements(StatementTable& t) {
    t[stDoEvents] = execDoEvents;
    t[stSendMessage] = execSendMessage;
    t[stPostMessage] = execPostMessage;
    t[stDropMessage] = execDropMessage;
    t[stShowMessage] = execShowMessage;
    t[stMessageBox] = execMessageBox;
    t[stMessageDlg] = execMessageDlg;
}

void registerWindowBuiltins(BuiltinTable& t) {
    t[bfMessageBox] = messageBoxFn;
    t[bfMessageDlg] = messageDlgFn;
    t[bfMouseX] = mouseX;
    t[bfMouseY] = mouseY;
    t[bfScreenWidth] = screenWidth;
    t[bfScreenHeight] = screenHeight;
    t[bfMouseScreenX] = mouseScreenX;
    t[bfMouseScreenY] = mouseScreenY;
}

}  // namespace ferry

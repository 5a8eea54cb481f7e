/*
 * Window messages are emulated on top of the Qt event loop. SendMessage carries a message out at
 * once. PostMessage appends it to a FIFO queue and posts one QEvent::User to a single Dispatcher;
 * each such event pops and carries out the oldest queued message. carryOut finds the target by
 * handle among all controls. It lets a form's WindowHook swallow the message, turns close and
 * system commands into form calls, and turns BM_CLICK into a TBitBtn click. WM_QUIT only sets the
 * flag that Terminated() reports.
 */
#include "ui/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <deque>

#include "ui/forms.h"
#include "ui/stdctrls.h"

namespace ui {

namespace {

struct Message {
    uint32_t window, message;
    intptr_t wParam, lParam;
};

std::deque<Message>& queue() {
    static std::deque<Message> q;
    return q;
}

bool g_terminated = false;

// This is a linear search over every control, run for each message. Handle 0 never matches.
TWinControl* windowOf(uint32_t handle) {
    if (handle == 0) return nullptr;
    for (TControl* c : TControl::all())
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Handle() == handle) return w;
    return nullptr;
}

// The result is always 0; SendMessage passes it back unchanged.
intptr_t carryOut(const Message& m) {
    if (m.message == WM_QUIT) {
        g_terminated = true;
        return 0;
    }
    TWinControl* w = windowOf(m.window);
    if (!w) return 0;
    if (auto* form = dynamic_cast<TForm*>(w)) {
        // A hook that returns false consumes the message, so no default handling follows.
        if (form->WindowHook && !form->WindowHook(m.window, m.message, m.wParam, m.lParam)) return 0;
        switch (m.message) {
        case WM_CLOSE: form->Close(); return 0;
        case WM_SYSCOMMAND:
            // The low four bits of wParam are masked off, so values that differ only in those bits
            // select the same command.
            switch (static_cast<uint32_t>(m.wParam) & 0xFFF0) {
            case SC_CLOSE: form->Close(); break;
            case SC_MINIMIZE:
                // Through the window-message hook a minimise command minimises the whole
                // application: every visible form.
                if (form->WindowHook) {
                    for (TForm* f : TForm::forms())
                        if (f->Visible()) f->SetWindowState(1);
                } else {
                    form->SetWindowState(1);
                }
                break;
            case SC_MAXIMIZE: form->SetWindowState(2); break;
            case SC_RESTORE: form->SetWindowState(0); break;
            default: break;
            }
            return 0;
        default: return 0;
        }
    }
    // Windows that are not forms react only to BM_CLICK, and only when they are TBitBtn buttons.
    if (auto* button = dynamic_cast<TBitBtn*>(w); button && m.message == BM_CLICK) button->Click();
    return 0;
}

// One wake-up event per posted message; each carries out the oldest queued message.
class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        // Events and messages are not paired. After DropMessage removes a message, its wake-up
        // event either takes a later message early or finds the queue empty.
        if (queue().empty()) return true;
        // The message is copied and popped before it is carried out, because carryOut may post or
        // drop messages and change the queue.
        const Message m = queue().front();
        queue().pop_front();
        carryOut(m);
        return true;
    }
};

Dispatcher& dispatcher() {
    static Dispatcher* d = new Dispatcher;
    return *d;
}

}  // namespace

intptr_t SendMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) {
    return carryOut({window, message, wParam, lParam});
}

bool PostMessage(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) {
    // Posting to an unknown handle fails; WM_QUIT needs no window. The window is looked up again
    // when the message runs, and the message is ignored if the window has gone by then.
    if (message != WM_QUIT && !windowOf(window)) return false;
    queue().push_back({window, message, wParam, lParam});
    QCoreApplication::postEvent(&dispatcher(), new QEvent(QEvent::User));
    return true;
}

void DropMessage(uint32_t window, uint32_t message) {
    auto& q = queue();
    // Only the first matching message is removed.
    for (auto it = q.begin(); it != q.end(); ++it)
        if (it->window == window && it->message == message) {
            const Message m = *it;
            q.erase(it);
            // A dropped WM_QUIT is posted again at the back of the queue, so a quit can be put off
            // but never cancelled.
            if (m.message == WM_QUIT) PostMessage(m.window, m.message, m.wParam, m.lParam);
            return;
        }
}

bool Terminated() { return g_terminated; }

}  // namespace ui

#include "ui/qt/drive.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "ui/forms.h"
#include "ui/menus.h"
#include "ui/qt/control_impl.h"
#include "ui/qt/menu_impl.h"
#include "ui/qt/text_codec.h"
#include "ui/script/drive_script.h"

namespace ui::drive {

namespace {

struct State {
    script::Script script;
    size_t next = 0;
    bool stopped = false;
    QString answer;                 // for the next dialog
    QPointer<QDialog> openDialog;   // the dialog shown last, while it is open
};

State* g = nullptr;

void pump();

void schedule(int ms) { QTimer::singleShot(ms, Qt::PreciseTimer, qApp, pump); }

void stop(const script::Command& c, const std::string& why) {
    std::fprintf(stderr, "ferry: drive script line %d: %s\n", c.line, why.c_str());
    std::fflush(stderr);
    g->stopped = true;
}

std::string describe(const script::Target& t) {
    if (t.typeName.empty()) return "\"" + t.caption + "\"";
    return t.typeName.rfind('#', 0) == 0 ? t.typeName + ":" + std::to_string(t.index)
                                         : "#" + t.typeName + ":" + std::to_string(t.index);
}

std::string plain(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != '&' || (i + 1 < s.size() && s[i + 1] == '&')) out += s[i];
    return out;
}

TControl* findControl(const script::Target& t) {
    for (TControl* c : TControl::all()) {
        if (t.typeName.empty()) {
            if (c->Caption() == t.caption || plain(c->Caption()) == t.caption) return c;
        } else if (c->ObjectIndex == t.index && (t.typeCode >= 0 ? c->TypeCode == t.typeCode : c->ClassName == t.typeName)) {
            return c;
        }
    }
    return nullptr;
}

// The widget a command aims at: a control's widget, or the open dialog by its title.
QWidget* findWidget(const script::Target& t, bool whole) {
    if (TControl* c = findControl(t)) {
        if (auto* f = dynamic_cast<TForm*>(c)) return whole ? f->impl().widget : f->impl().childHost();
        return c->impl().target();
    }
    if (g->openDialog && t.typeName.empty() && toCodePage(g->openDialog->windowTitle()) == t.caption) return g->openDialog;
    return nullptr;
}

void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget* w, QPoint p, bool right, bool twice) {
    // The widget a person would hit at that point.
    if (QWidget* child = w->childAt(p)) {
        p = child->mapFrom(w, p);
        w = child;
    }
    QPointer<QWidget> guard(w);
    const Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
    mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    if (guard) mouse(w, QEvent::MouseButtonPress, p, b, b);
    if (guard) mouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    if (!twice) return;
    if (guard) mouse(w, QEvent::MouseButtonDblClick, p, b, b);
    if (guard) mouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
}

// Press the left button at `from`, move to `to` and release there; `to` is in the target's
// coordinates when the press happened (the target may move meanwhile).
void drag(QWidget* w, QPoint from, QPoint to) {
    if (QWidget* child = w->childAt(from)) {
        to = child->mapFrom(w, to);
        from = child->mapFrom(w, from);
        w = child;
    }
    const QPoint globalTo = w->mapToGlobal(to);
    QPointer<QWidget> guard(w);
    mouse(w, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    if (guard) mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    if (guard) mouse(w, QEvent::MouseMove, w->mapFromGlobal(globalTo), Qt::NoButton, Qt::LeftButton);
    if (guard) mouse(w, QEvent::MouseButtonRelease, w->mapFromGlobal(globalTo), Qt::LeftButton, Qt::NoButton);
}

int qtKey(const script::KeyStroke& k) {
    const int vk = k.virtualKey;
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
    switch (vk) {
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x09: return Qt::Key_Tab;
    case 0x20: return Qt::Key_Space;
    case 0x08: return Qt::Key_Backspace;
    case 0x2E: return Qt::Key_Delete;
    case 0x2D: return Qt::Key_Insert;
    case 0x24: return Qt::Key_Home;
    case 0x23: return Qt::Key_End;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    default: break;
    }
    // Punctuation: the character's own key.
    return k.character ? QChar(static_cast<unsigned char>(k.character)).unicode() : static_cast<int>(Qt::Key_unknown);
}

void key(QWidget* w, const script::KeyStroke& k) {
    // Keys go where a person's would: to the target when it takes the focus, else to the
    // control with the focus in the target's window (or the window itself).
    QWidget* receiver = w;
    if (w->focusPolicy() != Qt::NoFocus) {
        w->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* focus = w->window()->focusWidget()) {
        receiver = focus;
    } else {
        receiver = w->window();
    }
    Qt::KeyboardModifiers mods;
    if (k.shift) mods |= Qt::ShiftModifier;
    if (k.ctrl) mods |= Qt::ControlModifier;
    if (k.alt) mods |= Qt::AltModifier;
    const QString text = k.character ? fromCodePage(std::string(1, k.character)) : QString();
    QPointer<QWidget> guard(receiver);
    // Menu shortcuts take the path of real input: a shortcut override first.
    QKeyEvent override(QEvent::ShortcutOverride, qtKey(k), mods, text);
    QApplication::sendEvent(receiver, &override);
    bool taken = false;
    if (!override.isAccepted())
        taken = chooseMenuShortcut(receiver->window(), QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(qtKey(k)))));
    if (taken) return;
    QKeyEvent press(QEvent::KeyPress, qtKey(k), mods, text);
    if (guard) QApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey(k), mods, text);
    if (guard) QApplication::sendEvent(receiver, &release);
}

bool pressDialogButton(QDialog* d, QString caption) {
    caption.remove('&');
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->objectName().compare(caption, Qt::CaseInsensitive) == 0 ||
            b->text().remove('&').compare(caption, Qt::CaseInsensitive) == 0) {
            if (b->isEnabled()) b->click();
            return true;
        }
    return false;
}

void execute(const script::Command& c) {
    using script::Kind;
    if (c.kind == Kind::Answer) {
        const QString caption = fromCodePage(c.text);
        if (g->openDialog && g->openDialog->isVisible()) {
            if (!pressDialogButton(g->openDialog, caption)) stop(c, "the dialog has no button \"" + c.text + "\"");
        } else {
            g->answer = caption;
        }
        return;
    }
    if (c.kind == Kind::Menu) {
        std::string error;
        if (!ChooseMenuPath(c.text, error)) stop(c, error);
        return;
    }
    // An open popup menu takes the input as it would a person's: a click anywhere closes it
    // (and goes no further), Esc closes it, other keys stay in the menu.
    if (OpenPopup() && c.kind != Kind::Snap) {
        if (c.kind == Kind::Click || c.kind == Kind::DblClick || c.kind == Kind::Drag || c.kind == Kind::Close ||
            (c.kind == Kind::Key && script::parseKey(c.text)->virtualKey == 0x1B))
            ClosePopup();
        return;
    }
    QWidget* w = findWidget(c.target, c.kind == Kind::Snap || c.kind == Kind::Close);
    if (!w) {
        stop(c, "no target " + describe(c.target));
        return;
    }
    switch (c.kind) {
    case Kind::Click:
    case Kind::DblClick: {
        const QPoint p = c.hasPoint ? QPoint(c.x, c.y) : QPoint(w->width() / 2, w->height() / 2);
        click(w, p, c.right, c.kind == Kind::DblClick);
        break;
    }
    case Kind::Drag: drag(w, QPoint(c.x, c.y), QPoint(c.toX, c.toY)); break;
    case Kind::Key: key(w, *script::parseKey(c.text)); break;
    case Kind::Type:
        for (char ch : c.text) {
            script::KeyStroke k = *script::parseKey(std::string(1, ch));
            key(w, k);
        }
        break;
    case Kind::Close: {
        QCloseEvent e;
        QApplication::sendEvent(w->window(), &e);
        break;
    }
    case Kind::Snap:
        if (!w->grab().save(QString::fromLocal8Bit(c.text.c_str()), "PNG")) stop(c, "cannot write " + c.text);
        break;
    default: break;
    }
}

// Hands out the next command. The next step is scheduled before the command runs, so that
// a loop the command starts (a modal form, a dialog) receives the commands after it.
void pump() {
    if (!g || g->stopped || g->next >= g->script.commands.size()) return;
    const script::Command& c = g->script.commands[g->next++];
    if (c.kind == script::Kind::Wait) {
        schedule(c.milliseconds);
        return;
    }
    schedule(0);
    execute(c);
}

}  // namespace

void start(const std::string& path) {
    g = new State;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ferry: cannot read the drive script %s\n", path.c_str());
        g->stopped = true;
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    g->script = script::parse(text.str());
    if (!g->script.error.empty()) {
        // The commands before the bad line still run; the script stops at it.
        std::fprintf(stderr, "ferry: drive script %s\n", g->script.error.c_str());
    }
    schedule(0);
}

bool active() { return g && !g->stopped; }

QString takeAnswer() {
    if (!g) return {};
    QString a = g->answer;
    g->answer.clear();
    return a;
}

void dialogShown(QDialog* dialog) {
    if (!g) return;
    g->openDialog = dialog;
    const QString answer = takeAnswer();
    if (answer.isEmpty()) return;
    QPointer<QDialog> d(dialog);
    QTimer::singleShot(0, dialog, [d, answer] {
        if (d && !pressDialogButton(d, answer))
            std::fprintf(stderr, "ferry: drive script: the dialog has no button \"%s\"\n", toCodePage(answer).c_str());
    });
}

}  // namespace ui::drive

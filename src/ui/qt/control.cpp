/*
 * Holds the machinery every control shares: a registry of live controls, one handle counter,
 * parent, child and tab-order lists, alignment of children, and the translation of toolkit mouse
 * and key events into control events. Each control's widget carries a property pointing back at
 * its TControl, so controlOf can find the control from any widget inside it. Widget subclasses
 * call the route helpers from their mouse handlers, trying the drag helpers first. One
 * application-wide filter swallows input to blocked windows and sends each key once to routeKey.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <algorithm>

#include "ui/forms.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/qt/control_impl.h"
#include "ui/qt/text_codec.h"
#include "ui/stdctrls.h"

namespace ui {

namespace {

// Every constructed control, in construction order; the destructor takes it out.
std::vector<TControl*>& registry() {
    static std::vector<TControl*> all;
    return all;
}

// The windows whose input the filter swallows.
QSet<const QWidget*>& blocked() {
    static QSet<const QWidget*> set;
    return set;
}

}  // namespace

QColor toQColor(TColor c) {
    const uint32_t rgb = colorToRgb(c);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

uint32_t NewHandle() {
    // Handles step by 2 from 0x10002 (0x10002, 0x10004, ...), and one counter serves controls,
    // canvases and fonts alike.
    static uint32_t next = 0x10002;
    const uint32_t h = next;
    next += 2;
    return h;
}

TControl::TControl(const char* className, int typeCode) : ClassName(className), TypeCode(typeCode) {
    registry().push_back(this);
}

TControl::~TControl() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<TControl*>& TControl::all() { return registry(); }

// Takes ownership of the widget state and tags the widget for controlOf.
void TControl::attach(std::unique_ptr<Impl> impl) {
    impl_ = std::move(impl);
    bindWidget(this, impl_->widget);
}

namespace {

// The parent places its aligned children again; a form with AutoScroll follows its
// controls' extent.
void controlsChanged(TWinControl* parent) {
    // A null parent does nothing.
    if (!parent) return;
    parent->Realign();
    if (auto* form = dynamic_cast<TForm*>(parent)) form->ControlsChanged();
}

// The toolkit's focus chain follows the parent's tab order.
void applyTabOrder(const std::vector<TWinControl*>& list) {
    // Chaining each neighbouring pair orders the whole list.
    for (size_t i = 1; i < list.size(); ++i) QWidget::setTabOrder(list[i - 1]->impl().widget, list[i]->impl().widget);
}

}  // namespace

void TControl::SetParent(TWinControl* parent) {
    auto* self = dynamic_cast<TWinControl*>(this);
    // The old parent forgets the control first and re-aligns. Moving between parents, or setting
    // the same parent again, therefore puts the control last in the new lists.
    if (parent_) {
        auto& kids = parent_->children_;
        kids.erase(std::remove(kids.begin(), kids.end(), this), kids.end());
        auto& tabs = parent_->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), self), tabs.end());
        controlsChanged(parent_);
    }
    parent_ = parent;
    // A control without an Impl records the parent but joins none of its lists.
    if (!impl_) return;
    QWidget* w = impl_->widget;
    if (parent) {
        parent->children_.push_back(this);
        // Only windowed controls whose widget accepts focus join the tab list.
        if (self && w->focusPolicy() != Qt::NoFocus) parent->tabList_.push_back(self);
        w->setParent(parent->impl().childHost());
        w->setGeometry(left_, top_, width_, height_);
        // A new parent hides the widget; it shows again if the control is visible.
        w->setVisible(visible_);
        controlsChanged(parent);
    } else {
        // Without a parent the widget is hidden, so it does not show as a window of its own.
        w->setParent(nullptr);
        w->hide();
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes become 0. The parent then re-aligns, which can call back into SetBounds for
    // aligned children.
    left_ = left, top_ = top, width_ = std::max(width, 0), height_ = std::max(height, 0);
    if (impl_) impl_->widget->setGeometry(left_, top_, width_, height_);
    controlsChanged(parent_);
}

void TControl::SetVisible(bool v) {
    visible_ = v;
    // A parentless widget stays hidden whatever Visible says; SetParent applies the stored value
    // once a parent exists.
    if (impl_ && parent_) impl_->widget->setVisible(v);
    controlsChanged(parent_);
}

void TControl::SetEnabled(bool v) {
    enabled_ = v;
    if (impl_) impl_->widget->setEnabled(v);
}

void TControl::SetCaption(const std::string& text) {
    caption_ = text;
    captionChanged();
}

void TControl::SetColor(TColor c) {
    color_ = c;
    if (impl_) {
        // Sets both the Window and Button roles, so plain and button-like widgets take the colour.
        QPalette p = impl_->widget->palette();
        p.setColor(QPalette::Window, toQColor(c));
        p.setColor(QPalette::Button, toQColor(c));
        impl_->widget->setPalette(p);
        impl_->widget->update();
    }
}

void TControl::SetHint(const std::string& h) {
    hint_ = h;
    // The hint text is kept while ShowHint is off, so SetShowHint can bring the tooltip back.
    if (impl_) impl_->widget->setToolTip(showHint_ ? fromCodePage(h) : QString());
}

void TControl::SetShowHint(bool v) {
    showHint_ = v;
    SetHint(hint_);
}

void TControl::SetCursor(int c) { cursor_ = c; }

void TControl::SetFont(const FontAttributes& f) {
    font_ = f;
    if (!impl_) return;
    QFont q(fromCodePage(f.Name));
    // Sizes here are in points, unlike the canvas, which turns Size into pixels; sizes below 1
    // become 1.
    q.setPointSize(std::max(f.Size, 1));
    q.setBold(f.Style & 1);
    q.setItalic(f.Style & 2);
    q.setUnderline(f.Style & 4);
    q.setStrikeOut(f.Style & 8);
    q.setStyleStrategy(QFont::NoAntialias);
    impl_->widget->setFont(q);
    QPalette p = impl_->widget->palette();
    p.setColor(QPalette::WindowText, toQColor(f.Color));
    p.setColor(QPalette::ButtonText, toQColor(f.Color));
    impl_->widget->setPalette(p);
    impl_->widget->update();
}

void TControl::SetAlign(int a) {
    align_ = a;
    controlsChanged(parent_);
}

uint32_t TControl::CanvasHandle() {
    // Allocated on first request and kept, so a control reports the same handle every time.
    if (!canvasHandle_) canvasHandle_ = NewHandle();
    return canvasHandle_;
}

void TControl::DragMove() {
    // Works only while the left button is held on a control with a parent. From then on
    // routeDragMove moves the control, and a button's sunken look is released.
    if (!impl_ || !impl_->leftDown || !parent_) return;
    impl_->moving = true;
    if (auto* b = qobject_cast<QAbstractButton*>(impl_->widget)) b->setDown(false);
}

void TWinControl::Realign() {
    // SetBounds on a child calls back here through controlsChanged; aligning_ turns those calls
    // away.
    if (aligning_) return;
    const bool any = std::any_of(children_.begin(), children_.end(), [](TControl* c) { return c->align_ && c->visible_; });
    if (!any) return;
    aligning_ = true;
    int l = 0, t = 0, r = ClientWidth(), b = ClientHeight();
    // Passes run top (1), bottom (2), left (3), right (4) and then client (5), each shrinking the
    // free rectangle. Take a 200x100 client area with a 20-high top child, a 50-wide left child
    // and a client child: they get (0,0,200,20), (0,20,50,80) and (50,20,150,80) as left, top,
    // width, height.
    for (int which = 1; which <= 5; ++which)
        for (TControl* c : children_) {
            if (c->align_ != which || !c->visible_) continue;
            const int w = c->width_, h = c->height_;
            switch (which) {
            case 1: c->SetBounds(l, t, r - l, h), t += h; break;
            case 2: c->SetBounds(l, b - h, r - l, h), b -= h; break;
            case 3: c->SetBounds(l, t, w, b - t), l += w; break;
            case 4: c->SetBounds(r - w, t, w, b - t), r -= w; break;
            default: c->SetBounds(l, t, r - l, b - t); break;
            }
        }
    aligning_ = false;
}

int TWinControl::TabOrder() const {
    // -1 with no parent, or when the control is not in the tab list.
    if (!parent_) return -1;
    const auto& tabs = parent_->tabList_;
    const auto it = std::find(tabs.begin(), tabs.end(), this);
    return it == tabs.end() ? -1 : static_cast<int>(it - tabs.begin());
}

void TWinControl::SetTabOrder(int position) {
    const int now = TabOrder();
    if (now < 0) return;
    auto& tabs = parent_->tabList_;
    // Out-of-range positions clamp: with three entries, 9 becomes 2 and -1 becomes 0.
    position = std::clamp(position, 0, static_cast<int>(tabs.size()) - 1);
    tabs.erase(tabs.begin() + now);
    tabs.insert(tabs.begin() + position, this);
    applyTabOrder(tabs);
}

uint32_t TControl::FontHandle() {
    if (!fontHandle_) fontHandle_ = NewHandle();
    return fontHandle_;
}

const std::vector<std::string>& FontFamilies() {
    // Built once on first use and sorted case-insensitively, with "Default" ahead of the real
    // families.
    static const std::vector<std::string> families = [] {
        QStringList list = QFontDatabase::families();
        std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        std::vector<std::string> out{"Default"};
        for (const QString& f : list) out.push_back(toCodePage(f));
        return out;
    }();
    return families;
}

void TControl::Repaint() {
    if (impl_) impl_->widget->repaint();
}

TControl* controlOf(const QWidget* w) {
    // Walks up to the nearest tagged widget, stopping at the window's top widget.
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property("ferryControl");
        if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
        if (w->isWindow()) break;
    }
    return nullptr;
}

void bindWidget(TControl* c, QWidget* w) { w->setProperty("ferryControl", QVariant::fromValue<void*>(c)); }

ShiftCode shiftCode(Qt::KeyboardModifiers m) {
    // Shift adds 256, Alt 16 and Ctrl 1, so Ctrl+Shift gives 257.
    return (m & Qt::ShiftModifier ? 256 : 0) | (m & Qt::AltModifier ? 16 : 0) | (m & Qt::ControlModifier ? 1 : 0);
}

TMouseButton mouseButton(Qt::MouseButton b) {
    // Any button other than right or middle counts as left.
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

void routeMousePress(TControl* c, QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        // The press point feeds DragMove and routeDragMove, which keep that point under the
        // pointer.
        c->impl().leftDown = true;
        c->impl().holdAt = p;
    }
    if (c->OnMouseDown) c->OnMouseDown(c, mouseButton(e->button()), shiftCode(e->modifiers()), p.x(), p.y());
}

// A right-button release opens the control's popup menu (when AutoPopup) after OnMouseUp.
void routeMouseRelease(TControl* c, QMouseEvent* e, bool clickHere) {
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) c->impl().leftDown = false;
    // OnClick is raised here only when the caller asks with clickHere, and only for the left
    // button.
    if (clickHere && e->button() == Qt::LeftButton && c->OnClick) c->OnClick(c);
    if (c->OnMouseUp) c->OnMouseUp(c, mouseButton(e->button()), shiftCode(e->modifiers()), p.x(), p.y());
    // The popup opens after OnMouseUp, at the release point in screen coordinates.
    if (e->button() == Qt::RightButton && c->PopupMenu && c->PopupMenu->AutoPopup) {
        const QPoint at = e->globalPosition().toPoint();
        c->PopupMenu->Popup(at.x(), at.y());
    }
}

bool routeDragPress(TControl* c, QMouseEvent* e) {
    // Only drag mode 1 with the left button starts a drag; returning true tells the caller to skip
    // its own press handling.
    if (c->DragMode != 1 || e->button() != Qt::LeftButton) return false;
    c->impl().dragging = true;
    if (c->OnStartDrag) c->OnStartDrag(c);
    return true;
}

bool routeDragMove(TControl* c, QMouseEvent* e) {
    TControl::Impl& im = c->impl();
    // While dragging, moves are swallowed and raise no OnMouseMove.
    if (im.dragging) return true;
    if (!im.moving) return false;
    // The pointer keeps its hold on the control: the control's corner follows it.
    const QPoint inParent = im.widget->mapToParent(e->position().toPoint());
    // Held at (10,5) with the pointer at (110,55) in the parent, the control's corner goes to
    // (100,50).
    c->SetBounds(inParent.x() - im.holdAt.x(), inParent.y() - im.holdAt.y(), c->Width(), c->Height());
    return true;
}

bool routeDragRelease(TControl* c, QMouseEvent* e) {
    TControl::Impl& im = c->impl();
    // Other buttons are swallowed while a drag or move runs. A left release ends a move without
    // any event, or ends a drag with OnEndDrag at the release point.
    if (e->button() != Qt::LeftButton) return im.dragging || im.moving;
    im.leftDown = false;
    if (im.moving) {
        im.moving = false;
        return true;
    }
    if (!im.dragging) return false;
    im.dragging = false;
    const QPoint p = e->position().toPoint();
    if (c->OnEndDrag) c->OnEndDrag(c, p.x(), p.y());
    return true;
}

void routeMouseMove(TControl* c, QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (c->OnMouseMove) c->OnMouseMove(c, shiftCode(e->modifiers()), p.x(), p.y());
}

void routeDoubleClick(TControl* c, QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // A double click raises OnDblClick, then OnMouseDown as a second press.
    if (c->OnDblClick) c->OnDblClick(c);
    if (c->OnMouseDown) c->OnMouseDown(c, mouseButton(e->button()), shiftCode(e->modifiers()), p.x(), p.y());
}

int virtualKey(const QKeyEvent* e) {
    const int k = e->key();
    // The toolkit's letter and digit key codes equal their uppercase ASCII; F1 to F24 count up
    // from 0x70, so F5 gives 0x74. Each punctuation key gives one code for both its plain and its
    // shifted character, and unlisted keys give 0.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // uppercase ASCII
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    // Shifted digits keep their digit key.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
    }
}

int keyCharacter(const QKeyEvent* e) {
    const int k = e->key();
    // Ctrl with a letter gives its control character (Ctrl+C gives 3), and Alt combinations give
    // none. Any other text must be one byte in the code page and at least 32.
    if ((e->modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z) return k - Qt::Key_A + 1;
    if (e->modifiers() & Qt::AltModifier) return 0;
    if (k == Qt::Key_Return || k == Qt::Key_Enter) return 13;
    if (k == Qt::Key_Escape) return 27;
    if (k == Qt::Key_Backspace) return 8;
    if (k == Qt::Key_Tab) return 9;
    const std::string t = toCodePage(e->text());
    if (t.size() != 1) return 0;
    const unsigned char c = static_cast<unsigned char>(t[0]);
    return c >= 32 ? c : 0;
}

void blockWindow(QWidget* window, bool block) {
    if (block)
        blocked().insert(window);
    else
        blocked().remove(window);
}

bool windowBlocked(const QWidget* window) { return blocked().contains(window); }

namespace {

// Close counts as input, so closing a blocked window is swallowed too.
bool isInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

TForm* formOfWindow(const QWidget* window) {
    // A linear search of TForm::forms() for the form whose widget has this window.
    for (TForm* f : TForm::forms())
        if (f->impl().widget->window() == window) return f;
    return nullptr;
}

void clickButton(TControl* c) {
    if (auto* b = dynamic_cast<TBitBtn*>(c)) b->Click();
}

// The keys of a form's window: key preview, the control's own key events, Enter for the
// default button (or the focused one) and Esc for the cancel button.
bool routeKey(QObject* target, QKeyEvent* e, bool press) {
    auto* w = qobject_cast<QWidget*>(target);
    if (!w) return false;
    TForm* form = formOfWindow(w->window());
    if (!form) return false;
    TControl* ctl = controlOf(w);
    // Auto-repeated releases are swallowed; only presses repeat.
    if (!press && e->isAutoRepeat()) return true;
    int vk = virtualKey(e);
    const ShiftCode shift = shiftCode(e->modifiers());
    // Keys of the form's own window (no control has the focus) go through its message hook.
    if (!ctl || ctl == form) {
        ctl = form;
        const int ch = press ? keyCharacter(e) : 0;
        // A false return from PassMessage swallows the key. WM_CHAR is passed only for presses
        // that yield a character.
        if (!form->PassMessage(press ? WM_KEYDOWN : WM_KEYUP, vk, press ? 1 : static_cast<int32_t>(0xC0000001u)) ||
            (ch && !form->PassMessage(WM_CHAR, ch, 1)))
            return true;
    }
    // Raises OnKeyDown and OnKeyPress on a press and OnKeyUp on a release, skipping events whose
    // code is 0.
    auto keyEvents = [&](TControl* c) {
        if (!c) return;
        if (press) {
            if (c->OnKeyDown && vk) c->OnKeyDown(c, vk, shift);
            int ch = keyCharacter(e);
            if (c->OnKeyPress && ch) c->OnKeyPress(c, ch);
        } else if (c->OnKeyUp && vk) {
            c->OnKeyUp(c, vk, shift);
        }
    };
    // With KeyPreview, the form's handlers run before the focused control's.
    if (form->KeyPreview && ctl != form) keyEvents(form);
    keyEvents(ctl);
    // Releases are never consumed here, so the widget still gets them.
    if (!press) return false;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter on a focused button clicks that button, otherwise the form's default button; Esc
        // clicks the cancel button. Either one consumes the key, and with no such button the key
        // goes on to the widget.
        TControl* b = dynamic_cast<TBitBtn*>(ctl) ? ctl : form->DefaultButton();
        if (b) {
            clickButton(b);
            return true;
        }
    } else if (e->key() == Qt::Key_Escape) {
        if (TControl* b = form->CancelButton()) {
            clickButton(b);
            return true;
        }
    }
    return false;
}

class InputFilter : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (!isInput(e->type()) || !target->isWidgetType()) return false;
        const QWidget* window = static_cast<QWidget*>(target)->window();
        if (windowBlocked(window)) return true;  // as a disabled window ignores a person
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            // Once per key: at the window's focus widget, or the window when none has it
            // (the key then propagates to the parents without being handled again).
            const QWidget* focus = window->focusWidget();
            const QWidget* first = focus ? focus : window;
            if (target != first) return false;
            return routeKey(target, static_cast<QKeyEvent*>(e), e->type() == QEvent::KeyPress);
        }
        return false;
    }
};

}  // namespace

void installInputFilter() {
    // Installed once per process; later calls return at once.
    static InputFilter* filter = nullptr;
    if (filter) return;
    filter = new InputFilter;
    qApp->installEventFilter(filter);
}

}  // namespace ui

#include "ui/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/qt/control_impl.h"
#include "ui/qt/menu_impl.h"
#include "ui/qt/text_codec.h"
#include "ui/stdctrls.h"

namespace ui {

namespace {

std::vector<TForm*>& formList() {
    static std::vector<TForm*> forms;
    return forms;
}

// The window message of a mouse event (WM_LBUTTONDOWN + offset for up and double-click,
// the right and middle buttons further on), its key-state wParam and its point lParam.
uint32_t mouseMessage(const QMouseEvent* e, uint32_t offset) {
    const uint32_t button = e->button() == Qt::RightButton ? 3 : e->button() == Qt::MiddleButton ? 6 : 0;
    return WM_LBUTTONDOWN + button + offset;
}
intptr_t mouseKeys(const QMouseEvent* e) {
    const Qt::MouseButtons b = e->buttons();
    const Qt::KeyboardModifiers m = e->modifiers();
    uint32_t keys = 0;
    if (b & Qt::LeftButton) keys |= MK_LBUTTON;
    if (b & Qt::RightButton) keys |= MK_RBUTTON;
    if (b & Qt::MiddleButton) keys |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (m & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}
intptr_t mousePoint(const QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    return MakeLParam(p.x(), p.y());
}

// The client area: copies the form's surface to the screen and turns mouse input into the
// form's events, each first offered to the form's window-message hook as its message.
class FormClient : public QWidget {
public:
    FormClient(TForm* form, Surface& surface) : form_(form), surface_(surface) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        const QImage image(reinterpret_cast<const uchar*>(surface_.data()), surface_.width(), surface_.height(),
                           surface_.width() * 4, QImage::Format_RGB32);
        p.drawImage(e->rect().topLeft(), image, e->rect());
    }
    void resizeEvent(QResizeEvent*) override {
        surface_.growTo(width(), height(), colorToPixel(form_->Color()));
        if (auto* area = findChild<QMdiArea*>(QString(), Qt::FindDirectChildrenOnly)) area->setGeometry(rect());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (form_->PassMessage(mouseMessage(e, 0), mouseKeys(e), mousePoint(e))) routeMousePress(form_, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!form_->PassMessage(mouseMessage(e, 1), mouseKeys(e), mousePoint(e))) return;
        routeMouseRelease(form_, e, rect().contains(e->position().toPoint()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (form_->PassMessage(WM_MOUSEMOVE, mouseKeys(e), mousePoint(e))) routeMouseMove(form_, e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (form_->PassMessage(mouseMessage(e, 2), mouseKeys(e), mousePoint(e))) routeDoubleClick(form_, e);
    }

private:
    TForm* form_;
    Surface& surface_;
};

// The top-level window: an optional menu bar above the client area. Closing it by the
// window manager runs the form's close flow instead of Qt's.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form) : form_(form) {}
    // Whether the window can be seen (mapped and not minimised), and whether a show is on its
    // way: the window coming into sight after being out of it (a restore, a map) runs the
    // paint cycle, except for the show's own coming into sight, which has its paint cycle.
    // Exposes while the window stays in sight (X sends them for a resize, which has its own
    // paint cycle, and for a part no longer covered) need none: the picture is all there.
    bool inSight = false;
    bool showing = false;

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (form_->PassMessage(WM_CLOSE, 0, 0)) form_->Close();
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::WinIdChange && windowHandle()) windowHandle()->installEventFilter(this);
        return QWidget::event(e);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Expose || o != windowHandle()) return false;
        const bool now = windowHandle()->isExposed();
        if (now && !inSight) {
            if (showing)
                showing = false;
            else
                form_->PaintLater();
        }
        inSight = now;
        return false;
    }
    void resizeEvent(QResizeEvent* e) override;

private:
    TForm* form_;
};

struct FormImpl : TControl::Impl {
    FormWindow* window = nullptr;
    FormClient* client = nullptr;
    QScrollArea* scroller = nullptr;  // holds the client; scroll bars only with AutoScroll
    QMdiArea* mdiArea = nullptr;      // an MDI frame's client window
    QMdiSubWindow* mdiFrame = nullptr;  // an MDI child's frame inside its MDI frame form
    QVBoxLayout* layout = nullptr;
    QElapsedTimer sinceFlush;
    QWidget* childHost() override { return client; }
};

FormImpl& implOf(const TForm& f) { return static_cast<FormImpl&>(f.impl()); }

}  // namespace

struct FormAccess {
    // A person (or the window manager) resized the window: the form takes the new size, the
    // hook sees WM_SIZE, OnResize runs and the paint cycle follows.
    static void resizedOutside(TForm& f, QSize client) {
        if (client.width() == f.ClientWidth() && client.height() == f.ClientHeight()) return;
        f.width_ = client.width() + TForm::kFrameWidth;
        f.height_ = client.height() + f.frameHeight();
        f.surface_.growTo(client.width(), client.height(), colorToPixel(f.color_));
        f.Realign();
        if (f.PassMessage(WM_SIZE, 0, MakeLParam(client.width(), client.height())) && f.OnResize) f.OnResize(&f);
        f.PaintLater();
    }
    static void surfaceChanged(TForm& f) {
        FormImpl& im = implOf(f);
        const TRect d = f.surface_.takeDirty();
        if (d.empty() || !im.client->isVisible()) return;
        const QRect r(d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top);
        // Drawing shows at once even in loops that process no messages, at most every 16 ms.
        if (!im.sinceFlush.isValid() || im.sinceFlush.elapsed() >= 16) {
            im.client->repaint(r);
            im.sinceFlush.restart();
        } else {
            im.client->update(r);
        }
    }
};

void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!e->spontaneous() || !form_->Visible()) return;
    FormAccess::resizedOutside(*form_, implOf(*form_).scroller->viewport()->size());
}

TForm::TForm()
    : TWinControl("TForm", 30), canvas_(surface_, [this] { FormAccess::surfaceChanged(*this); }) {
    auto impl = std::make_unique<FormImpl>();
    impl->window = new FormWindow(this);
    impl->layout = new QVBoxLayout(impl->window);
    impl->layout->setContentsMargins(0, 0, 0, 0);
    impl->layout->setSpacing(0);
    impl->scroller = new QScrollArea;
    impl->scroller->setFrameShape(QFrame::NoFrame);
    impl->scroller->setWidgetResizable(true);
    impl->scroller->setFocusPolicy(Qt::NoFocus);
    impl->scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    impl->scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    impl->client = new FormClient(this, surface_);
    impl->scroller->setWidget(impl->client);
    impl->layout->addWidget(impl->scroller);
    impl->widget = impl->window;
    handle_ = NewHandle();
    visible_ = false;
    color_ = systemColor(15);
    left_ = 0, top_ = 0, width_ = 320 + kFrameWidth, height_ = 240 + kFrameHeight;
    impl->window->resize(320, 240);
    surface_.resize(320, 240, colorToPixel(color_));
    attach(std::move(impl));
    bindWidget(this, implOf(*this).client);
    formList().push_back(this);
    installInputFilter();
}

TForm::~TForm() {
    auto& l = formList();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<TForm*>& TForm::forms() { return formList(); }

void TForm::SetBounds(int left, int top, int width, int height) {
    const bool resized = width != width_ || height != height_;
    left_ = left, top_ = top, width_ = std::max(width, kFrameWidth), height_ = std::max(height, frameHeight());
    FormImpl& im = implOf(*this);
    const int menuHeight = menu_ ? im.window->layout()->menuBar() ? im.window->layout()->menuBar()->sizeHint().height() : 0 : 0;
    QWidget* frame = im.mdiFrame ? static_cast<QWidget*>(im.mdiFrame) : im.window;
    frame->move(left_, top_);
    if (im.mdiFrame)
        im.mdiFrame->resize(width_, height_);
    else
        im.window->resize(ClientWidth(), ClientHeight() + menuHeight);
    surface_.growTo(ClientWidth(), ClientHeight(), colorToPixel(color_));
    if (!resized) return;
    Realign();
    // Size changes by the program raise OnResize at once, as a person's do; the hook sees
    // WM_SIZE first.
    if (PassMessage(WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight())) && OnResize) OnResize(this);
    updateScrollExtent();
    if (visible_) PaintLater();
}

int TForm::ClientWidth() const { return width_ - kFrameWidth; }
int TForm::ClientHeight() const { return height_ - frameHeight(); }
void TForm::SetClientWidth(int v) { SetBounds(left_, top_, v + kFrameWidth, height_); }
void TForm::SetClientHeight(int v) { SetBounds(left_, top_, width_, v + frameHeight()); }

void TForm::SetVisible(bool v) {
    if (freed_ && v) return;
    const bool was = visible_;
    visible_ = v;
    FormImpl& im = implOf(*this);
    if (v) {
        im.window->setWindowTitle(fromCodePage(caption_));
        if (!was) im.window->showing = true;
        updateScrollExtent();
        im.window->show();
        if (im.mdiFrame) im.mdiFrame->show();
        im.window->raise();
        im.window->activateWindow();
        if (!was) {
            if (OnShow) OnShow(this);
            if (OnPaint) Repaint();
        }
    } else {
        if (im.mdiFrame) im.mdiFrame->hide();
        im.window->hide();
        im.window->inSight = false;
    }
}

// A new colour repaints the whole client area in it, as the form's background erase does.
void TForm::SetColor(TColor c) {
    color_ = c;
    std::fill(surface_.data(), surface_.data() + size_t(surface_.width()) * surface_.height(), colorToPixel(c));
    surface_.touch(0, 0, surface_.width(), surface_.height());
    FormAccess::surfaceChanged(*this);
    implOf(*this).client->update();
}

void TForm::SetEnabled(bool v) {
    enabled_ = v;
    implOf(*this).window->setEnabled(v);
}

void TForm::SetBorderStyle(int s) {
    borderStyle_ = s;
    captionHidden_ = false;  // a new border style brings its caption back
    applyWindowFlags();
    FormImpl& im = implOf(*this);
    if (s == 1 || s == 3 || s == 4) im.window->setFixedSize(im.window->size());
    else im.window->setMinimumSize(0, 0), im.window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The window flags of the border style, the caption bar, the form style and the border icons.
void TForm::applyWindowFlags() {
    FormImpl& im = implOf(*this);
    if (im.mdiFrame) return;  // an MDI child's frame is the MDI area's
    Qt::WindowFlags f = Qt::Window;
    if (borderStyle_ == 3) f = Qt::Dialog;
    if (borderStyle_ == 4 || borderStyle_ == 5) f = Qt::Tool;
    if (borderStyle_ == 0 || captionHidden_) f |= Qt::FramelessWindowHint;
    if (formStyle_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
    if (borderIcons_ != 7) {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons_ & (1 << biSystemMenu)) {
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (borderIcons_ & (1 << biMinimize)) f |= Qt::WindowMinimizeButtonHint;
            if (borderIcons_ & (1 << biMaximize)) f |= Qt::WindowMaximizeButtonHint;
        }
        if (borderIcons_ & (1 << biHelp)) f |= Qt::WindowContextHelpButtonHint;
    }
    if (im.window->windowFlags() == f) return;
    const bool shown = im.window->isVisible();
    im.window->setWindowFlags(f);
    if (shown) im.window->show();  // new window flags hide the window
}

void TForm::HideCaption() {
    if (borderStyle_ == 0 || captionHidden_) return;
    const int height = height_;
    if (borderStyle_ != 4 && borderStyle_ != 5) {
        captionHidden_ = true;  // a tool window keeps its caption
        applyWindowFlags();
    }
    SetBounds(left_, top_, width_, height - kCaptionHeight);
    Repaint();
}

void TForm::ShowCaption() {
    if (borderStyle_ == 0 || !captionHidden_) return;
    const int height = height_;
    captionHidden_ = false;
    applyWindowFlags();
    SetBounds(left_, top_, width_, height + kCaptionHeight);
    Repaint();
}

void TForm::SetBorderIcons(int icons) {
    borderIcons_ = icons & 0xF;
    applyWindowFlags();
}

void TForm::IconChanged() {
    const QImage image(reinterpret_cast<const uchar*>(icon_.image.data()), icon_.image.width(), icon_.image.height(),
                       icon_.image.width() * 4, QImage::Format_ARGB32);
    implOf(*this).window->setWindowIcon(icon_.empty() ? QIcon() : QIcon(QPixmap::fromImage(image.copy())));
}

void TForm::SetOwnerForm(TForm* owner) {
    FormImpl& im = implOf(*this);
    if (im.mdiFrame || (owner && owner == this)) return;
    const bool shown = im.window->isVisible();
    const Qt::WindowFlags f = im.window->windowFlags();
    im.window->setParent(owner ? implOf(*owner).window : nullptr, f);
    if (shown) im.window->show();
}

void TForm::SetShape(const std::vector<TRect>& rectangles) {
    FormImpl& im = implOf(*this);
    if (rectangles.empty()) {
        im.window->clearMask();
        return;
    }
    QRegion region;
    for (const TRect& r : rectangles) region += QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    im.window->setMask(region);
    im.window->update();
}

void TForm::SetAutoScroll(bool on) {
    autoScroll_ = on;
    FormImpl& im = implOf(*this);
    const Qt::ScrollBarPolicy p = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    im.scroller->setHorizontalScrollBarPolicy(p);
    im.scroller->setVerticalScrollBarPolicy(p);
    updateScrollExtent();
}

// With AutoScroll the client area is as large as the controls need, so the scroll bars
// reach every control; without, it is the window's.
void TForm::updateScrollExtent() {
    FormImpl& im = implOf(*this);
    QSize extent(0, 0);
    if (autoScroll_)
        for (TControl* c : children_)
            if (c->Visible()) extent = extent.expandedTo(QSize(c->Left() + c->Width(), c->Top() + c->Height()));
    im.client->setMinimumSize(extent);
    surface_.growTo(std::max(extent.width(), ClientWidth()), std::max(extent.height(), ClientHeight()), colorToPixel(color_));
}

// An MDI frame's client window fills its client area below the frame's own controls; an MDI
// child goes into the MDI frame form's area (the first one created), in a frame of the area.
void TForm::SetFormStyle(int s) {
    FormImpl& im = implOf(*this);
    if (s == fsMDIChild && !im.mdiFrame) {
        TForm* frame = nullptr;
        for (TForm* f : formList())
            if (f != this && f->formStyle_ == fsMDIForm) {
                frame = f;
                break;
            }
        if (!frame) throw Error{"Cannot create form. No MDI forms are currently active"};
        im.mdiFrame = implOf(*frame).mdiArea->addSubWindow(im.window);
        im.mdiFrame->setAttribute(Qt::WA_DeleteOnClose, false);
        im.mdiFrame->setWindowTitle(fromCodePage(caption_));
        im.mdiFrame->resize(width_, height_);
        im.mdiFrame->move(left_, top_);
        formStyle_ = s;
        SetVisible(true);  // an MDI child shows as it is made
        return;
    } else if (s == fsMDIForm && !im.mdiArea) {
        im.mdiArea = new QMdiArea(im.client);
        im.mdiArea->setGeometry(im.client->isVisible() ? im.client->rect() : QRect(0, 0, ClientWidth(), ClientHeight()));
        im.mdiArea->lower();
        im.mdiArea->show();
    }
    formStyle_ = s;
    applyWindowFlags();
}

int TForm::MDIChildCount() const {
    const FormImpl& im = implOf(*this);
    return im.mdiArea ? static_cast<int>(im.mdiArea->subWindowList().size()) : 0;
}

void TForm::MDI(MdiCommand command) {
    FormImpl& im = implOf(*this);
    if (formStyle_ != fsMDIForm || !im.mdiArea) return;
    QMdiArea& area = *im.mdiArea;
    // A hidden frame's client widget has no size of its own yet: the form's is the one.
    area.setGeometry(im.client->isVisible() ? im.client->rect() : QRect(0, 0, ClientWidth(), ClientHeight()));
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* w : area.subWindowList())
        if (!w->isHidden() && !w->isMinimized()) open.push_back(w);
    switch (command) {
    case MdiCommand::Cascade: area.cascadeSubWindows(); break;
    case MdiCommand::Next: area.activateNextSubWindow(); break;
    case MdiCommand::Previous: area.activatePreviousSubWindow(); break;
    case MdiCommand::ArrangeIcons: {
        // Minimised children in a row along the bottom edge.
        int x = 0;
        for (QMdiSubWindow* w : area.subWindowList())
            if (w->isMinimized()) {
                w->move(x, area.height() - w->height());
                x += w->width();
            }
        break;
    }
    case MdiCommand::Tile: {
        // Tile mode 0 stacks the children top to bottom, 1 puts them side by side.
        const int n = static_cast<int>(open.size());
        for (int i = 0; i < n; ++i) {
            QRect r = area.rect();
            if (TileMode == 0)
                r = QRect(0, r.height() * i / n, r.width(), r.height() * (i + 1) / n - r.height() * i / n);
            else
                r = QRect(r.width() * i / n, 0, r.width() * (i + 1) / n - r.width() * i / n, r.height());
            open[i]->setGeometry(r);
        }
        break;
    }
    }
    // The children's forms take the sizes their frames got.
    for (TForm* f : formList()) {
        FormImpl& c = implOf(*f);
        if (!c.mdiFrame) continue;
        const QRect g = c.mdiFrame->geometry();
        f->left_ = g.left(), f->top_ = g.top(), f->width_ = g.width(), f->height_ = g.height();
    }
}

void TForm::PaintLater() {
    if (paintPending_ || !OnPaint) return;
    paintPending_ = true;
    QMetaObject::invokeMethod(implOf(*this).window, [this] {
        paintPending_ = false;
        if (visible_ && OnPaint) {
            OnPaint(this);
            FormAccess::surfaceChanged(*this);
        }
    }, Qt::QueuedConnection);
}

void TForm::SetWindowState(int s) {
    windowState_ = s;
    FormImpl& im = implOf(*this);
    const Qt::WindowStates state = s == 1 ? Qt::WindowMinimized : s == 2 ? Qt::WindowMaximized : Qt::WindowNoState;
    if (im.mdiFrame)
        im.mdiFrame->setWindowState(state);  // inside its MDI frame
    else
        im.window->setWindowState(state);
}

void TForm::Center() {
    const QScreen* screen = QApplication::primaryScreen();
    if (!screen) return;
    const QRect g = screen->geometry();
    SetBounds((g.width() - width_) / 2, (g.height() - height_) / 2, width_, height_);
}

void TForm::Repaint() {
    surface_.growTo(ClientWidth(), ClientHeight(), colorToPixel(color_));
    std::fill(surface_.data(), surface_.data() + size_t(surface_.width()) * surface_.height(), colorToPixel(color_));
    surface_.touch(0, 0, surface_.width(), surface_.height());
    if (OnPaint) OnPaint(this);
    FormAccess::surfaceChanged(*this);
}

void TForm::SetMenu(TMainMenu* m) {
    menu_ = m;
    FormImpl& im = implOf(*this);
    im.layout->setMenuBar(m ? menuBarOf(*m) : nullptr);
}

namespace {

TBitBtn* findButton(const TWinControl& parent, bool wantDefault) {
    for (TControl* c : parent.Controls()) {
        if (auto* b = dynamic_cast<TBitBtn*>(c); b && b->Visible() && b->Enabled() && (wantDefault ? b->Default : b->Cancel))
            return b;
        if (auto* w = dynamic_cast<TWinControl*>(c))
            if (TBitBtn* inner = findButton(*w, wantDefault)) return inner;
    }
    return nullptr;
}

}  // namespace

TControl* TForm::DefaultButton() const { return findButton(*this, true); }
TControl* TForm::CancelButton() const { return findButton(*this, false); }

void TForm::runCloseFlow(bool modalEnd, int& action) {
    // An MDI child is minimised when it has a minimise button, else it stays.
    action = formStyle_ != fsMDIChild ? caHide : (borderIcons_ & (1 << biMinimize)) ? caMinimize : caNone;
    if (OnClose) OnClose(this, action);
    (void)modalEnd;
}

void TForm::Close() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    int action = caHide;
    runCloseFlow(false, action);
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(1); break;
    case caFree:
        Hide();
        freed_ = true;
        break;
    default: break;
    }
}

int TForm::ShowModal() {
    if (freed_) throw Error{"Cannot make a visible window modal"};
    // The windows visible now ignore input until this modal show ends.
    std::vector<QWidget*> disabled;
    for (TForm* f : formList())
        if (f != this && f->Visible()) {
            QWidget* w = implOf(*f).window;
            if (!windowBlocked(w)) {
                blockWindow(w, true);
                disabled.push_back(w);
            }
        }
    modalResult_ = 0;
    modal_ = true;
    Show();
    QEventLoop loop;
    FormImpl& im = implOf(*this);
    while (true) {
        if (Terminated()) {  // WM_QUIT ends every modal loop
            modalResult_ = mrCancel;
            break;
        }
        if (modalResult_ != 0) {
            // CloseModal: the close handler may keep the form open (caNone).
            int action = caHide;
            runCloseFlow(true, action);
            if (action == caNone) {
                modalResult_ = 0;
            } else {
                if (action == caFree) freed_ = true;
                break;
            }
        }
        if (!im.window->isVisible() && !visible_) {
            if (modalResult_ == 0) modalResult_ = mrCancel;
            break;
        }
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::DialogExec);
    }
    modal_ = false;
    Hide();
    for (QWidget* w : disabled) blockWindow(w, false);
    return modalResult_;
}

}  // namespace ui

#include "ui/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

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

// The client area: copies the form's surface to the screen and turns mouse input into the
// form's events.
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
    }
    void mousePressEvent(QMouseEvent* e) override { routeMousePress(form_, e); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        routeMouseRelease(form_, e, rect().contains(e->position().toPoint()));
        if (e->button() == Qt::RightButton && form_->PopupMenu && form_->PopupMenu->AutoPopup) {
            const QPoint at = mapToGlobal(e->position().toPoint());
            form_->PopupMenu->Popup(at.x(), at.y());
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override { routeMouseMove(form_, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { routeDoubleClick(form_, e); }

private:
    TForm* form_;
    Surface& surface_;
};

// The top-level window: an optional menu bar above the client area. Closing it by the
// window manager runs the form's close flow instead of Qt's.
class FormWindow : public QWidget {
public:
    explicit FormWindow(TForm* form) : form_(form) {}

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (form_->WindowHook && !form_->WindowHook(form_->Handle(), 0x0010, 0, 0)) return;  // WM_CLOSE
        form_->Close();
    }

private:
    TForm* form_;
};

struct FormImpl : TControl::Impl {
    FormWindow* window = nullptr;
    FormClient* client = nullptr;
    QVBoxLayout* layout = nullptr;
    QElapsedTimer sinceFlush;
    QWidget* childHost() override { return client; }
};

FormImpl& implOf(const TForm& f) { return static_cast<FormImpl&>(f.impl()); }

}  // namespace

struct FormAccess {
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

TForm::TForm()
    : TWinControl("TForm", 30), canvas_(surface_, [this] { FormAccess::surfaceChanged(*this); }) {
    auto impl = std::make_unique<FormImpl>();
    impl->window = new FormWindow(this);
    impl->layout = new QVBoxLayout(impl->window);
    impl->layout->setContentsMargins(0, 0, 0, 0);
    impl->layout->setSpacing(0);
    impl->client = new FormClient(this, surface_);
    impl->layout->addWidget(impl->client);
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
    left_ = left, top_ = top, width_ = std::max(width, kFrameWidth), height_ = std::max(height, kFrameHeight);
    FormImpl& im = implOf(*this);
    im.window->move(left_, top_);
    const int menuHeight = menu_ ? im.window->layout()->menuBar() ? im.window->layout()->menuBar()->sizeHint().height() : 0 : 0;
    im.window->resize(ClientWidth(), ClientHeight() + menuHeight);
    surface_.growTo(ClientWidth(), ClientHeight(), colorToPixel(color_));
    // Size changes by the program raise OnResize at once, as a person's do.
    if (resized && OnResize) OnResize(this);
}

int TForm::ClientWidth() const { return width_ - kFrameWidth; }
int TForm::ClientHeight() const { return height_ - kFrameHeight; }
void TForm::SetClientWidth(int v) { SetBounds(left_, top_, v + kFrameWidth, height_); }
void TForm::SetClientHeight(int v) { SetBounds(left_, top_, width_, v + kFrameHeight); }

void TForm::SetVisible(bool v) {
    if (freed_ && v) return;
    const bool was = visible_;
    visible_ = v;
    FormImpl& im = implOf(*this);
    if (v) {
        im.window->setWindowTitle(fromCodePage(caption_));
        im.window->show();
        im.window->raise();
        im.window->activateWindow();
        if (!was) {
            if (OnShow) OnShow(this);
            if (OnPaint) Repaint();
        }
    } else {
        im.window->hide();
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
    FormImpl& im = implOf(*this);
    Qt::WindowFlags f = Qt::Window;
    if (s == 0) f |= Qt::FramelessWindowHint;
    if (s == 3) f = Qt::Dialog;
    if (s == 4 || s == 5) f = Qt::Tool;
    const bool shown = im.window->isVisible();
    im.window->setWindowFlags(f);
    if (s == 1 || s == 3 || s == 4) im.window->setFixedSize(im.window->size());
    else im.window->setMinimumSize(0, 0), im.window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (shown) im.window->show();  // new window flags hide the window
}

void TForm::SetWindowState(int s) {
    windowState_ = s;
    FormImpl& im = implOf(*this);
    im.window->setWindowState(s == 1 ? Qt::WindowMinimized : s == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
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
    action = caHide;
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

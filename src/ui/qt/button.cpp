#include <QMouseEvent>
#include <QPushButton>

#include "ui/forms.h"
#include "ui/qt/control_impl.h"
#include "ui/qt/text_codec.h"
#include "ui/stdctrls.h"

namespace ui {

namespace {

// A push button whose click and mouse events take the classic order: the modal result
// goes to the form, then OnClick, then OnMouseUp.
class ButtonWidget : public QPushButton {
public:
    explicit ButtonWidget(TBitBtn* button) : button_(button) { setAutoDefault(false); }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        QPushButton::mousePressEvent(e);
        routeMousePress(button_, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QPushButton::mouseReleaseEvent(e);  // emits clicked when released inside
        routeMouseRelease(button_, e, false);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QPushButton::mouseMoveEvent(e);
        routeMouseMove(button_, e);
    }

private:
    TBitBtn* button_;
};

TForm* formOf(TControl* c) {
    for (TWinControl* p = c->Parent(); p; p = p->Parent())
        if (auto* f = dynamic_cast<TForm*>(p)) return f;
    return nullptr;
}

}  // namespace

TBitBtn::TBitBtn(const char* className, int typeCode) : TWinControl(className, typeCode) {
    auto impl = std::make_unique<Impl>();
    auto* w = new ButtonWidget(this);
    impl->widget = w;
    width_ = 75, height_ = 25;
    w->resize(width_, height_);
    handle_ = NewHandle();
    QObject::connect(w, &QPushButton::clicked, [this] { Click(); });
    attach(std::move(impl));
}

void TBitBtn::captionChanged() { static_cast<QPushButton*>(impl().widget)->setText(fromCodePage(caption_)); }

void TBitBtn::SetKind(int kind) {
    Kind = kind;
    static const char* kCaptions[] = {nullptr, "OK", "Cancel", "&Help", "&Yes", "&No", "&Close", "Abort", "&Retry", "&Ignore", "&All"};
    static const int kResults[] = {0, mrOk, mrCancel, 0, mrYes, mrNo, 0, mrAbort, mrRetry, mrIgnore, mrAll};
    if (kind <= 0 || kind > 10) return;
    SetCaption(kCaptions[kind]);
    ModalResult = kResults[kind];
    if (kind == 1) Default = true;
    if (kind == 2) Cancel = true;
}

void TBitBtn::Click() {
    if (!enabled_ || !visible_) return;
    if (ModalResult != 0)
        if (TForm* f = formOf(this)) f->SetModalResult(ModalResult);
    if (OnClick) OnClick(this);
}

}  // namespace ui

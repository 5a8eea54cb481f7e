#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include "ui/qt/control_impl.h"
#include "ui/qt/text_codec.h"
#include "ui/stdctrls.h"

namespace ui {

namespace {

class LabelWidget : public QWidget {
public:
    explicit LabelWidget(TLabel* label) : label_(label) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!label_->Transparent) p.fillRect(rect(), palette().color(QPalette::Window));
        int flags = label_->Alignment == 1 ? Qt::AlignRight : label_->Alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        flags |= label_->Layout == 1 ? Qt::AlignVCenter : label_->Layout == 2 ? Qt::AlignBottom : Qt::AlignTop;
        if (label_->WordWrap) flags |= Qt::TextWordWrap;
        p.setPen(label_->Enabled() ? palette().color(QPalette::WindowText) : palette().color(QPalette::Disabled, QPalette::WindowText));
        p.drawText(rect(), flags | Qt::TextShowMnemonic, fromCodePage(label_->Caption()));
    }
    void mousePressEvent(QMouseEvent* e) override { routeMousePress(label_, e); }
    void mouseReleaseEvent(QMouseEvent* e) override { routeMouseRelease(label_, e, rect().contains(e->position().toPoint())); }
    void mouseMoveEvent(QMouseEvent* e) override { routeMouseMove(label_, e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { routeDoubleClick(label_, e); }

private:
    TLabel* label_;
};

}  // namespace

TLabel::TLabel() : TControl("TLabels", 31) {
    auto impl = std::make_unique<Impl>();
    impl->widget = new LabelWidget(this);
    impl->widget->setAutoFillBackground(false);
    width_ = 65, height_ = 13;
    impl->widget->resize(width_, height_);
    attach(std::move(impl));
}

void TLabel::Changed() {
    QWidget* w = impl().widget;
    if (AutoSize && !WordWrap) {
        const QFontMetrics m(w->font());
        const QString text = fromCodePage(caption_).remove(QRegularExpression("&(?!&)"));
        SetBounds(left_, top_, m.horizontalAdvance(text), m.height());
    }
    // The label shows its new text at once.
    w->repaint();
}

}  // namespace ui

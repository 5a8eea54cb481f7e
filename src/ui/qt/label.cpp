/*
 * Draws a TLabel's caption in its own widget and sizes the label to that text. Paint converts the
 * caption from the code page and draws it either straight, with alignment, vertical layout and
 * word-wrap flags, or turned by Escapement about the widget's centre. TextStyle 1 or 2 adds offset
 * copies in UpperColor and LowerColor beneath the ink. Changed recomputes the size from the same
 * turned box when AutoSize is on and WordWrap is off, then repaints. SetFont goes through Changed,
 * so a new font resizes the label as well.
 */
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QtMath>
#include <cmath>

#include "ui/qt/control_impl.h"
#include "ui/qt/text_codec.h"
#include "ui/stdctrls.h"

namespace ui {

namespace {

// Drops each '&' that is not followed by another '&', so "&File" becomes "File" and "a&&b" becomes
// "a&b". Turned text and size measurement use this form.
QString shownText(const TLabel* label) { return fromCodePage(label->Caption()).remove(QRegularExpression("&(?!&)")); }

// The size of the text's box turned by the label's escapement.
QSize turnedSize(const QFontMetrics& m, const QString& text, int escapement) {
    // Escapement is in tenths of a degree. For 900 (90°), cos is 0 and sin is 1, so a 40×13 text
    // box becomes 13 wide and 40 tall.
    const double a = qDegreesToRadians(escapement / 10.0);
    const double w = m.horizontalAdvance(text), h = m.height();
    return {qRound(std::abs(w * std::cos(a)) + std::abs(h * std::sin(a))),
            qRound(std::abs(w * std::sin(a)) + std::abs(h * std::cos(a)))};
}

class LabelWidget : public QWidget {
public:
    explicit LabelWidget(TLabel* label) : label_(label) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!label_->Transparent) p.fillRect(rect(), palette().color(QPalette::Window));
        const QColor ink = label_->Enabled() ? palette().color(QPalette::WindowText)
                                             : palette().color(QPalette::Disabled, QPalette::WindowText);
        // Raised text has its light copy up-left and its dark copy down-right; recessed text
        // the other way round.
        auto drawStyled = [&](auto draw) {
            if (label_->TextStyle == 1 || label_->TextStyle == 2) {
                const bool raised = label_->TextStyle == 1;
                p.setPen(toQColor(raised ? label_->UpperColor : label_->LowerColor));
                draw(-1, -1);
                p.setPen(toQColor(raised ? label_->LowerColor : label_->UpperColor));
                draw(1, 1);
            }
            p.setPen(ink);
            draw(0, 0);
        };
        // A whole number of turns, including 0, takes the straight path below. Any other value
        // ignores Alignment, Layout and WordWrap.
        if (label_->Escapement % 3600 != 0) {
            // Turned text: drawn centred in the label, turned about the label's centre.
            const QString text = shownText(label_);
            const QFontMetrics m(font());
            const QSize box(m.horizontalAdvance(text), m.height());
            p.translate(width() / 2.0, height() / 2.0);
            // The angle is negated because a positive QPainter angle turns clockwise on screen,
            // while escapement turns the text counter-clockwise.
            p.rotate(-label_->Escapement / 10.0);
            drawStyled([&](int dx, int dy) {
                p.drawText(QRect(-box.width() / 2 + dx, -box.height() / 2 + dy, box.width(), box.height()),
                           Qt::AlignLeft | Qt::AlignTop, text);
            });
            return;
        }
        int flags = label_->Alignment == 1 ? Qt::AlignRight : label_->Alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        flags |= label_->Layout == 1 ? Qt::AlignVCenter : label_->Layout == 2 ? Qt::AlignBottom : Qt::AlignTop;
        if (label_->WordWrap) flags |= Qt::TextWordWrap;
        const QString caption = fromCodePage(label_->Caption());
        // TextShowMnemonic hides the single '&' and underlines the next letter, matching the text
        // shownText measures.
        drawStyled([&](int dx, int dy) { p.drawText(rect().translated(dx, dy), flags | Qt::TextShowMnemonic, caption); });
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
        // Whole turns are passed as 0, the same test paintEvent uses, so straight text is measured
        // unturned.
        const QSize size = turnedSize(m, shownText(this), Escapement % 3600 ? Escapement : 0);
        // Left and top stay put; only width and height follow the text.
        SetBounds(left_, top_, size.width(), size.height());
    }
    // The label shows its new text at once.
    w->repaint();
}

void TLabel::SetFont(const FontAttributes& f) {
    TControl::SetFont(f);
    Changed();
}

}  // namespace ui

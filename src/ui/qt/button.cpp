/*
 * Draws and drives push-style buttons. ButtonWidget is the toolkit widget that each TBitBtn,
 * TSpeedButton and TOvalButton creates, and its clicked signal calls the control's Click. Its
 * mouse handlers give the drag helpers the first chance at an event, then let the toolkit handle
 * it, then raise the control's own mouse events. Painting either falls back to the toolkit's push
 * button or draws a bevel, flat or oval face, then the glyph and caption. Speed buttons that share
 * a parent and a nonzero GroupIndex share one AllowAllUp value through updateExclusive, and
 * pressing one down releases the others.
 */
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <algorithm>

#include "ui/forms.h"
#include "ui/qt/control_impl.h"
#include "ui/qt/text_codec.h"
#include "ui/stdctrls.h"

namespace ui {

namespace {

// A one-pixel frame on the rectangle's edges: top and left in one colour, right and bottom
// in the other.
void frame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // Top and left lines stop one pixel short, so the right and bottom lines own both far corners:
    // for a rectangle spanning 0..9 each way, pixels (9,0) and (0,9) take the bottom-right colour.
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}

// One picture of the glyph strip, its transparent pixels left out (alpha 0).
QImage glyphPart(const Surface& glyph, int count, int index, bool transparent, Pixel clear) {
    // The strip is split into count equal columns and index picks one: a 64x16 strip with count 4
    // gives 16x16 pictures, picture 2 starting at x 32, and columns left over by the integer
    // division are never shown. Pixels are compared with their alpha forced opaque, so a match
    // with clear becomes fully transparent and every other pixel fully opaque.
    const int w = glyph.width() / count, h = glyph.height();
    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        const Pixel* in = glyph.row(y) + index * w;
        auto* line = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = transparent && (in[x] | 0xFF000000u) == clear ? 0u : in[x] | 0xFF000000u;
    }
    return out;
}

// The disabled look of a glyph that has no disabled picture: its shape embossed, a light copy
// down-right under a shadow-coloured one.
QImage embossed(const QImage& picture) {
    // One pixel larger each way so the down-right copy fits. Pass 0 puts the light colour at (x+1,
    // y+1), then pass 1 puts the shadow colour at (x, y) over it. Only pixels with nonzero alpha
    // count, and the source's own colours are dropped.
    QImage out(picture.width() + 1, picture.height() + 1, QImage::Format_ARGB32);
    out.fill(0);
    const uint32_t light = 0xFF000000u | colorToRgb(systemColor(20)), dark = 0xFF000000u | colorToRgb(systemColor(16));
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < picture.height(); ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if (in[x] >> 24) out.setPixel(x + 1 - pass, y + 1 - pass, pass ? dark : light);
        }
    return out;
}

// A push button whose click and mouse events take the classic order: the modal result
// goes to the form, then OnClick, then OnMouseUp. A bitmap button without a glyph looks like
// the toolkit's push button; with a glyph, and for speed and oval buttons, the button draws
// its glyph and caption itself.
class ButtonWidget : public QPushButton {
public:
    // With auto-default off, the toolkit does not make a focused button the dialog default; Enter
    // and Esc are left to routeKey.
    explicit ButtonWidget(TBitBtn* button) : button_(button) { setAutoDefault(false); }

protected:
    // Outside an oval button's ellipse the press is ignored and goes to the parent. In drag mode 1
    // the toolkit never sees the press, so the button does not go down and no click follows.
    void mousePressEvent(QMouseEvent* e) override {
        if (!inside(e)) return;
        if (routeDragPress(button_, e)) return;
        QPushButton::mousePressEvent(e);
        routeMousePress(button_, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release that ends a drag or a DragMove skips the toolkit's release, so the sunken
        // state is cleared here and no clicked signal fires.
        if (routeDragRelease(button_, e)) {
            setDown(false);
            return;
        }
        // clickHere is false because clicked has already run Click, which raised OnClick; passing
        // true would raise it a second time, after OnMouseUp.
        QPushButton::mouseReleaseEvent(e);  // emits clicked when released inside
        routeMouseRelease(button_, e, false);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (routeDragMove(button_, e)) return;
        QPushButton::mouseMoveEvent(e);
        routeMouseMove(button_, e);
    }
    // Repaints on entering and on leaving, because flat and oval faces depend on underMouse.
    void enterEvent(QEnterEvent* e) override {
        QPushButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override {
        QPushButton::leaveEvent(e);
        update();
    }

    // Only points inside the ellipse belong to an oval button.
    bool hitButton(const QPoint& pos) const override {
        // Pixel centres are scaled to the unit circle. For a 40x20 button (rx 20, ry 10), point
        // (0,10) gives 0.951 + 0.0025, which is inside; corner (0,0) gives 0.951 + 0.903, which is
        // outside.
        if (!oval()) return QPushButton::hitButton(pos);
        const double rx = width() / 2.0, ry = height() / 2.0;
        if (rx <= 0 || ry <= 0) return false;
        const double dx = (pos.x() + 0.5 - rx) / rx, dy = (pos.y() + 0.5 - ry) / ry;
        return dx * dx + dy * dy <= 1.0;
    }

    void paintEvent(QPaintEvent* e) override {
        // Type code 32 without a glyph uses the toolkit's own painting, caption included; every
        // other case draws everything below.
        if (button_->TypeCode == 32 && button_->Glyph().width() == 0) {
            QPushButton::paintEvent(e);
            return;
        }
        QPainter p(this);
        auto* speed = dynamic_cast<TSpeedButton*>(button_);
        // pressed is the toolkit's down state while the mouse holds the button; held is a speed
        // button's latched Down, which stays after release.
        const bool pressed = isDown(), held = speed && speed->Down();
        if (oval())
            paintOval(p, pressed || held);
        else if (speed && speed->Flat)
            paintFlat(p, pressed, held);
        else
            paintBevel(p, pressed || held);
        paintContents(p, pressed, held);
    }

private:
    // An oval button hands presses outside its ellipse to the parent by ignoring the event.
    bool inside(QMouseEvent* e) {
        if (!oval() || hitButton(e->position().toPoint())) return true;
        e->ignore();  // outside the ellipse: the parent's
        return false;
    }
    bool oval() const { return button_->TypeCode == 64; }

    void paintBevel(QPainter& p, bool sunken) {
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        if (sunken) option.state |= QStyle::State_Sunken;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
    }

    // A flat speed button shows its border only under the mouse or while down; held down, its
    // face is dithered with the highlight colour.
    void paintFlat(QPainter& p, bool pressed, bool held) {
        const QColor light = toQColor(systemColor(20)), shadow = toQColor(systemColor(16));
        // Shrunk by one so the frame's right and bottom lines land on the last visible column and
        // row.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        // A latched button that is not being pressed shows a dithered face; while pressed, only
        // the sunken frame shows it is down.
        if (held && !pressed) {
            p.fillRect(rect(), palette().color(QPalette::Button));
            p.fillRect(rect(), QBrush(light, Qt::Dense4Pattern));
        }
        if (pressed || held)
            frame(p, r, shadow, light);
        else if (underMouse() && isEnabled())
            frame(p, r, light, shadow);
    }

    void paintOval(QPainter& p, bool sunken) {
        auto* o = static_cast<TOvalButton*>(button_);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(toQColor(o->Color()));
        p.drawEllipse(r);
        // A flat oval at rest is only its filled ellipse; the rim appears under the mouse or while
        // the button is down.
        if (o->Flat && !sunken && !underMouse()) return;
        p.setBrush(Qt::NoBrush);
        p.setPen(toQColor(sunken ? o->ColorShadow : o->ColorHighlight));
        // Arc angles are in sixteenths of a degree, counterclockwise from three o'clock. So 45 to
        // 225 degrees is the upper-left half and 225 to 405 the lower-right half; sunken swaps
        // their colours.
        p.drawArc(r, 45 * 16, 180 * 16);
        p.setPen(toQColor(sunken ? o->ColorHighlight : o->ColorShadow));
        p.drawArc(r, 225 * 16, 180 * 16);
    }

    QImage glyphImage(bool pressed, bool held) {
        const Surface& glyph = button_->Glyph();
        // A strip narrower than its picture count, or with no height, yields a null image, which
        // paintContents skips, leaving only the caption.
        const int count = std::max(button_->NumGlyphs(), 1);
        if (glyph.width() < count || glyph.height() == 0) return {};
        bool transparent = true;
        // The transparent colour defaults to the strip's bottom-left pixel made opaque. An oval
        // button can turn transparency off, or name its own colour unless TransparentColor is
        // clNone.
        Pixel clear = glyph.at(0, glyph.height() - 1) | 0xFF000000u;
        if (oval()) {
            auto* o = static_cast<TOvalButton*>(button_);
            transparent = o->Transparent;
            if (o->TransparentColor != clNone) clear = colorToPixel(o->TransparentColor);
        }
        // Picture 0 is up, 1 disabled, 2 pressed and 3 held, and disabled wins over the others. A
        // strip without that picture falls back to picture 0, embossed when disabled; with
        // NumGlyphs 2, a held button shows picture 0.
        int index = 0;
        if (!isEnabled())
            index = 1;
        else if (pressed)
            index = 2;
        else if (held)
            index = 3;
        if (index < count) return glyphPart(glyph, count, index, transparent, clear);
        const QImage up = glyphPart(glyph, count, 0, transparent, clear);
        return index == 1 ? embossed(up) : up;
    }

    // The glyph and the caption centred together, the glyph on the Layout side, Spacing
    // pixels apart; moved one pixel down-right while the button is down.
    void paintContents(QPainter& p, bool pressed, bool held) {
        const QString caption = fromCodePage(button_->Caption());
        // The pattern drops each & not followed by another &, so "&Help" measures as "Help" and
        // "&&" as "&". Only the width comes from this text; drawing uses the caption with
        // TextShowMnemonic.
        const QString plain = QString(caption).remove(QRegularExpression("&(?!&)"));
        const QFontMetrics m(font());
        const QSize ts = caption.isEmpty() ? QSize() : QSize(m.horizontalAdvance(plain), m.height());
        const QImage glyph = glyphImage(pressed, held);
        const QSize gs = glyph.size();
        // Spacing counts only when both a glyph and a caption are present.
        const int spacing = ts.width() == 0 || gs.width() == 0 ? 0 : button_->Spacing;
        const int w = width(), h = height();
        QPoint gp, tp;
        const int layout = button_->Layout;
        // Layouts 2 and 3 stack the glyph and caption vertically (2 puts the glyph above, 3
        // below), centred across. Layout 1 puts the glyph right of the caption, and any other
        // value puts it left. With layout 0, width 75, a 16-pixel glyph, a 30-pixel caption and
        // Spacing 4: margin is (75 - 50 + 1) / 2 = 13, so the glyph sits at x 13 and the caption
        // at x 33.
        if (layout == 2 || layout == 3) {
            gp.setX((w - gs.width() + 1) / 2);
            tp.setX((w - ts.width() + 1) / 2);
            const int margin = (h - (gs.height() + spacing + ts.height()) + 1) / 2;
            if (layout == 2) {
                gp.setY(margin);
                tp.setY(margin + gs.height() + spacing);
            } else {
                gp.setY(h - margin - gs.height());
                tp.setY(gp.y() - spacing - ts.height());
            }
        } else {
            gp.setY((h - gs.height() + 1) / 2);
            tp.setY((h - ts.height() + 1) / 2);
            const int margin = (w - (gs.width() + spacing + ts.width()) + 1) / 2;
            if (layout == 1) {
                gp.setX(w - margin - gs.width());
                tp.setX(gp.x() - spacing - ts.width());
            } else {
                gp.setX(margin);
                tp.setX(margin + gs.width() + spacing);
            }
        }
        // Both move one pixel down-right while the button is pressed or latched.
        if (pressed || held) gp += QPoint(1, 1), tp += QPoint(1, 1);
        if (!glyph.isNull()) p.drawImage(gp, glyph);
        if (caption.isEmpty()) return;
        p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Disabled, QPalette::ButtonText));
        p.drawText(QRect(tp, ts), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, caption);
    }

    TBitBtn* button_;
};

// Finds the nearest enclosing form; with none, Click sets no modal result.
TForm* formOf(TControl* c) {
    for (TWinControl* p = c->Parent(); p; p = p->Parent())
        if (auto* f = dynamic_cast<TForm*>(p)) return f;
    return nullptr;
}

}  // namespace

// The widget starts at 75x25 and gets a handle from NewHandle. attach hands the Impl to the
// control and tags the widget so that controlOf finds this control.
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
    // Both tables are indexed by kinds 1 to 10; a kind outside that range is stored but changes
    // nothing else. Kind 1 sets Default and kind 2 sets Cancel, and no kind clears them.
    static const char* kCaptions[] = {nullptr, "OK", "Cancel", "&Help", "&Yes", "&No", "&Close", "Abort", "&Retry", "&Ignore", "&All"};
    static const int kResults[] = {0, mrOk, mrCancel, 0, mrYes, mrNo, 0, mrAbort, mrRetry, mrIgnore, mrAll};
    if (kind <= 0 || kind > 10) return;
    SetCaption(kCaptions[kind]);
    ModalResult = kResults[kind];
    if (kind == 1) Default = true;
    if (kind == 2) Cancel = true;
}

void TBitBtn::Click() {
    // Ignored while disabled or hidden, which covers clicks from routeKey too. The form gets
    // ModalResult before OnClick runs.
    if (!enabled_ || !visible_) return;
    if (ModalResult != 0)
        if (TForm* f = formOf(this)) f->SetModalResult(ModalResult);
    if (OnClick) OnClick(this);
}

void TBitBtn::SetNumGlyphs(int n) {
    // Clamped to 1..4, so 0 becomes 1 and 7 becomes 4.
    numGlyphs_ = std::clamp(n, 1, 4);
    Changed();
}

void TBitBtn::SetGlyph(Surface picture) {
    glyph_ = std::move(picture);
    const int w = glyph_.width(), h = glyph_.height();
    // When the width is a whole multiple of the height, the count follows square pictures: 48x16
    // gives 3, 80x16 gives 1 because more than 4 is refused, and 50x16 keeps the previous count.
    if (h > 0 && w > 0 && w % h == 0) numGlyphs_ = w / h > 4 ? 1 : w / h;
    Changed();
}

void TBitBtn::Changed() { impl().widget->update(); }

TSpeedButton::TSpeedButton(const char* className, int typeCode) : TBitBtn(className, typeCode) {
    // With no focus policy, SetParent never puts a speed button in the parent's tab list.
    impl().widget->setFocusPolicy(Qt::NoFocus);
    width_ = 23, height_ = 22;
    impl().widget->resize(width_, height_);
}

void TSpeedButton::SetDown(bool d) {
    // A button outside any group can never be down. The one that is down in a group without
    // AllowAllUp refuses to go up, and going down releases the group's others.
    if (groupIndex_ == 0) d = false;
    if (d == down_) return;
    if (down_ && !allowAllUp_) return;  // the one down of a group stays down
    down_ = d;
    Changed();
    if (d) updateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
    allowAllUp_ = v;
    // updateExclusive copies the new value to the rest of the group.
    updateExclusive();
}

void TSpeedButton::SetGroupIndex(int g) {
    groupIndex_ = g;
    // Leaving the groups releases the button; joining a group while down releases the others
    // there.
    if (g == 0 && down_) {
        down_ = false;
        Changed();
    }
    updateExclusive();
}

void TSpeedButton::updateExclusive() {
    // Only siblings under the same parent and in the same group are touched. They are released if
    // this one is down, and all of them take this one's AllowAllUp.
    if (groupIndex_ == 0 || !parent_) return;
    for (TControl* c : parent_->Controls()) {
        auto* b = dynamic_cast<TSpeedButton*>(c);
        if (!b || b == this || b->groupIndex_ != groupIndex_) continue;
        if (down_ && b->down_) {
            b->down_ = false;
            b->Changed();
        }
        b->allowAllUp_ = allowAllUp_;
    }
}

void TSpeedButton::Click() {
    if (!enabled_ || !visible_) return;
    // In a group, a click latches an up button, and a down one goes up only with AllowAllUp.
    // TBitBtn::Click then sets the modal result and raises OnClick.
    if (groupIndex_ != 0) {
        if (!down_)
            SetDown(true);
        else if (allowAllUp_)
            SetDown(false);
    }
    TBitBtn::Click();
}

// Type code 64 is what oval() tests for.
TOvalButton::TOvalButton() : TSpeedButton("TOvalBtns", 64) {}

}  // namespace ui

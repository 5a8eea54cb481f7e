// Labels and push buttons.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/raster/surface.h"

namespace ui {

class TLabel : public TControl {
public:
    TLabel();
    int Alignment = 0;  // 0 left, 1 right, 2 centre
    int Layout = 0;     // 0 top, 1 centre, 2 bottom
    bool WordWrap = false;
    bool Transparent = false;
    bool AutoSize = true;
    // The text turned counter-clockwise by this many tenths of a degree (drawn centred in
    // the label; AutoSize fits the label around the turned text).
    int Escapement = 0;
    // 0 flat; 1 raised and 2 recessed draw the text over copies of it one pixel up-left and
    // down-right, in UpperColor and LowerColor (raised) or the other way round (recessed).
    int TextStyle = 0;
    TColor UpperColor = systemColor(20);  // clBtnHighlight
    TColor LowerColor = systemColor(16);  // clBtnShadow
    void Changed();  // after a property change: size and picture follow
    void SetFont(const FontAttributes& f) override;

protected:
    void captionChanged() override { Changed(); }
};

// The bitmap button and its flat and oval relatives. ModalResult is handed to the form
// before OnClick runs.
//
// The glyph is a strip of NumGlyphs pictures side by side: up, disabled, pressed and (for
// speed buttons) held down. Its bottom-left pixel's colour is transparent. Layout puts the
// glyph left of, right of, above or below the caption, Spacing pixels apart, the two
// centred together.
class TBitBtn : public TWinControl {
public:
    explicit TBitBtn(const char* className = "TBitBtns", int typeCode = 32);
    int ModalResult = 0;
    bool Default = false;
    bool Cancel = false;
    int Kind = 0;
    void SetKind(int kind);
    virtual void Click();  // as a person's click: nothing when disabled

    int Spacing = 4;
    int Layout = 0;  // 0 glyph left, 1 right, 2 top, 3 bottom
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n);  // 1 to 4; others leave it unchanged
    // The glyph picture; it stays at this place for the button's life, so the scratch
    // bitmap can refer to it. Setting it takes NumGlyphs from its shape when its width is a
    // multiple (up to 4) of its height.
    Surface& Glyph() { return glyph_; }
    void SetGlyph(Surface picture);
    // After a change of a property that only the picture shows.
    void Changed();

protected:
    void captionChanged() override;
    Surface glyph_;
    int numGlyphs_ = 1;
};

// The flat speed button: no focus, a flat look (its border shows only under the mouse) when
// Flat, and Down: with GroupIndex 0 it is never down; buttons of one parent with the same
// GroupIndex are down one at a time, a click puts one down, and a click on the one down
// lifts it only when AllowAllUp (which the group shares). Setting Down raises no click.
class TSpeedButton : public TBitBtn {
public:
    explicit TSpeedButton(const char* className = "TCoolBtns", int typeCode = 51);
    bool Flat = false;
    bool Down() const { return down_; }
    void SetDown(bool d);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g);
    void Click() override;

private:
    void updateExclusive();  // the others of the group go up and share AllowAllUp
    bool down_ = false;
    bool allowAllUp_ = false;
    int groupIndex_ = 0;
};

// The oval button: a speed button painted as an ellipse in Color with a highlight arc at the
// top left and a shadow arc at the bottom right (swapped while down; only under the mouse
// when Flat); only points inside the ellipse take clicks. When Transparent the glyph's
// TransparentColor (clNone: its bottom-left pixel's colour) is left out.
class TOvalButton : public TSpeedButton {
public:
    TOvalButton();
    TColor ColorHighlight = systemColor(20);  // clBtnHighlight
    TColor ColorShadow = systemColor(16);     // clBtnShadow
    bool Transparent = true;
    TColor TransparentColor = clNone;
};

}  // namespace ui

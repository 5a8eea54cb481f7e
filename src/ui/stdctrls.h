// Labels and push buttons.
#pragma once

#include <string>

#include "ui/controls.h"

namespace ui {

class TLabel : public TControl {
public:
    TLabel();
    int Alignment = 0;  // 0 left, 1 right, 2 centre
    int Layout = 0;     // 0 top, 1 centre, 2 bottom
    bool WordWrap = false;
    bool Transparent = false;
    bool AutoSize = true;
    void Changed();  // after a property change: size and picture follow

protected:
    void captionChanged() override { Changed(); }
};

// The bitmap button and its flat and oval relatives. ModalResult is handed to the form
// before OnClick runs.
class TBitBtn : public TWinControl {
public:
    explicit TBitBtn(const char* className = "TBitBtns", int typeCode = 32);
    int ModalResult = 0;
    bool Default = false;
    bool Cancel = false;
    int Kind = 0;
    void SetKind(int kind);
    void Click();  // as a person's click: nothing when disabled

protected:
    void captionChanged() override;
};

}  // namespace ui

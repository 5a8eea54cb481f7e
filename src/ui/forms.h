// The form: a top-level window with a client area that is a persistent drawing surface,
// shown modelessly or modally, closed through the close flow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/controls.h"
#include "ui/graphics.h"
#include "ui/pictures.h"

namespace ui {

class TMainMenu;

// Close actions.
enum { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

// Form styles and border icons (bit numbers of BorderIcons).
enum { fsNormal = 0, fsMDIChild = 1, fsMDIForm = 2, fsStayOnTop = 3 };
enum { biSystemMenu = 0, biMinimize = 1, biMaximize = 2, biHelp = 3 };

// The commands an MDI frame carries out on its children.
enum class MdiCommand { ArrangeIcons, Cascade, Next, Previous, Tile };

class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override;

    // Width and Height include a nominal frame and caption, whatever the window manager draws.
    static constexpr int kFrameWidth = 16, kFrameHeight = 39, kCaptionHeight = 23;

    void SetBounds(int left, int top, int width, int height) override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int v) override;
    void SetClientHeight(int v) override;
    void SetVisible(bool v) override;
    void SetColor(TColor c) override;
    void SetEnabled(bool v) override;

    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Runs the form's own modal loop until ModalResult is set (and the close flow lets it
    // end) or the form is hidden; returns ModalResult. Only the windows visible when it
    // starts ignore input meanwhile.
    int ShowModal();
    void Close();
    bool Modal() const { return modal_; }
    bool Freed() const { return freed_; }

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }

    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int s);
    int WindowState() const { return windowState_; }
    void SetWindowState(int s);
    bool KeyPreview = false;
    void Center();

    // The form's icon object (a picture with a handle); IconChanged shows a new picture.
    TIcon& Icon() { return icon_; }
    void IconChanged();

    // fsNormal, fsMDIChild (placed in the MDI frame form), fsMDIForm (its client area holds
    // the MDI children), fsStayOnTop.
    int FormStyle() const { return formStyle_; }
    void SetFormStyle(int s);
    // The MDI frame: its children, and the commands on them (nothing on other forms). Tile
    // mode 0 stacks the children top to bottom, 1 puts them side by side.
    int TileMode = 0;
    int MDIChildCount() const;
    void MDI(MdiCommand command);

    // The window this form stays above and is hidden with (null: none).
    void SetOwnerForm(TForm* owner);

    // The caption bar: hidden or shown again while the border style has one; Height shrinks
    // or grows by the caption height. A tool window keeps its caption, its Height changes all
    // the same.
    void HideCaption();
    void ShowCaption();
    bool CaptionHidden() const { return captionHidden_; }

    // The border icons, one bit each (biSystemMenu ... biHelp); all but biHelp at first.
    int BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(int icons);

    // Scroll bars appear when controls lie outside the client area.
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool on);
    // A control of the form moved, resized, came or went: the scroll extent follows.
    void ControlsChanged() {
        if (autoScroll_) updateScrollExtent();
    }

    // The window's shape: the union of these rectangles of the client area (none: the
    // whole window).
    void SetShape(const std::vector<TRect>& rectangles);

    // Hands a message of the form's own window (input, size, close) to WindowHook; returns
    // whether it goes on to the form.
    bool PassMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
        return !WindowHook || WindowHook(Handle(), message, wParam, lParam);
    }

    TCanvas& Canvas() { return canvas_; }
    // The paint cycle: erase the client surface to Color, then OnPaint.
    void Repaint();
    // The paint cycle of a show, resize or expose: OnPaint runs from a posted event (several
    // requests make one run) over the surface as it is, so drawings survive being covered.
    void PaintLater();

    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* m);

    // The window-message hook: sees the messages sent or posted to the form and its closing
    // by the window manager (WM_CLOSE) before the form acts on them; returns whether the
    // message goes on to the form.
    std::function<bool(uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam)> WindowHook;

    std::function<void(TControl*, int& action)> OnClose;
    std::function<void(TControl*)> OnResize, OnShow, OnPaint;

    // The default and cancel buttons (Enter and Esc).
    TControl* DefaultButton() const;
    TControl* CancelButton() const;

    // Every form ever made, in creation order.
    static const std::vector<TForm*>& forms();

private:
    void runCloseFlow(bool modalEnd, int& action);
    void applyWindowFlags();
    void updateScrollExtent();
    int frameHeight() const { return kFrameHeight - (captionHidden_ ? kCaptionHeight : 0); }

    Surface surface_;
    TCanvas canvas_;
    int modalResult_ = 0;
    bool modal_ = false;
    bool freed_ = false;
    int borderStyle_ = 2;
    int windowState_ = 0;
    int formStyle_ = fsNormal;
    int borderIcons_ = 7;
    bool captionHidden_ = false;
    bool autoScroll_ = false;
    bool paintPending_ = false;
    TIcon icon_;
    TMainMenu* menu_ = nullptr;
    friend struct FormAccess;
};

}  // namespace ui

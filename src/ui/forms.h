// The form: a top-level window with a client area that is a persistent drawing surface,
// shown modelessly or modally, closed through the close flow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/controls.h"
#include "ui/graphics.h"

namespace ui {

class TMainMenu;

// Close actions.
enum { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };

class TForm : public TWinControl {
public:
    TForm();
    ~TForm() override;

    // Width and Height include a nominal frame and caption, whatever the window manager draws.
    static constexpr int kFrameWidth = 16, kFrameHeight = 39;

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

    TCanvas& Canvas() { return canvas_; }
    // The paint cycle: erase the client surface to Color, then OnPaint.
    void Repaint();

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

    Surface surface_;
    TCanvas canvas_;
    int modalResult_ = 0;
    bool modal_ = false;
    bool freed_ = false;
    int borderStyle_ = 2;
    int windowState_ = 0;
    TMainMenu* menu_ = nullptr;
    friend struct FormAccess;
};

}  // namespace ui

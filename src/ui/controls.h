// The component model: controls with the classic names, properties and events, kept free of
// toolkit types. Each control keeps its toolkit state in a private Impl. Visible and Enabled
// are the control's own state, never read back from the toolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/raster/colors.h"

namespace ui {

class TWinControl;
class TCanvas;
class TPopupMenu;

// Raised by the layer for errors the runtime reports as run-time errors.
struct Error {
    std::string message;
};

enum TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// The event shift code: 256 Shift, 16 Alt, 1 Ctrl (the form the program's handlers get).
using ShiftCode = int;

// Modal results.
enum { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrAll = 8 };

class TControl {
public:
    TControl(const char* className, int typeCode);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // Who the control is, for drive scripts: its class, type code and object index.
    const std::string ClassName;
    const int TypeCode;
    int ObjectIndex = -1;
    int32_t Tag = 0;

    virtual void SetParent(TWinControl* parent);
    TWinControl* Parent() const { return parent_; }

    virtual int Left() const { return left_; }
    virtual int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    virtual int ClientWidth() const { return Width(); }
    virtual int ClientHeight() const { return Height(); }
    virtual void SetClientWidth(int v) { SetWidth(v); }
    virtual void SetClientHeight(int v) { SetHeight(v); }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool v);

    virtual std::string Caption() const { return caption_; }
    virtual void SetCaption(const std::string& text);

    TColor Color() const { return color_; }
    virtual void SetColor(TColor c);

    std::string Hint() const { return hint_; }
    void SetHint(const std::string& h);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    int Cursor() const { return cursor_; }
    void SetCursor(int c);

    // Font: name, size in points, style bits (1 bold, 2 italic, 4 underline, 8 strike-out),
    // colour.
    struct FontAttributes {
        std::string Name = "MS Sans Serif";
        int Size = 8;
        int Style = 0;
        TColor Color = systemColor(8);
        uint8_t Charset = 1;  // DEFAULT_CHARSET
        int8_t Pitch = 0;     // fpDefault
    };
    const FontAttributes& Font() const { return font_; }
    virtual void SetFont(const FontAttributes& f);

    void Repaint();

    // Placement in the parent's client area: 0 none, 1 top, 2 bottom, 3 left, 4 right,
    // 5 client. The parent places its aligned children again on every change.
    int Align() const { return align_; }
    void SetAlign(int a);

    // The device-context handle of the control's canvas (one per control, from the handle
    // allocator).
    uint32_t CanvasHandle();

    // Dragging. DragMode 1 (automatic): pressing the left button on the control starts a
    // drag at once (OnStartDrag) instead of a press, and releasing it ends the drag
    // (OnEndDrag with the release point); the control gets no click.
    int DragMode = 0;
    std::function<void(TControl*)> OnStartDrag;
    std::function<void(TControl*, int x, int y)> OnEndDrag;
    // Lets the user move the control with the mouse: while the left button that was pressed
    // on it stays down, the control follows the pointer; the release ends the move and
    // raises no click. Nothing happens when the button is not down.
    void DragMove();

    // Shown where the right mouse button is released over the control (when AutoPopup).
    TPopupMenu* PopupMenu = nullptr;
    // The font's handle (one per control, from the handle allocator).
    uint32_t FontHandle();

    // Events, with the arguments the program's handlers get.
    std::function<void(TControl*)> OnClick, OnDblClick;
    std::function<void(TControl*, TMouseButton, ShiftCode, int x, int y)> OnMouseDown, OnMouseUp;
    std::function<void(TControl*, ShiftCode, int x, int y)> OnMouseMove;
    std::function<void(TControl*, int& key, ShiftCode)> OnKeyDown, OnKeyUp;
    std::function<void(TControl*, int& ch)> OnKeyPress;

    struct Impl;
    Impl& impl() const { return *impl_; }

    // Every control, in creation order (drive scripts find their targets here).
    static const std::vector<TControl*>& all();

protected:
    friend class TWinControl;  // places and orders its children
    void attach(std::unique_ptr<Impl> impl);
    virtual void captionChanged() {}

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::string caption_;
    TColor color_ = systemColor(15);
    std::string hint_;
    bool showHint_ = false;
    int cursor_ = 0;
    FontAttributes font_;
    uint32_t fontHandle_ = 0;
    uint32_t canvasHandle_ = 0;
    int align_ = 0;
    std::unique_ptr<Impl> impl_;
};

class TWinControl : public TControl {
public:
    using TControl::TControl;
    uint32_t Handle() const { return handle_; }
    const std::vector<TControl*>& Controls() const { return children_; }

    // Places the aligned children: top ones, then bottom, left, right, and last the client
    // one in what is left of the client area.
    void Realign();

    // The position in the parent's tab order (-1 without a parent); setting it moves the
    // control there (clamped to the list), the others keep their order.
    int TabOrder() const;
    void SetTabOrder(int position);

protected:
    friend class TControl;
    std::vector<TControl*> children_;
    std::vector<TWinControl*> tabList_;
    bool aligning_ = false;
    uint32_t handle_ = 0;
};

// Window handles: one allocator for every window, never 0, never reused.
uint32_t NewHandle();

// The installed font families: "Default" first, then the system's, sorted case-insensitively.
const std::vector<std::string>& FontFamilies();

}  // namespace ui

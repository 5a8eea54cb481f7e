// The toolkit side of a control: its widget, and the routing of the widget's input to the
// control's events. Internal to the desktop layer.
#pragma once

#include <QWidget>

#include "ui/controls.h"

class QMouseEvent;
class QKeyEvent;

namespace ui {

struct TControl::Impl {
    virtual ~Impl() = default;
    QWidget* widget = nullptr;  // placed in the parent's client area
    // Where child controls go (a form's client area).
    virtual QWidget* childHost() { return widget; }
    // The widget a snapshot or a script click aims at.
    virtual QWidget* target() { return widget; }
    // Mouse state of the control: the left button went down on it, a drag of automatic
    // drag mode is on, the control is being moved by the user (and where the pointer holds it).
    bool leftDown = false;
    bool dragging = false;
    bool moving = false;
    QPoint holdAt;
};

// A colour of the program as the toolkit's colour.
QColor toQColor(TColor c);

// The control a widget belongs to (set on every control's widget), or null.
TControl* controlOf(const QWidget* w);
void bindWidget(TControl* c, QWidget* w);

// The event shift code of the keyboard state: 256 Shift, 16 Alt, 1 Ctrl.
ShiftCode shiftCode(Qt::KeyboardModifiers m);
TMouseButton mouseButton(Qt::MouseButton b);

// The classic mouse sequence of a control: press → OnMouseDown; release of the left button
// inside → OnClick, then OnMouseUp; double-click → OnDblClick, then OnMouseDown.
void routeMousePress(TControl* c, QMouseEvent* e);
void routeMouseRelease(TControl* c, QMouseEvent* e, bool clickHere);
void routeMouseMove(TControl* c, QMouseEvent* e);
void routeDoubleClick(TControl* c, QMouseEvent* e);
// The mouse events a drag or a user's move of the control takes instead of the control's own
// events: true when the event was taken.
bool routeDragPress(TControl* c, QMouseEvent* e);
bool routeDragMove(TControl* c, QMouseEvent* e);
bool routeDragRelease(TControl* c, QMouseEvent* e);

// Windows virtual-key code of a key event, and the character it types (0 for none).
int virtualKey(const QKeyEvent* e);
int keyCharacter(const QKeyEvent* e);

// Input to these windows is dropped (a modal show started after they were shown).
void blockWindow(QWidget* window, bool blocked);
bool windowBlocked(const QWidget* window);
void installInputFilter();

}  // namespace ui

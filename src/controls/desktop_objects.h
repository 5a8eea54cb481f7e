// The runtime's window and control objects: each instance is both an object of the registry
// and a component of the desktop layer, plus the handler slots of its events. Shared by the
// member files of the types in this folder (the desktop module).
#pragma once

#include <cstdint>
#include <memory>

#include "host/runtime.h"
#include "objects/object_registry.h"
#include "ui/controls.h"

namespace ferry {

// The handler slots of a wrapper control, by event, and the program's user value.
enum ControlEvent : int {
    kOnClick,
    kOnDblClick,
    kOnMouseDown,
    kOnMouseMove,
    kOnMouseUp,
    kOnKeyDown,
    kOnKeyPress,
    kOnKeyUp,
    kOnStartDrag,
    kOnEndDrag,
    kSpare,
    kControlEventCount
};

struct ControlHandlers {
    virtual ~ControlHandlers() = default;
    uint32_t slots[kControlEventCount] = {};
    int32_t userValue = 0;
};

// A font object (type 34): attributes that controls copy through their Font member.
struct FontObject : Object {
    ui::TControl::FontAttributes font;
    uint32_t handle = 0;
};

// Creates the application (and with it the drive script) on first need.
void needApplication(Runtime& rt);

// The instance as a control of the layer, or as its handler slots.
ui::TControl& controlAt(Runtime& rt, ObjectRef o);
ControlHandlers& handlersAt(Runtime& rt, ObjectRef o);

// Installs the runtime's procedure for event `e` on the control: the procedure reads the
// handler address from the slot each time, so binding 0 disables the handler.
void installControlEvent(Runtime& rt, ui::TControl& c, ControlHandlers& h, ObjectRef sender, ControlEvent e);

// Event procedures: fill the event's frame, run the handler, apply the event flags.
void clickEvent(Runtime& rt, uint32_t handler, ObjectRef sender);
void mouseButtonEvent(Runtime& rt, uint32_t handler, ObjectRef sender, bool down, int button, int x, int y, int shift);
void mouseMoveEvent(Runtime& rt, uint32_t handler, ObjectRef sender, int x, int y, int shift);
void keyPressEvent(Runtime& rt, uint32_t handler, ObjectRef sender, int& ch);
void keyEvent(Runtime& rt, uint32_t handler, ObjectRef sender, int& vk, int shift);

// Registration of each type's creation and members with the object registry.
void registerFormType();
void registerLabelType();
void registerButtonType();
void registerSpeedButtonTypes();
void registerTimerType();
void registerMenuTypes();
void registerFontType();

}  // namespace ferry

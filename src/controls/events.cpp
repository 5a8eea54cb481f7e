// The runtime's event procedures for windows and controls: the event's parameters go into
// the handler's frame (objects/event_dispatch.h), the event flags decide what runs, and the
// output the handler printed is written before control goes back to the message loop.
#include "controls/desktop_objects.h"
#include "objects/event_dispatch.h"
#include "ui/application.h"

namespace ferry {

namespace {

EventParam sender(int slot, ObjectRef s) { return EventParam::object(slot, s.type, static_cast<uint16_t>(s.index)); }

// Sets a flag for the time a handler runs, also when it ends in an error.
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};

}  // namespace

void needApplication(Runtime& rt) { ui::ensureApplication({rt.desktopSettings.headless, rt.desktopSettings.script}); }

void clickEvent(Runtime& rt, uint32_t handler, ObjectRef s) {
    if (runEventHandler(rt, handler, {sender(0, s)})) {}
    rt.out.flush();
}

void mouseButtonEvent(Runtime& rt, uint32_t handler, ObjectRef s, bool down, int button, int x, int y, int shift) {
    if (down && rt.events.busy) return;  // dropped while a resize or mouse-move handler runs
    if (!down) rt.events.mouseX = x, rt.events.mouseY = y;
    runEventHandler(rt, handler,
                    {EventParam::num(0, button), EventParam::num(1, x), EventParam::num(2, y), EventParam::num(3, shift),
                     sender(4, s)});
    rt.out.flush();
}

void mouseMoveEvent(Runtime& rt, uint32_t handler, ObjectRef s, int x, int y, int shift) {
    if (rt.events.busy) return;
    rt.events.mouseX = x, rt.events.mouseY = y;
    if (!handler) return;
    FlagScope busy(rt.events.busy);
    runEventHandler(rt, handler, {EventParam::num(0, x), EventParam::num(1, y), EventParam::num(2, shift), sender(3, s)});
    rt.out.flush();
}

void keyPressEvent(Runtime& rt, uint32_t handler, ObjectRef s, int& ch) {
    runEventHandler(rt, handler, {EventParam::num(0, ch), sender(1, s)});
    rt.out.flush();
}

void keyEvent(Runtime& rt, uint32_t handler, ObjectRef s, int& vk, int shift) {
    runEventHandler(rt, handler, {EventParam::num(0, vk), EventParam::num(1, shift), sender(2, s)});
    rt.out.flush();
}

void installControlEvent(Runtime& rt, ui::TControl& c, ControlHandlers& h, ObjectRef s, ControlEvent e) {
    Runtime* r = &rt;
    ControlHandlers* hs = &h;
    switch (e) {
    case kOnClick: c.OnClick = [r, hs, s](ui::TControl*) { clickEvent(*r, hs->slots[kOnClick], s); }; break;
    case kOnDblClick: c.OnDblClick = [r, hs, s](ui::TControl*) { clickEvent(*r, hs->slots[kOnDblClick], s); }; break;
    case kOnMouseDown:
        c.OnMouseDown = [r, hs, s](ui::TControl*, ui::TMouseButton b, int shift, int x, int y) {
            mouseButtonEvent(*r, hs->slots[kOnMouseDown], s, true, b, x, y, shift);
        };
        break;
    case kOnMouseUp:
        c.OnMouseUp = [r, hs, s](ui::TControl*, ui::TMouseButton b, int shift, int x, int y) {
            mouseButtonEvent(*r, hs->slots[kOnMouseUp], s, false, b, x, y, shift);
        };
        break;
    case kOnMouseMove:
        c.OnMouseMove = [r, hs, s](ui::TControl*, int shift, int x, int y) {
            mouseMoveEvent(*r, hs->slots[kOnMouseMove], s, x, y, shift);
        };
        break;
    case kOnKeyDown:
        c.OnKeyDown = [r, hs, s](ui::TControl*, int& vk, int shift) { keyEvent(*r, hs->slots[kOnKeyDown], s, vk, shift); };
        break;
    case kOnKeyUp:
        c.OnKeyUp = [r, hs, s](ui::TControl*, int& vk, int shift) { keyEvent(*r, hs->slots[kOnKeyUp], s, vk, shift); };
        break;
    case kOnKeyPress:
        c.OnKeyPress = [r, hs, s](ui::TControl*, int& ch) { keyPressEvent(*r, hs->slots[kOnKeyPress], s, ch); };
        break;
    case kOnStartDrag:
        c.OnStartDrag = [r, hs, s](ui::TControl*) { clickEvent(*r, hs->slots[kOnStartDrag], s); };
        break;
    // The end of a drag records where the mouse was released.
    case kOnEndDrag:
        c.OnEndDrag = [r, hs, s](ui::TControl*, int x, int y) {
            r->events.mouseX = x, r->events.mouseY = y;
            clickEvent(*r, hs->slots[kOnEndDrag], s);
        };
        break;
    default: break;  // the spare slot raises no event
    }
}

}  // namespace ferry

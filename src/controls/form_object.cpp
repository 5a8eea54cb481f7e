// The form (object type 30): its members, its event record and its canvas members.
#include <cmath>

#include "controls/form_instance.h"
#include "lists/rectangle_records.h"
#include "objects/event_dispatch.h"
#include "ui/forms.h"
#include "ui/menus.h"

namespace ferry {

namespace {

// The Sender of every form event: object type 30 and the form's own index.
ObjectRef senderOf(const FormInstance& f) { return {30, f.ObjectIndex}; }

// The close procedure: without a handler the closing flag is set; otherwise the handler
// gets the close action and may change it; action 2 (free) sets the closing flag.
void installClose(Runtime& rt, FormInstance& f) {
    // The procedure reads slot 3 each time it runs, so a later OnClose binding takes effect
    // without reinstalling it; this is why formBind skips installEvent for slot 3.
    f.OnClose = [&rt, &f](ui::TControl*, int& action) {
        const uint32_t h = f.events[3];
        if (!h) {
            rt.events.closing = true;
            return;
        }
        // Only when the handler run reports success is the action replaced by the handler's
        // parameter 0, so a handler can change the action passed in; on failure the action passed
        // in is kept.
        if (runEventHandler(rt, h, {EventParam::num(0, action), EventParam::object(1, 30, static_cast<uint16_t>(f.ObjectIndex))}))
            action = eventResult(rt, 0);
        rt.out.flush();
        if (action == ui::caFree) rt.events.closing = true;
    };
}

// The resize procedure: skipped once after a close that set the closing flag; the busy flag
// is set while the handler runs; both flags are clear afterwards.
void installResize(Runtime& rt, FormInstance& f) {
    f.OnResize = [&rt, &f](ui::TControl*) {
        const uint32_t h = f.events[2];
        // A close that set the closing flag makes the next resize a no-op that only clears the
        // flag. With no handler bound, the flag is also cleared here.
        if (!h || rt.events.closing) {
            rt.events.closing = false;
            return;
        }
        // While busy is set, mouseButtonEvent drops presses and mouseMoveEvent drops moves, so
        // they cannot run inside the resize handler. Both flags are cleared only after a handler
        // run that returns.
        rt.events.busy = true;
        runEventHandler(rt, h, {EventParam::object(0, 30, static_cast<uint16_t>(f.ObjectIndex))});
        rt.events.busy = false;
        rt.events.closing = false;
        rt.out.flush();
    };
}

// Each procedure captures the events array rather than a handler value and reads ev[n] when the
// event fires, so rebinding a slot changes the handler in place. Slot 3 is installed by
// installClose and slot 7 by formSetMessageHook; other unlisted slots install nothing.
void installEvent(Runtime& rt, FormInstance& f, int slot) {
    const ObjectRef s = senderOf(f);
    uint32_t* ev = f.events;
    switch (slot) {
    case 0: f.OnClick = [&rt, ev, s](ui::TControl*) { clickEvent(rt, ev[0], s); }; break;
    case 2: installResize(rt, f); break;
    case 6:
        f.OnMouseDown = [&rt, ev, s](ui::TControl*, ui::TMouseButton b, int shift, int x, int y) {
            mouseButtonEvent(rt, ev[6], s, true, b, x, y, shift);
        };
        break;
    case 8: f.OnKeyPress = [&rt, ev, s](ui::TControl*, int& ch) { keyPressEvent(rt, ev[8], s, ch); }; break;
    case 9: f.OnShow = [&rt, ev, s](ui::TControl*) { clickEvent(rt, ev[9], s); }; break;
    case 10: f.OnKeyDown = [&rt, ev, s](ui::TControl*, int& vk, int shift) { keyEvent(rt, ev[10], s, vk, shift); }; break;
    case 11: f.OnKeyUp = [&rt, ev, s](ui::TControl*, int& vk, int shift) { keyEvent(rt, ev[11], s, vk, shift); }; break;
    case 12: f.OnPaint = [&rt, ev, s](ui::TControl*) { clickEvent(rt, ev[12], s); }; break;
    case 13:
        f.OnMouseUp = [&rt, ev, s](ui::TControl*, ui::TMouseButton b, int shift, int x, int y) {
            mouseButtonEvent(rt, ev[13], s, false, b, x, y, shift);
        };
        break;
    case 14:
        f.OnMouseMove = [&rt, ev, s](ui::TControl*, int shift, int x, int y) { mouseMoveEvent(rt, ev[14], s, x, y, shift); };
        break;
    default: break;
    }
}

// Like createControl: the application exists before the form is made, and Tag and ObjectIndex both
// hold the instance index.
std::unique_ptr<Object> createForm(Runtime& rt, ObjectRef o) {
    needApplication(rt);
    auto f = std::make_unique<FormInstance>();
    f->Tag = o.index;
    f->ObjectIndex = o.index;
    // The close and mouse-move procedures are there from the start.
    installClose(rt, *f);
    // Installing the mouse-move procedure at once lets mouseMoveEvent record the mouse position
    // even before any handler is bound, since with handler 0 it stores x and y and returns.
    installEvent(rt, *f, 14);
    return f;
}

}  // namespace

// Stores the handler, then installs the procedure for that slot. The close procedure from
// createForm already reads events[3], so slot 3 needs only the store.
template <int Slot>
void formBind(Runtime& rt, ObjectRef o) {
    const uint32_t h = static_cast<uint32_t>(argHandler(rt));
    FormInstance& f = formAt(rt, o);
    f.events[Slot] = h;
    if (Slot != 3) installEvent(rt, f, Slot);
}

namespace {

constexpr auto formSetClientWidth = setProperty<&ui::TForm::SetClientWidth, AsInt>;
constexpr auto formClientWidth = getProperty<&ui::TForm::ClientWidth, AsInt>;
constexpr auto formSetClientHeight = setProperty<&ui::TForm::SetClientHeight, AsInt>;
constexpr auto formClientHeight = getProperty<&ui::TForm::ClientHeight, AsInt>;
constexpr auto formSetBorderStyle = setProperty<&ui::TForm::SetBorderStyle, AsInt8>;
constexpr auto formBorderStyle = getProperty<&ui::TForm::BorderStyle, AsInt8>;
constexpr auto formSetWindowState = setProperty<&ui::TForm::SetWindowState, AsInt8>;
constexpr auto formWindowState = getProperty<&ui::TForm::WindowState, AsInt8>;
constexpr auto formSetModalResult = setProperty<&ui::TForm::SetModalResult, AsInt>;
constexpr auto formSetKeyPreview = setField<&ui::TForm::KeyPreview, AsFlag>;
constexpr auto formKeyPreview = getField<&ui::TForm::KeyPreview, AsFlag>;
constexpr auto formSetTileMode = setField<&ui::TForm::TileMode, AsInt8>;
constexpr auto formTileMode = getField<&ui::TForm::TileMode, AsInt8>;
constexpr auto formSetAutoScroll = setProperty<&ui::TForm::SetAutoScroll, AsFlag>;
constexpr auto formAutoScroll = getProperty<&ui::TForm::AutoScroll, AsFlag>;

// Pending output is written before the window appears.
void formShow(Runtime& rt, ObjectRef o) {
    rt.out.flush();
    formAt(rt, o).Show();
}

// Runs the modal loop inside the member and gives the modal result; the code position after
// the member's operands is where the program goes on, whatever handlers ran meanwhile.
int runModal(Runtime& rt, ObjectRef o) {
    // Handlers that run during the modal loop move the code position, so it is saved here and
    // restored after the loop. A desktop-layer error is raised again as a runtime error carrying
    // its message.
    const uint32_t position = rt.code.pos;
    rt.out.flush();
    int result = 0;
    try {
        result = formAt(rt, o).ShowModal();
    } catch (const ui::Error& e) {
        raise(e.message);
    }
    rt.code.seek(position);
    return result;
}

// The statement form reads and discards its operand and drops the modal result; formShowModalValue
// pushes that result instead.
void formShowModal(Runtime& rt, ObjectRef o) {
    argIgnored(rt);
    runModal(rt, o);
}
void formShowModalValue(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, runModal(rt, o)); }

void formCenter(Runtime& rt, ObjectRef o) { formAt(rt, o).Center(); }
void formClose(Runtime& rt, ObjectRef o) { formAt(rt, o).Close(); }
// Pending output is written before the visibility changes, as in formShow.
void formSetVisible(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    rt.out.flush();
    formAt(rt, o).SetVisible(v != 0);
}
// Clearing the closing flag first lets the message hook handle messages again and the next resize
// run its handler.
void formRepaint(Runtime& rt, ObjectRef o) {
    rt.events.closing = false;
    formAt(rt, o).Repaint();
}
void formHandle(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, static_cast<int32_t>(formAt(rt, o).Handle())); }

// The window-message hook: one form at a time. Every window that was ever hooked keeps the
// runtime's hook procedure, which serves the slot of the form hooked last. While the closing
// flag is set every message is answered with 0 and goes no further.
FormInstance* g_hooked = nullptr;

// Only one form is hooked at a time: g_hooked now points here, so every window that still has the
// hook procedure runs this form's slot 7. The hook runs the handler only when the slot, read as a
// signed 32-bit value, is positive. Whenever the closing flag is clear it returns true, even if no
// handler ran.
void formSetMessageHook(Runtime& rt, ObjectRef o) {
    const uint32_t h = static_cast<uint32_t>(argHandler(rt));
    FormInstance& f = formAt(rt, o);
    f.events[7] = h;
    g_hooked = &f;
    f.WindowHook = [&rt](uint32_t window, uint32_t message, intptr_t wParam, intptr_t lParam) {
        if (rt.events.closing) return false;
        const uint32_t handler = g_hooked ? g_hooked->events[7] : 0;
        if (static_cast<int32_t>(handler) > 0) {
            runEventHandler(rt, handler,
                            {EventParam::num(0, window), EventParam::num(1, message), EventParam::num(2, static_cast<double>(wParam)),
                             EventParam::num(3, static_cast<double>(lParam))});
            rt.out.flush();
        }
        return true;
    };
}

// --- canvas ---

ui::TCanvas& canvas(Runtime& rt, ObjectRef o) { return formAt(rt, o).Canvas(); }

// Operands are read in stream order: x and y (rounded), text, colour, then the background as a
// double. A background of -1 gives a clear brush; 255 sets a solid brush colour of 255.
void formTextOut(Runtime& rt, ObjectRef o) {
    const int32_t x = argRound(rt), y = argRound(rt);
    const std::string text = argText(rt);
    const int32_t color = argRound(rt);
    const double background = argDouble(rt);
    ui::TCanvas& c = canvas(rt, o);
    c.Font.Color = color;
    if (background >= 0)
        c.SetBrushColor(round32(background));
    else
        c.SetBrushClear(true);  // a transparent text background; the brush stays clear
    c.TextOut(x, y, text);
}

// Operands alternate with ones that are read and discarded. Every argIgnored must stay in place,
// or the following reads take the wrong operand. The record's fields 0 to 3 form the rectangle.
void formTextRect(Runtime& rt, ObjectRef o) {
    const int32_t record = argRectangle(rt);
    argIgnored(rt);
    const int32_t x = argRound(rt);
    argIgnored(rt);
    const int32_t y = argRound(rt);
    argIgnored(rt);
    const std::string text = argText(rt);
    argIgnored(rt);
    const int32_t color = argRound(rt);
    argIgnored(rt);
    const double background = argDouble(rt);
    argIgnored(rt);
    argIgnored(rt);
    ui::TCanvas& c = canvas(rt, o);
    c.Font.Color = color;
    if (background >= 0)
        c.SetBrushColor(round32(background));
    else
        c.SetBrushClear(true);
    const TRectRecord& r = rectangleRecord(rt, record);
    c.TextRect({r.fields[0], r.fields[1], r.fields[2], r.fields[3]}, x, y, text);
}

void formLine(Runtime& rt, ObjectRef o) {
    const int32_t x1 = argRound(rt), y1 = argRound(rt), x2 = argRound(rt), y2 = argRound(rt), color = argRound(rt);
    ui::TCanvas& c = canvas(rt, o);
    // One colour serves as the pen for the line and as the colour of the end pixel.
    c.PenColor = color;
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
    c.SetPixel(x2, y2, color);  // the end point is drawn too
}

void formFloodFill(Runtime& rt, ObjectRef o) {
    const int32_t x = argRound(rt), y = argRound(rt), fill = argRound(rt), border = argRound(rt);
    ui::TCanvas& c = canvas(rt, o);
    // The brush colour is saved and restored, so the fill colour does not carry over to later
    // drawing members.
    const ui::TColor kept = c.BrushColor();
    c.SetBrushColor(fill);
    c.FloodFill(x, y, border, false);
    c.SetBrushColor(kept);
}

void formCircle(Runtime& rt, ObjectRef o) {
    const int32_t x1 = argRound(rt), y1 = argRound(rt), x2 = argRound(rt), y2 = argRound(rt), pen = argRound(rt);
    const double fill = argDouble(rt);
    ui::TCanvas& c = canvas(rt, o);
    c.PenColor = pen;
    // The fill is rounded and set as the brush before the check, and only a fill of exactly -1
    // switches to a clear brush.
    c.SetBrushColor(round32(fill));
    if (fill == -1) c.SetBrushClear(true);
    c.Ellipse(x1, y1, x2, y2);
    c.SetBrushClear(false);  // the brush is solid afterwards, always
}

// The rectangle of the frame and fill members: the unrounded coordinates are compared, the
// chosen ones rounded.
ui::TRect normalised(double x1, double y1, double x2, double y2) {
    ui::TRect r;
    // Corners may come in any order. For x1 = 7.6 and x2 = 3.2, x1 > x2, so Left = 3 and Right =
    // 8.
    if (x1 > x2) r.Left = round32(x2), r.Right = round32(x1);
    else r.Left = round32(x1), r.Right = round32(x2);
    if (y1 > y2) r.Top = round32(y2), r.Bottom = round32(y1);
    else r.Top = round32(y1), r.Bottom = round32(y2);
    return r;
}

template <bool Fill>
void formRectangle(Runtime& rt, ObjectRef o) {
    const double x1 = argDouble(rt), y1 = argDouble(rt), x2 = argDouble(rt), y2 = argDouble(rt);
    const int32_t color = argRound(rt);
    ui::TCanvas& c = canvas(rt, o);
    c.SetBrushColor(color);
    const ui::TRect r = normalised(x1, y1, x2, y2);
    if (Fill)
        c.FillRect(r);
    else
        c.FrameRect(r);
}
void formFrameRect(Runtime& rt, ObjectRef o) { formRectangle<false>(rt, o); }
void formFillRect(Runtime& rt, ObjectRef o) { formRectangle<true>(rt, o); }

// Takes coordinates and colour as rounded values, while formSetPixel below reads them as integers.
void formPoint(Runtime& rt, ObjectRef o) {
    const int32_t x = argRound(rt), y = argRound(rt), color = argRound(rt);
    canvas(rt, o).SetPixel(x, y, color);
}

void formSetPixel(Runtime& rt, ObjectRef o) {
    const int32_t x = argInt(rt), y = argInt(rt), color = argInt(rt);
    canvas(rt, o).SetPixel(x, y, color);
}

void formPixel(Runtime& rt, ObjectRef o, EvalFrame& f) {
    const int32_t x = argRound(rt), y = argRound(rt);
    pushIntResult(f, canvas(rt, o).Pixel(x, y));
}

void formSetCopyMode(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    canvas(rt, o).CopyMode = static_cast<uint32_t>(v);
}
void formCopyMode(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, static_cast<int32_t>(canvas(rt, o).CopyMode)); }

void formRoundRect(Runtime& rt, ObjectRef o) {
    const int32_t x1 = argInt(rt), y1 = argInt(rt), x2 = argInt(rt), y2 = argInt(rt), x3 = argInt(rt), y3 = argInt(rt);
    const int32_t color = argInt(rt);
    // Pen and brush both take the colour, so the shape is filled in its outline colour. The last
    // two coordinates are passed on to RoundRect unchanged.
    ui::TCanvas& c = canvas(rt, o);
    c.PenColor = color;
    c.SetBrushColor(color);
    c.RoundRect(x1, y1, x2, y2, x3, y3);
}

void formTextHeight(Runtime& rt, ObjectRef o, EvalFrame& f) {
    const std::string s = argText(rt);
    pushIntResult(f, canvas(rt, o).TextHeight(s));
}
void formTextWidth(Runtime& rt, ObjectRef o, EvalFrame& f) {
    const std::string s = argText(rt);
    pushIntResult(f, canvas(rt, o).TextWidth(s));
}

// The table is built by including the member list with FERRY_MEMBER defined as FERRY_MEMBER_ENTRY.
// The #undef keeps that definition from reaching later includes.
const MemberEntry kMembers[] = {
#define FERRY_MEMBER FERRY_MEMBER_ENTRY
#include "controls/form_members.def"
#undef FERRY_MEMBER
};

}  // namespace

// Registers object type 30 with its creation function and member table.
void registerFormType() { registerObjectType(30, createForm, kMembers); }

}  // namespace ferry

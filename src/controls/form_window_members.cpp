// The form's window members: icon, form style and MDI, owner window, caption bar, border
// icons, AutoScroll and the application hint.
#include "controls/form_instance.h"
#include "host/messages.h"
#include "host/runtime_error.h"
#include "objects/event_dispatch.h"
#include "ui/application.h"

namespace ferry {

// A string loads the icon from that file; a number makes the form's icon a copy of the
// scratch icon.
void formSetIcon(Runtime& rt, ObjectRef o) {
    EvalFrame& v = argValue(rt);
    const bool fromFile = v.flag == kindText;
    const std::string name = fromFile ? v.str[0] : std::string();
    FormInstance& f = formAt(rt, o);
    if (fromFile) {
        const std::string path = pictureFile(name);
        uiCall([&] { ui::LoadIcon(f.Icon(), path); });
    } else if (&ui::ScratchIcon() != &f.Icon()) {
        f.Icon().image = ui::ScratchIcon().image;
        if (!f.Icon().empty() && !f.Icon().handle) f.Icon().handle = ui::NewHandle();
    }
    f.IconChanged();
}

// The scratch icon becomes the form's own icon object (later icon members act on it).
void formIcon(Runtime& rt, ObjectRef o, EvalFrame& f) {
    FormInstance& form = formAt(rt, o);
    ui::ReferScratchIcon(&form.Icon());
    pushIntResult(f, static_cast<int32_t>(form.Icon().handle));
}

void formIconResource(Runtime& rt, ObjectRef o) {
    const uint8_t k = argResource(rt);
    FormInstance& f = formAt(rt, o);
    loadResourceIcon(rt, f.Icon(), k);
    f.IconChanged();
}

void formSetFormStyle(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    FormInstance& f = formAt(rt, o);
    uiCall([&] { f.SetFormStyle(v); });
}
void formFormStyle(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, formAt(rt, o).FormStyle()); }
void formSetMDIChildCount(Runtime& rt, ObjectRef) { argInt(rt); }
void formMDIChildCount(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, formAt(rt, o).MDIChildCount()); }

// The reference names a form by its index, whatever its type byte says.
void formOwnerWindow(Runtime& rt, ObjectRef o) {
    const ObjectRef owner = argObject(rt);
    FormInstance& f = formAt(rt, o);
    f.SetOwnerForm(&formAt(rt, {30, owner.index}));
}

void formHideCaption(Runtime& rt, ObjectRef o) { formAt(rt, o).HideCaption(); }
void formShowCaption(Runtime& rt, ObjectRef o) { formAt(rt, o).ShowCaption(); }

// Border icons are set elements 0 to 3; other values name nothing.
template <bool Add>
void changeBorderIcons(Runtime& rt, ObjectRef o) {
    int icons = formAt(rt, o).BorderIcons();
    argIntList(rt, [&icons](int32_t v) {
        const uint8_t icon = static_cast<uint8_t>(v);
        if (icon < 4) icons = Add ? icons | (1 << icon) : icons & ~(1 << icon);
    });
    formAt(rt, o).SetBorderIcons(icons);
}
void formAddBorderIcons(Runtime& rt, ObjectRef o) { changeBorderIcons<true>(rt, o); }
void formRemoveBorderIcons(Runtime& rt, ObjectRef o) { changeBorderIcons<false>(rt, o); }

// One handler for the whole program: above 0 it is the application's hint event, otherwise
// the event is removed.
void formApplicationHint(Runtime& rt, ObjectRef) {
    static uint32_t handler = 0;
    handler = static_cast<uint32_t>(argHandler(rt));
    if (static_cast<int32_t>(handler) <= 0) {
        ui::SetHintEvent({});
        return;
    }
    Runtime* r = &rt;
    ui::SetHintEvent([r](const std::string& longHint) {
        runEventHandler(*r, handler, {EventParam::str(0, longHint)});
        r->out.flush();
    });
}

// The form takes the font object's attributes (a copy).
}  // namespace ferry

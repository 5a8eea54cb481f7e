// The form instance (object type 30) shared by the form's member files: the component, its
// event record and the declarations of the members the other files carry out.
#pragma once

#include <cstdint>

#include "controls/control_members.h"
#include "controls/pictures.h"
#include "ui/forms.h"

namespace ferry {

// A form with the form event record: 18 handler slots (0 OnClick, 2 OnResize, 3 OnClose,
// 6 OnMouseDown, 7 message hook, 8 OnKeyPress, 9 OnShow, 10 OnKeyDown, 11 OnKeyUp,
// 12 OnPaint, 13 OnMouseUp, 14 OnMouseMove).
class FormInstance : public Object, public ui::TForm, public CanvasHolder {
public:
    uint32_t events[18] = {};
    ui::TCanvas& heldCanvas() override { return Canvas(); }
};

inline FormInstance& formAt(Runtime& rt, ObjectRef o) { return objectAs<FormInstance>(rt, o); }

// Window members (form_window_members.cpp).
void formSetIcon(Runtime& rt, ObjectRef o);
void formIcon(Runtime& rt, ObjectRef o, EvalFrame& f);
void formIconResource(Runtime& rt, ObjectRef o);
void formSetFormStyle(Runtime& rt, ObjectRef o);
void formFormStyle(Runtime& rt, ObjectRef o, EvalFrame& f);
void formSetMDIChildCount(Runtime& rt, ObjectRef o);
void formMDIChildCount(Runtime& rt, ObjectRef o, EvalFrame& f);
template <ui::MdiCommand C>
void formMdi(Runtime& rt, ObjectRef o) {
    argIgnored(rt);
    formAt(rt, o).MDI(C);
}
void formOwnerWindow(Runtime& rt, ObjectRef o);
void formHideCaption(Runtime& rt, ObjectRef o);
void formShowCaption(Runtime& rt, ObjectRef o);
void formAddBorderIcons(Runtime& rt, ObjectRef o);
void formRemoveBorderIcons(Runtime& rt, ObjectRef o);
void formApplicationHint(Runtime& rt, ObjectRef o);

// Picture members (form_picture_members.cpp).
void formDraw(Runtime& rt, ObjectRef o);
void formStretchDraw(Runtime& rt, ObjectRef o);
void formCopyRect(Runtime& rt, ObjectRef o);
void formShapeFromBitmap(Runtime& rt, ObjectRef o);

}  // namespace ferry

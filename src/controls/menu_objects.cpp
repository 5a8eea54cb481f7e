// The menus: main menus (type 36, a table of 51 slots filled by their create member), menu
// items (type 37, TMenuItems) and popup menus (type 38, TPopupMenus).
#include "controls/control_members.h"
#include "ui/forms.h"
#include "ui/menus.h"

namespace ferry {

namespace {

class MainMenuSlot : public Object {
public:
    std::unique_ptr<ui::TMainMenu> menu;
};

class TMenuItems : public Object, public ui::TMenuItem {
public:
    uint32_t onClick = 0;
    int32_t userValue = 0;
};

class TPopupMenus : public Object, public ui::TPopupMenu {
public:
    uint32_t onPopup = 0;
    int32_t userValue = 0;
};

TMenuItems& item(Runtime& rt, ObjectRef o) { return objectAs<TMenuItems>(rt, o); }
TPopupMenus& popup(Runtime& rt, ObjectRef o) { return objectAs<TPopupMenus>(rt, o); }

// The items of a main menu, or null while its slot has no menu (members then do nothing
// but still read their operands).
ui::TMenuItem* mainItems(Runtime& rt, ObjectRef o) {
    auto* slot = dynamic_cast<MainMenuSlot*>(findObject(rt, o));
    return slot && slot->menu ? &slot->menu->Items() : nullptr;
}

std::unique_ptr<Object> createMainMenuSlot(Runtime& rt, ObjectRef) {
    needApplication(rt);
    return std::make_unique<MainMenuSlot>();
}

std::unique_ptr<Object> createItem(Runtime& rt, ObjectRef o) {
    needApplication(rt);
    auto i = std::make_unique<TMenuItems>();
    i->ObjectIndex = o.index;
    return i;
}

std::unique_ptr<Object> createPopup(Runtime& rt, ObjectRef o) {
    needApplication(rt);
    auto p = std::make_unique<TPopupMenus>();
    p->ObjectIndex = o.index;
    return p;
}

// --- the shared item-list operations ---

ui::TMenuItem* itemOf(Runtime& rt, ObjectRef entry) {
    return dynamic_cast<ui::TMenuItem*>(resolveContainer(rt, entry));
}

void addItems(Runtime& rt, ui::TMenuItem* to) {
    argObjectList(rt, [&](ObjectRef entry) {
        ui::TMenuItem* i = itemOf(rt, entry);
        if (to && i) to->Add(i);
    });
}

void removeItems(Runtime& rt, ui::TMenuItem* from) {
    argObjectList(rt, [&](ObjectRef entry) {
        ui::TMenuItem* i = itemOf(rt, entry);
        if (from && i) from->Remove(i);
    });
}

// One ignored byte, the position (low 8 bits), one item reference, one ignored byte.
void insertItem(Runtime& rt, ui::TMenuItem* into) {
    argIgnored(rt);
    const int position = argInt(rt) & 0xFF;
    const ObjectRef entry = argTypeFirst(rt);
    argIgnored(rt);
    ui::TMenuItem* i = itemOf(rt, entry);
    if (into && i) into->Insert(position, i);
}

void deleteItem(Runtime& rt, ui::TMenuItem* from) {
    const int32_t position = argInt(rt);
    if (!from) return;
    try {
        from->Delete(position);
    } catch (const ui::Error& e) {
        raise(e.message);
    }
}

// --- main menu ---

void mainMenuCreate(Runtime& rt, ObjectRef o) {
    Object* owner = argContainer(rt);
    auto& slot = dynamic_cast<MainMenuSlot&>(createInSlot(rt, o));
    slot.menu = std::make_unique<ui::TMainMenu>(dynamic_cast<ui::TForm*>(owner));
}
void mainMenuAdd(Runtime& rt, ObjectRef o) { addItems(rt, mainItems(rt, o)); }
void mainMenuInsert(Runtime& rt, ObjectRef o) { insertItem(rt, mainItems(rt, o)); }
void mainMenuRemove(Runtime& rt, ObjectRef o) { removeItems(rt, mainItems(rt, o)); }
void mainMenuDelete(Runtime& rt, ObjectRef o) { deleteItem(rt, mainItems(rt, o)); }
void mainMenuHandle(Runtime& rt, ObjectRef o, EvalFrame& f) {
    ui::TMenuItem* items = mainItems(rt, o);
    pushIntResult(f, items ? static_cast<int32_t>(items->Handle()) : 0);
}

// --- menu item ---

void itemSetCaption(Runtime& rt, ObjectRef o) {
    const std::string s = argText(rt);
    item(rt, o).SetCaption(s);
}
void itemCaption(Runtime& rt, ObjectRef o, EvalFrame& f) { pushTextResult(f, item(rt, o).Caption()); }
void itemBind(Runtime& rt, ObjectRef o) {
    const uint32_t h = static_cast<uint32_t>(argHandler(rt));
    TMenuItems& i = item(rt, o);
    i.onClick = h;
    TMenuItems* self = &i;
    i.OnClick = [&rt, self, o](ui::TMenuItem*) { clickEvent(rt, self->onClick, o); };
}
void itemAdd(Runtime& rt, ObjectRef o) { addItems(rt, &item(rt, o)); }
void itemInsert(Runtime& rt, ObjectRef o) { insertItem(rt, &item(rt, o)); }
void itemRemove(Runtime& rt, ObjectRef o) { removeItems(rt, &item(rt, o)); }
void itemDelete(Runtime& rt, ObjectRef o) { deleteItem(rt, &item(rt, o)); }

template <bool (ui::TMenuItem::*Get)() const, void (ui::TMenuItem::*Set)(bool)>
void setItemFlag(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    (item(rt, o).*Set)(v != 0);
}
template <bool (ui::TMenuItem::*Get)() const, void (ui::TMenuItem::*Set)(bool)>
void getItemFlag(Runtime& rt, ObjectRef o, EvalFrame& f) {
    pushFlagResult(f, (item(rt, o).*Get)());
}
constexpr auto itemSetEnabled = setItemFlag<&ui::TMenuItem::Enabled, &ui::TMenuItem::SetEnabled>;
constexpr auto itemEnabled = getItemFlag<&ui::TMenuItem::Enabled, &ui::TMenuItem::SetEnabled>;
constexpr auto itemSetVisible = setItemFlag<&ui::TMenuItem::Visible, &ui::TMenuItem::SetVisible>;
constexpr auto itemVisible = getItemFlag<&ui::TMenuItem::Visible, &ui::TMenuItem::SetVisible>;
constexpr auto itemSetRadio = setItemFlag<&ui::TMenuItem::RadioItem, &ui::TMenuItem::SetRadioItem>;
constexpr auto itemRadio = getItemFlag<&ui::TMenuItem::RadioItem, &ui::TMenuItem::SetRadioItem>;
constexpr auto itemSetChecked = setItemFlag<&ui::TMenuItem::Checked, &ui::TMenuItem::SetChecked>;
constexpr auto itemChecked = getItemFlag<&ui::TMenuItem::Checked, &ui::TMenuItem::SetChecked>;

void itemSetShortCut(Runtime& rt, ObjectRef o) {
    const std::string s = argText(rt);
    item(rt, o).SetShortCut(s);
}
void itemShortCut(Runtime& rt, ObjectRef o, EvalFrame& f) { pushTextResult(f, item(rt, o).ShortCut()); }
void itemHandle(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, static_cast<int32_t>(item(rt, o).Handle())); }
void itemSetHint(Runtime& rt, ObjectRef o) { argText(rt, item(rt, o).Hint); }
void itemHint(Runtime& rt, ObjectRef o, EvalFrame& f) { pushTextResult(f, item(rt, o).Hint); }
void itemCommand(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, item(rt, o).Command()); }
void itemCount(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, item(rt, o).Count()); }
void itemSetMenuIndex(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    item(rt, o).SetMenuIndex(v);
}
void itemMenuIndex(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, item(rt, o).MenuIndex()); }
void itemSetUserValue(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    item(rt, o).userValue = v;
}
void itemUserValue(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, item(rt, o).userValue); }

// --- popup menu ---

void popupSetAlignment(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    popup(rt, o).Alignment = v;
}
void popupAlignment(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, popup(rt, o).Alignment); }
void popupAdd(Runtime& rt, ObjectRef o) { addItems(rt, &popup(rt, o).Items()); }
void popupInsert(Runtime& rt, ObjectRef o) { insertItem(rt, &popup(rt, o).Items()); }
void popupRemove(Runtime& rt, ObjectRef o) { removeItems(rt, &popup(rt, o).Items()); }
void popupDelete(Runtime& rt, ObjectRef o) { deleteItem(rt, &popup(rt, o).Items()); }
void popupShow(Runtime& rt, ObjectRef o) {
    const int32_t x = argInt(rt), y = argInt(rt);
    rt.out.flush();
    popup(rt, o).Popup(x, y);
}
void popupHandle(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, static_cast<int32_t>(popup(rt, o).Handle())); }
void popupBind(Runtime& rt, ObjectRef o) {
    const uint32_t h = static_cast<uint32_t>(argHandler(rt));
    TPopupMenus& p = popup(rt, o);
    p.onPopup = h;
    TPopupMenus* self = &p;
    p.OnPopup = [&rt, self, o](ui::TPopupMenu*) { clickEvent(rt, self->onPopup, o); };
}
void popupSetAutoPopup(Runtime& rt, ObjectRef o) {
    const uint8_t v = argInt8(rt);
    popup(rt, o).AutoPopup = v != 0;
}
void popupAutoPopup(Runtime& rt, ObjectRef o, EvalFrame& f) { pushFlagResult(f, popup(rt, o).AutoPopup); }
void popupSetWindow(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    popup(rt, o).Window = v;
}
void popupWindow(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, popup(rt, o).Window); }
void popupSetUserValue(Runtime& rt, ObjectRef o) {
    const int32_t v = argInt(rt);
    popup(rt, o).userValue = v;
}
void popupUserValue(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, popup(rt, o).userValue); }

#define FERRY_MEMBER FERRY_MEMBER_ENTRY
const MemberEntry kMainMenuMembers[] = {
#include "controls/main_menu_members.def"
};
const MemberEntry kItemMembers[] = {
#include "controls/menu_item_members.def"
};
const MemberEntry kPopupMembers[] = {
#include "controls/popup_menu_members.def"
};
#undef FERRY_MEMBER

}  // namespace

void registerMenuTypes() {
    registerObjectType(36, createMainMenuSlot, kMainMenuMembers);
    registerObjectType(37, createItem, kItemMembers);
    registerObjectType(38, createPopup, kPopupMembers);
}

}  // namespace ferry

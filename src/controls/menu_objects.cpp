// The menus: main menus (type 36, a table of 51 slots filled by their create member), menu
// items (type 37, TMenuItems) and popup menus (type 38, TPopupMenus).
#include "controls/control_members.h"
#include "ui/forms.h"
#include "ui/menus.h"

namespace ferry {

namespace {

// A main-menu object starts with no menu; only mainMenuCreate builds one, so until then mainItems
// returns null.
class MainMenuSlot : public Object {
public:
    // Owned by the slot; assigning a new menu in mainMenuCreate destroys the one held before.
    std::unique_ptr<ui::TMainMenu> menu;
};

class TMenuItems : public Object, public ui::TMenuItem {
public:
    // The handler number recorded by itemBind.
    uint32_t onClick = 0;
    // A free integer for the program, read and written here only by itemSetUserValue and
    // itemUserValue.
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
    // The dynamic_cast yields null when the reference names no object or an object that is not a
    // main-menu slot.
    auto* slot = dynamic_cast<MainMenuSlot*>(findObject(rt, o));
    // Both the slot and its menu must exist; otherwise add, insert, remove and delete still
    // consume their operands but change nothing, and mainMenuHandle pushes 0.
    return slot && slot->menu ? &slot->menu->Items() : nullptr;
}

std::unique_ptr<Object> createMainMenuSlot(Runtime& rt, ObjectRef) {
    // Each of the three factories calls needApplication before building its object.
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
    // Any entry whose resolved object is not a menu item gives null, which the callers skip.
    return dynamic_cast<ui::TMenuItem*>(resolveContainer(rt, entry));
}

void addItems(Runtime& rt, ui::TMenuItem* to) {
    // Entries are added in list order; a null target or a non-item entry is skipped silently, but
    // every entry is still read, keeping the operand stream in step.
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
    // Only the low 8 bits count: a position of 260 inserts at 4.
    const int position = argInt(rt) & 0xFF;
    const ObjectRef entry = argTypeFirst(rt);
    argIgnored(rt);
    // The item is looked up only after all four operands are read, so a null target still leaves
    // the stream aligned.
    ui::TMenuItem* i = itemOf(rt, entry);
    if (into && i) into->Insert(position, i);
}

void deleteItem(Runtime& rt, ui::TMenuItem* from) {
    // The position is read before the null check, so an empty main-menu slot still consumes it.
    const int32_t position = argInt(rt);
    if (!from) return;
    // A toolkit error from Delete becomes a run-time error with the same message, as uiCall does
    // for other toolkit calls.
    try {
        from->Delete(position);
    } catch (const ui::Error& e) {
        raise(e.message);
    }
}

// --- main menu ---

void mainMenuCreate(Runtime& rt, ObjectRef o) {
    // The owner is read first; if it is not a form, the cast to ui::TForm* gives null and the menu
    // is built with a null owner.
    Object* owner = argContainer(rt);
    // The reference cast throws std::bad_cast if createInSlot returns an object that is not a
    // MainMenuSlot.
    auto& slot = dynamic_cast<MainMenuSlot&>(createInSlot(rt, o));
    slot.menu = std::make_unique<ui::TMainMenu>(dynamic_cast<ui::TForm*>(owner));
}
void mainMenuAdd(Runtime& rt, ObjectRef o) { addItems(rt, mainItems(rt, o)); }
void mainMenuInsert(Runtime& rt, ObjectRef o) { insertItem(rt, mainItems(rt, o)); }
void mainMenuRemove(Runtime& rt, ObjectRef o) { removeItems(rt, mainItems(rt, o)); }
void mainMenuDelete(Runtime& rt, ObjectRef o) { deleteItem(rt, mainItems(rt, o)); }
void mainMenuHandle(Runtime& rt, ObjectRef o, EvalFrame& f) {
    ui::TMenuItem* items = mainItems(rt, o);
    // With no menu in the slot the handle is reported as 0.
    pushIntResult(f, items ? static_cast<int32_t>(items->Handle()) : 0);
}

// --- menu item ---

void itemAdd(Runtime& rt, ObjectRef o) { addItems(rt, &item(rt, o)); }
// Item members act on that item's own list of child items.
void itemInsert(Runtime& rt, ObjectRef o) { insertItem(rt, &item(rt, o)); }
void itemRemove(Runtime& rt, ObjectRef o) { removeItems(rt, &item(rt, o)); }
void itemDelete(Runtime& rt, ObjectRef o) { deleteItem(rt, &item(rt, o)); }

constexpr auto itemBind = bindSenderEvent<&TMenuItems::onClick, &ui::TMenuItem::OnClick>;
constexpr auto itemSetCaption = setProperty<&ui::TMenuItem::SetCaption, AsText>;
constexpr auto itemCaption = getProperty<&ui::TMenuItem::Caption, AsText>;
constexpr auto itemSetEnabled = setProperty<&ui::TMenuItem::SetEnabled, AsFlag>;
constexpr auto itemEnabled = getProperty<&ui::TMenuItem::Enabled, AsFlag>;
constexpr auto itemSetVisible = setProperty<&ui::TMenuItem::SetVisible, AsFlag>;
constexpr auto itemVisible = getProperty<&ui::TMenuItem::Visible, AsFlag>;
constexpr auto itemSetRadio = setProperty<&ui::TMenuItem::SetRadioItem, AsFlag>;
constexpr auto itemRadio = getProperty<&ui::TMenuItem::RadioItem, AsFlag>;
constexpr auto itemSetChecked = setProperty<&ui::TMenuItem::SetChecked, AsFlag>;
constexpr auto itemChecked = getProperty<&ui::TMenuItem::Checked, AsFlag>;
constexpr auto itemSetShortCut = setProperty<&ui::TMenuItem::SetShortCut, AsText>;
constexpr auto itemShortCut = getProperty<&ui::TMenuItem::ShortCut, AsText>;
constexpr auto itemSetMenuIndex = setProperty<&ui::TMenuItem::SetMenuIndex, AsInt>;
constexpr auto itemMenuIndex = getProperty<&ui::TMenuItem::MenuIndex, AsInt>;
constexpr auto itemSetUserValue = setField<&TMenuItems::userValue, AsInt>;
constexpr auto itemUserValue = getField<&TMenuItems::userValue, AsInt>;

void itemHandle(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, static_cast<int32_t>(item(rt, o).Handle())); }
// Hint is a plain field that argText writes in place.
void itemSetHint(Runtime& rt, ObjectRef o) { argText(rt, item(rt, o).Hint); }
void itemHint(Runtime& rt, ObjectRef o, EvalFrame& f) { pushTextResult(f, item(rt, o).Hint); }
void itemCommand(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, item(rt, o).Command()); }
void itemCount(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, item(rt, o).Count()); }

// --- popup menu ---

void popupAdd(Runtime& rt, ObjectRef o) { addItems(rt, &popup(rt, o).Items()); }
// Popup members act on the popup's root Items list.
void popupInsert(Runtime& rt, ObjectRef o) { insertItem(rt, &popup(rt, o).Items()); }
void popupRemove(Runtime& rt, ObjectRef o) { removeItems(rt, &popup(rt, o).Items()); }
void popupDelete(Runtime& rt, ObjectRef o) { deleteItem(rt, &popup(rt, o).Items()); }
void popupShow(Runtime& rt, ObjectRef o) {
    const int32_t x = argInt(rt), y = argInt(rt);
    // Pending output is flushed before the popup opens, so text written earlier appears first.
    rt.out.flush();
    popup(rt, o).Popup(x, y);
}
void popupHandle(Runtime& rt, ObjectRef o, EvalFrame& f) { pushIntResult(f, static_cast<int32_t>(popup(rt, o).Handle())); }

constexpr auto popupBind = bindSenderEvent<&TPopupMenus::onPopup, &ui::TPopupMenu::OnPopup>;
// These popup properties are plain fields set with setField, with no Changed call afterwards.
constexpr auto popupSetAlignment = setField<&ui::TPopupMenu::Alignment, AsInt8>;
constexpr auto popupAlignment = getField<&ui::TPopupMenu::Alignment, AsInt8>;
constexpr auto popupSetAutoPopup = setField<&ui::TPopupMenu::AutoPopup, AsFlag>;
constexpr auto popupAutoPopup = getField<&ui::TPopupMenu::AutoPopup, AsFlag>;
constexpr auto popupSetWindow = setField<&ui::TPopupMenu::Window, AsInt>;
constexpr auto popupWindow = getField<&ui::TPopupMenu::Window, AsInt>;
constexpr auto popupSetUserValue = setField<&TPopupMenus::userValue, AsInt>;
constexpr auto popupUserValue = getField<&TPopupMenus::userValue, AsInt>;

// One FERRY_MEMBER definition serves all three tables, each expanding its own .def rows.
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

// Type codes 36, 37 and 38 tie each factory to its member table.
void registerMenuTypes() {
    registerObjectType(36, createMainMenuSlot, kMainMenuMembers);
    registerObjectType(37, createItem, kItemMembers);
    registerObjectType(38, createPopup, kPopupMembers);
}

}  // namespace ferry

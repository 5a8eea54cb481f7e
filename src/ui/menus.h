// Menus: items that exist before they are attached, main menus on forms, popup menus.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class TMenuItem {
public:
    TMenuItem();
    ~TMenuItem();
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& c);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool RadioItem() const { return radio_; }
    void SetRadioItem(bool v);
    std::string ShortCut() const { return shortcut_; }
    void SetShortCut(const std::string& text);  // "Ctrl+S"; an unknown text clears it
    std::string Hint;
    uint32_t Handle() const { return handle_; }
    uint16_t Command() const { return command_; }

    // Sub-items.
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Item(int i) const { return items_[static_cast<size_t>(i)]; }
    void Add(TMenuItem* item);
    void Insert(int position, TMenuItem* item);
    void Remove(TMenuItem* item);
    void Delete(int position);
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    void SetMenuIndex(int i);

    std::function<void(TMenuItem*)> OnClick;
    int ObjectIndex = -1;
    void Click();  // as choosing it: nothing when disabled

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    void rebuild();
    std::unique_ptr<Impl> impl_;
    std::string caption_, shortcut_;
    bool enabled_ = true, visible_ = true, checked_ = false, radio_ = false;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    uint32_t handle_ = 0;
    uint16_t command_ = 0;
    friend struct MenuAccess;
};

class TForm;

// A main menu (its Items root is shown as the form's menu bar) or a popup menu.
class TMainMenu {
public:
    explicit TMainMenu(TForm* owner);
    TMenuItem& Items() { return root_; }
    TForm* Owner() const { return owner_; }
    uint32_t Handle() const { return root_.Handle(); }

private:
    TMenuItem root_;
    TForm* owner_;
};

class TPopupMenu {
public:
    TPopupMenu();
    TMenuItem& Items() { return root_; }
    uint32_t Handle() const { return root_.Handle(); }
    int Alignment = 0;  // the point is the menu's 0 left edge, 1 right edge, 2 middle
    bool AutoPopup = true;
    int32_t Window = 0;
    std::function<void(TPopupMenu*)> OnPopup;
    // Shows the menu at screen position (x, y) and runs its loop; a chosen item's OnClick
    // runs after the menu has closed.
    void Popup(int x, int y);
    int ObjectIndex = -1;

private:
    TMenuItem root_;
};

// The menu currently open, for drive scripts (null when none), and closing it with nothing
// chosen (a click elsewhere, or Esc).
TPopupMenu* OpenPopup();
void ClosePopup();
// Chooses the item at a caption path ("File|Open") of a form's main menu or the open popup.
bool ChooseMenuPath(const std::string& path, std::string& error);

}  // namespace ui

/*
 * Backs menu items with QActions, main menus with QMenuBars and popups with QMenus, and lets
 * scripts choose items by shortcut or caption path. Each TMenuItem owns one action, and every
 * insert or removal calls rebuild, which refills the item's QMenu, or the bar when the item is a
 * main menu's registered root. Popup runs a nested menu loop and saves the outer popup's globals
 * so popups can nest. A click inside that loop is only recorded, and its Click is posted after the
 * loop returns. ChooseMenuPath tries the open popup first, then menu bars of usable windows.
 */
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <map>

#include "ui/controls.h"
#include "ui/forms.h"
#include "ui/qt/control_impl.h"
#include "ui/qt/menu_impl.h"
#include "ui/qt/text_codec.h"

namespace ui {

namespace {

// Keyed by each main menu's root item. rebuild uses membership here to tell a main menu root from
// an ordinary item.
std::map<const TMenuItem*, QMenuBar*>& menuBars() {
    static std::map<const TMenuItem*, QMenuBar*> bars;
    return bars;
}

// Together with the next two, these describe the innermost popup whose exec loop is running. Popup
// saves and restores all three around its loop.
TPopupMenu* g_openPopup = nullptr;
QMenu* g_openQMenu = nullptr;
TMenuItem* g_chosen = nullptr;  // chosen by a script while a popup is open

// Numbers start at 1. The uint16_t counter wraps to 0 after 65535 items.
uint16_t nextCommand() {
    static uint16_t next = 1;
    return next++;
}

// For "a&&b", the first '&' is kept because another follows, and the second is dropped, giving
// "a&b". A trailing '&' is kept.
std::string withoutAccelerator(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != '&') continue;
        out += s[i];
    }
    return out;
}

// Compares bytes case-insensitively with accelerators removed, so "&Open" matches "open". The cast
// to unsigned char keeps tolower defined for high bytes.
bool sameCaption(const std::string& a, const std::string& b) {
    const std::string x = withoutAccelerator(a), y = withoutAccelerator(b);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i]))) return false;
    return true;
}

}  // namespace

TMenuItem::TMenuItem() : impl_(std::make_unique<Impl>()) {
    impl_->action = new QAction;
    handle_ = NewHandle();
    command_ = nextCommand();
    QObject::connect(impl_->action, &QAction::triggered, [this] {
        if (g_openQMenu) {  // inside a popup's loop: the click is posted after it closes
            // Popup reads this after exec returns and posts the Click.
            g_chosen = this;
            return;
        }
        Click();
    });
}

TMenuItem::~TMenuItem() = default;

void TMenuItem::Click() {
    // Disabled or hidden items ignore every click, whether from the toolkit, a shortcut or a
    // script.
    if (!enabled_ || !visible_) return;
    if (OnClick) OnClick(this);
}

void TMenuItem::SetCaption(const std::string& c) {
    caption_ = c;
    impl_->action->setText(fromCodePage(c));
    // A caption of exactly "-" turns the action into a separator.
    impl_->action->setSeparator(c == "-");
}

void TMenuItem::SetEnabled(bool v) {
    enabled_ = v;
    impl_->action->setEnabled(v);
}

void TMenuItem::SetVisible(bool v) {
    visible_ = v;
    impl_->action->setVisible(v);
}

void TMenuItem::SetChecked(bool v) {
    checked_ = v;
    // A radio item stays checkable even when unchecked.
    impl_->action->setCheckable(v || radio_);
    impl_->action->setChecked(v);
}

void TMenuItem::SetRadioItem(bool v) {
    radio_ = v;
    impl_->action->setCheckable(v || checked_);
}

void TMenuItem::SetShortCut(const std::string& text) {
    const QKeySequence k = QKeySequence::fromString(fromCodePage(text), QKeySequence::PortableText);
    // Text that does not parse gives an empty sequence and an empty shortcut_. Otherwise Qt's
    // normalised text is stored, not the text given.
    shortcut_ = k.isEmpty() ? std::string() : toCodePage(k.toString(QKeySequence::PortableText));
    impl_->action->setShortcut(k);
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int position, TMenuItem* item) {
    if (!item) return;
    // An item never goes under itself: a menu holding its own parent would be a loop.
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == item) return;
    // This detaches the item from its old parent first. If that is this item, Count has shrunk
    // before the clamp below.
    if (item->parent_) item->parent_->Remove(item);
    // Out-of-range positions are clamped, for example -3 to 0 and 99 to Count().
    position = std::clamp(position, 0, Count());
    items_.insert(items_.begin() + position, item);
    item->parent_ = this;
    rebuild();
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    rebuild();
}

void TMenuItem::Delete(int position) {
    // Unlike Remove, a bad index throws. The removed item is detached but not destroyed.
    if (position < 0 || position >= Count()) throw Error{"List index out of bounds (" + std::to_string(position) + ")"};
    TMenuItem* item = items_[static_cast<size_t>(position)];
    items_.erase(items_.begin() + position);
    item->parent_ = nullptr;
    rebuild();
}

int TMenuItem::MenuIndex() const {
    if (!parent_) return -1;
    const auto& s = parent_->items_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void TMenuItem::SetMenuIndex(int i) {
    if (!parent_) return;
    TMenuItem* p = parent_;
    // The index counts positions among the other items: moving A to 2 in [A,B,C] gives [B,C] and
    // then [B,C,A].
    p->Remove(this);
    p->Insert(i, this);
}

// Puts the sub-items' actions into this item's menu (or the menu bar of a main menu).
void TMenuItem::rebuild() {
    auto bar = menuBars().find(this);
    if (bar != menuBars().end()) {
        // A main menu root refills its bar with every sub-item's action, in items_ order.
        bar->second->clear();
        for (TMenuItem* i : items_) bar->second->addAction(i->impl_->action);
        return;
    }
    if (items_.empty()) {
        // The QMenu already made stays in impl_ and is reused if sub-items come back.
        impl_->action->setMenu(nullptr);
        return;
    }
    if (!impl_->menu) {
        impl_->menu = new QMenu;
        impl_->action->setMenu(impl_->menu);
    }
    impl_->menu->clear();
    for (TMenuItem* i : items_) impl_->menu->addAction(i->impl_->action);
}

TMainMenu::TMainMenu(TForm* owner) : owner_(owner) {
    auto* bar = new QMenuBar;
    // Keeps the bar inside the form's window rather than in a platform-wide menu bar.
    bar->setNativeMenuBar(false);
    // Registering the root makes rebuild fill this bar.
    menuBars()[&root_] = bar;
    if (owner) owner->SetMenu(this);
}

QMenuBar* menuBarOf(TMainMenu& m) { return menuBars()[&m.Items()]; }

TPopupMenu::TPopupMenu() {
    // Popup clears and refills this menu from the root's items on every call.
    root_.impl().menu = new QMenu;
}

void TPopupMenu::Popup(int x, int y) {
    // OnPopup runs before the refill, so items it adds, removes or changes appear in the menu
    // shown.
    if (OnPopup) OnPopup(this);
    QMenu* menu = root_.impl().menu;
    menu->clear();
    for (int i = 0; i < root_.Count(); ++i) menu->addAction(root_.Item(i)->impl().action);
    // Saving the outer popup lets a popup opened from inside another restore it afterwards.
    TPopupMenu* outerPopup = g_openPopup;
    QMenu* outerMenu = g_openQMenu;
    g_openPopup = this;
    g_openQMenu = menu;
    g_chosen = nullptr;
    // Alignment puts the menu's left edge (0), right edge (1) or middle (2) at x.
    const int width = menu->sizeHint().width();
    if (Alignment == 1)
        x -= width;
    else if (Alignment == 2)
        x -= width / 2;
    // Blocks in a nested loop until the menu closes, whether by a click, Escape, ClosePopup or
    // ChooseMenuPath.
    menu->exec(QPoint(x, y));
    TMenuItem* chosen = g_chosen;
    g_openPopup = outerPopup;
    g_openQMenu = outerMenu;
    g_chosen = nullptr;
    // The chosen item's click is posted: it runs at the next message processing.
    if (chosen) QTimer::singleShot(0, [chosen] { chosen->Click(); });
}

bool chooseMenuShortcut(QWidget* window, const QKeySequence& keys) {
    // Searches depth-first in item order, including sub-menus. The first action whose shortcut
    // equals keys wins.
    std::function<TMenuItem*(TMenuItem&)> find = [&](TMenuItem& at) -> TMenuItem* {
        for (int i = 0; i < at.Count(); ++i) {
            TMenuItem* item = at.Item(i);
            if (item->impl().action->shortcut() == keys) return item;
            if (TMenuItem* inner = find(*item)) return inner;
        }
        return nullptr;
    };
    for (auto& [root, bar] : menuBars()) {
        if (bar->window() != window) continue;
        if (TMenuItem* item = find(*const_cast<TMenuItem*>(root))) {
            // True is returned even when Click ignores a disabled or hidden item.
            item->Click();
            return true;
        }
    }
    return false;
}

TPopupMenu* OpenPopup() { return g_openPopup; }

void ClosePopup() {
    if (g_openQMenu) g_openQMenu->close();
}

bool ChooseMenuPath(const std::string& path, std::string& error) {
    // "File|Save As" splits into "File" and "Save As". A trailing '|' adds an empty part, and an
    // empty path gives one empty part.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = path.find('|', start);
        parts.push_back(path.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    auto walk = [&](TMenuItem& root) -> TMenuItem* {
        TMenuItem* at = &root;
        for (const std::string& p : parts) {
            TMenuItem* next = nullptr;
            for (int i = 0; i < at->Count() && !next; ++i)
                if (sameCaption(at->Item(i)->Caption(), p)) next = at->Item(i);
            if (!next) return nullptr;
            at = next;
        }
        return at;
    };
    if (g_openPopup) {
        if (TMenuItem* item = walk(g_openPopup->Items())) {
            // A disabled or hidden match still counts as found, but nothing is chosen.
            if (!item->Enabled() || !item->Visible()) return true;
            g_chosen = item;
            // Closing ends the exec loop in Popup, which then posts the click.
            g_openQMenu->close();
            return true;
        }
    }
    for (auto& [root, bar] : menuBars()) {
        // Bars on hidden, disabled or blocked windows are skipped.
        if (!bar->window()->isVisible() || !bar->window()->isEnabled() || windowBlocked(bar->window())) continue;
        if (TMenuItem* item = walk(*const_cast<TMenuItem*>(root))) {
            item->Click();
            return true;
        }
    }
    // error is only written on failure.
    error = "no menu item \"" + path + "\"";
    return false;
}

}  // namespace ui

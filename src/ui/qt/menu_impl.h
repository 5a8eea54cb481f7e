// The toolkit side of menus. Internal to the desktop layer.
#pragma once

#include "ui/menus.h"

class QMenuBar;
class QMenu;
class QAction;
class QWidget;
class QKeySequence;

namespace ui {

struct TMenuItem::Impl {
    QAction* action = nullptr;  // this item in its parent's menu
    QMenu* menu = nullptr;      // its sub-items, made when it has some
};

// Chooses the enabled item of the window's main menu with this shortcut; false for none.
bool chooseMenuShortcut(QWidget* window, const QKeySequence& keys);

// The bar that shows a main menu on its form.
QMenuBar* menuBarOf(TMainMenu& m);

}  // namespace ui

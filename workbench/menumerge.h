#pragma once

#include <QList>

class QMenu;
class QMenuBar;

// A menu of the menu bar with the group index by which a child window's menus merge in.
struct MenuGroup
{
    int groupIndex = 0;
    QMenu *menu = nullptr;
};

// The bar's menus in ascending group index; the child's menus take the place of the frame's
// menus of the same index.
QList<QMenu *> mergeMenus(const QList<MenuGroup> &own, const QList<MenuGroup> &child);
// Makes the bar show exactly these menus, in this order.
void showMenus(QMenuBar &bar, const QList<QMenu *> &menus);

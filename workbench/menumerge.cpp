/*
 * Combines two sets of menus by group index and puts the result on a menu bar.
 */
#include "workbench/menumerge.h"

#include <QMenu>
#include <QMenuBar>

#include <algorithm>

QList<QMenu *> mergeMenus(const QList<MenuGroup> &own, const QList<MenuGroup> &child)
{
    auto inChild = [&child](int group) {
        return std::any_of(child.begin(), child.end(),
                           [group](const MenuGroup &m) { return m.groupIndex == group; });
    };
    QList<MenuGroup> merged;
    for (const MenuGroup &m : own) {
        if (!inChild(m.groupIndex))
            merged.append(m);
    }
    merged.append(child);
    // The sort is stable, so menus sharing an index keep their order. Own groups 0, 5, 9 with
    // child groups 5, 3 give 0, 3, 5, 9, the 5 being the child's.
    std::stable_sort(merged.begin(), merged.end(), [](const MenuGroup &a, const MenuGroup &b) {
        return a.groupIndex < b.groupIndex;
    });
    QList<QMenu *> menus;
    for (const MenuGroup &m : merged)
        menus.append(m.menu);
    return menus;
}

void showMenus(QMenuBar &bar, const QList<QMenu *> &menus)
{
    // actions() returns a list of its own, so removing from the bar does not disturb the loop.
    for (QAction *a : bar.actions())
        bar.removeAction(a);
    for (QMenu *m : menus)
        bar.addAction(m->menuAction());
}

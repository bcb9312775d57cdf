#include "app/roles.h"

#include "app/forms.h"
#include "journal/shift_journal.h"
#include "reports/reports_window.h"

#include <QAction>
#include <QMenu>
#include <QMetaProperty>
#include <QRadioButton>
#include <QVariant>
#include <QWidget>

namespace app {

namespace {

enum RoleBit : unsigned {
    economist = 1u << static_cast<int>(Role::Economist),
    foreman = 1u << static_cast<int>(Role::Foreman),
    warehouse = 1u << static_cast<int>(Role::Warehouse),
    administrator = 1u << static_cast<int>(Role::Administrator),
};

struct Restriction {
    RoleWindow window;
    const char* control;
    unsigned offFor;            // roles for which the control is disabled
    int entryBeforeOff = -1;    // radio group entry (0-based) selected before disabling
};

// What each role may not use. Everything else stays available to everybody: the
// journal's "Отчеты" menu and "Выход", the reports window's "Детальный отчет по
// продукции" and "Выход". The foreman keeps the journal's grid, but the journal
// itself ignores a foreman's double click (it keeps the role of the run).
constexpr Restriction kRoleMatrix[] = {
    {RoleWindow::Journal, "Button1", economist | warehouse},
    {RoleWindow::Journal, "Button2", economist | foreman | warehouse},
    {RoleWindow::Journal, "Button3", economist | foreman | warehouse},
    {RoleWindow::Journal, "Button8", economist},
    {RoleWindow::Journal, "RadioButton1", economist},
    {RoleWindow::Journal, "RadioButton2", economist},
    {RoleWindow::Journal, "RadioButton3", economist},
    {RoleWindow::Journal, "RadioButton4", economist},
    {RoleWindow::Journal, "CBox1", economist},
    {RoleWindow::Journal, "DateT", economist},
    {RoleWindow::Journal, "DBGrid2", economist},
    {RoleWindow::Journal, "N2", economist | foreman | warehouse},
    {RoleWindow::Journal, "N11", economist | foreman | warehouse},
    {RoleWindow::Reports, "Button1", foreman | warehouse},
    {RoleWindow::Reports, "Button2", foreman | warehouse},
    {RoleWindow::Reports, "Button4", foreman | warehouse},
    {RoleWindow::Reports, "Button6", foreman | warehouse},
    // Entry 1 is "Готовая продукция": the warehouse reports on finished goods only.
    {RoleWindow::Reports, "RadioGroup1", warehouse, 1},
};

QWidget* windowOf(RoleWindow window) {
    switch (window) {
    case RoleWindow::Journal:
        return Form1;
    case RoleWindow::Reports:
        return Form18;
    }
    return nullptr;
}

// A radio group is either a widget with an int property "ItemIndex" or a widget
// (a QGroupBox) that holds its QRadioButtons in the order of its entries.
void selectEntry(QWidget* group, int index) {
    const int property = group->metaObject()->indexOfProperty("ItemIndex");
    if (property >= 0 && group->metaObject()->property(property).isWritable()) {
        group->setProperty("ItemIndex", index);
        return;
    }
    const QList<QRadioButton*> entries = group->findChildren<QRadioButton*>();
    if (index >= 0 && index < entries.size())
        entries.at(index)->setChecked(true);
    else
        qWarning("radio group %s has no entry %d", qPrintable(group->objectName()), index);
}

// A menu is disabled through its own action, which is what its menu bar shows, and
// so is every entry under it, sub-menus included: a greyed menu leaves its entries
// enabled, and a shortcut, the accessibility interface or a trigger reaches an
// enabled entry whatever its menu looks like. A disabled action ignores them all.
void disableAction(QAction* action) {
    action->setEnabled(false);
    if (auto* menu = action->menu<QMenu*>()) {
        menu->setEnabled(false);
        for (QAction* entry : menu->actions())
            disableAction(entry);
    }
}

void disable(QObject* control) {
    if (auto* menu = qobject_cast<QMenu*>(control))
        disableAction(menu->menuAction());
    else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setEnabled(false);
    else if (auto* action = qobject_cast<QAction*>(control))
        disableAction(action);
}

unsigned bitOf(Role role) { return 1u << static_cast<int>(role); }

const Restriction* restrictionOf(RoleWindow window, const QString& control) {
    for (const Restriction& r : kRoleMatrix)
        if (r.window == window && control == QLatin1String(r.control))
            return &r;
    return nullptr;
}

}  // namespace

bool roleMayUse(Role role, RoleWindow window, const QString& control) {
    const Restriction* r = restrictionOf(window, control);
    return !r || !(r->offFor & bitOf(role));
}

int fixedEntry(Role role, RoleWindow window, const QString& control) {
    const Restriction* r = restrictionOf(window, control);
    return r && (r->offFor & bitOf(role)) ? r->entryBeforeOff : -1;
}

void applyRole(Role role) {
    const unsigned bit = bitOf(role);
    for (const Restriction& r : kRoleMatrix) {
        if (!(r.offFor & bit))
            continue;
        QWidget* window = windowOf(r.window);
        if (!window)
            continue;
        const QList<QObject*> controls = window->findChildren<QObject*>(QString::fromLatin1(r.control));
        if (controls.isEmpty())
            qWarning("%s has no control %s to disable", qPrintable(window->objectName()), r.control);
        for (QObject* control : controls) {
            if (r.entryBeforeOff >= 0)
                if (auto* group = qobject_cast<QWidget*>(control))
                    selectEntry(group, r.entryBeforeOff);
            disable(control);
        }
    }
}

}  // namespace app

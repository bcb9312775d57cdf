#include "app/apply_role.h"

#include "windows/forms.h"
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

QWidget* windowOf(roles::RoleWindow window) {
    switch (window) {
    case roles::RoleWindow::Journal:
        return Form1;
    case roles::RoleWindow::Reports:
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

}  // namespace

QStringList missingRoleControls() {
    QStringList missing;
    for (const roles::RoleRestriction& r : roles::tableControls()) {
        QWidget* window = windowOf(r.window);
        if (window && !window->findChild<QObject*>(QString::fromLatin1(r.control)))
            missing << window->objectName() + u'.' + QLatin1String(r.control);
    }
    return missing;
}

void applyRole(roles::Role role) {
    if (const QStringList missing = missingRoleControls(); !missing.isEmpty())
        qFatal("the roles' table names controls the windows do not have: %s", qPrintable(missing.join(u", ")));
    for (const roles::RoleRestriction& r : roles::restrictionsOf(role)) {
        QWidget* window = windowOf(r.window);
        if (!window)
            continue;
        const QList<QObject*> controls = window->findChildren<QObject*>(QString::fromLatin1(r.control));
        for (QObject* control : controls) {
            if (r.entryBeforeOff >= 0)
                if (auto* group = qobject_cast<QWidget*>(control))
                    selectEntry(group, r.entryBeforeOff);
            disable(control);
        }
    }
}

}  // namespace app

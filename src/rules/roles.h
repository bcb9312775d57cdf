#pragma once

#include <QList>
#include <QString>

namespace roles {

// What the accepted access code allows for the rest of the run. The role lives only
// in the running client; nothing stores it.
enum class Role { Economist, Foreman, Warehouse, Administrator };

// The same table asked about one control, for code that acts for a role without the
// window (reports run from the command line).
enum class RoleWindow { Journal, Reports };
// Whether the login leaves the control (its objectName) of the window usable.
bool roleMayUse(Role role, RoleWindow window, const QString& control);
// The radio group entry (0-based) the login fixes for the role; -1 when it fixes none.
int fixedEntry(Role role, RoleWindow window, const QString& control);

// A control the role may not use: its window, objectName, and the radio group entry
// (0-based, -1 for none) selected before it is disabled.
struct RoleRestriction {
    RoleWindow window;
    const char* control;
    int entryBeforeOff;
};
// The table's controls that the role may not use, in the table's order.
QList<RoleRestriction> restrictionsOf(Role role);
// Every control the table names, whichever roles it is off for, in the table's order.
QList<RoleRestriction> tableControls();

}  // namespace roles

#pragma once

#include <QString>

namespace app {

// What the accepted access code allows for the rest of the run. The role lives only
// in the running client; nothing stores it.
enum class Role { Economist, Foreman, Warehouse, Administrator };

// Disables, for the rest of the run, the controls of the journal (Form1) and of the
// reports window (Form18) that the role may not use; for the warehouse the reports'
// product kind is first fixed to finished goods. Controls are found by their
// objectName, so the table holds whether or not a window has a control yet.
void applyRole(Role role);

// The same table asked about one control, for code that acts for a role without the
// window (reports run from the command line).
enum class RoleWindow { Journal, Reports };
// Whether the login leaves the control (its objectName) of the window usable.
bool roleMayUse(Role role, RoleWindow window, const QString& control);
// The radio group entry (0-based) the login fixes for the role; -1 when it fixes none.
int fixedEntry(Role role, RoleWindow window, const QString& control);

}  // namespace app

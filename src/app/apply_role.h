#pragma once

#include "rules/roles.h"

#include <QStringList>

namespace app {

// Disables, for the rest of the run, the controls of the journal (Form1) and of the
// reports window (Form18) that the role may not use; for the warehouse the reports'
// product kind is first fixed to finished goods. Controls are found by their
// objectName; a control of the table that a window does not have (renamed, removed)
// ends the program at once, whatever the role, rather than leaving a control open
// to a role that may not use it.
void applyRole(roles::Role role);

// The controls of the table that the journal and the reports window do not have, as
// "<window>.<control>"; empty when every one is there.
QStringList missingRoleControls();

}  // namespace app

#pragma once

#include "rules/roles.h"

namespace app {

// Disables, for the rest of the run, the controls of the journal (Form1) and of the
// reports window (Form18) that the role may not use; for the warehouse the reports'
// product kind is first fixed to finished goods. Controls are found by their
// objectName, so the table holds whether or not a window has a control yet.
void applyRole(roles::Role role);

}  // namespace app

#pragma once

namespace app {

// What the accepted access code allows for the rest of the run. The role lives only
// in the running client; nothing stores it.
enum class Role { Economist, Foreman, Warehouse, Administrator };

// Disables, for the rest of the run, the controls of the journal (Form1) and of the
// reports window (Form18) that the role may not use; for the warehouse the reports'
// product kind is first fixed to finished goods. Controls are found by their
// objectName, so the table holds whether or not a window has a control yet.
void applyRole(Role role);

}  // namespace app

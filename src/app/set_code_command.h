#pragma once

#include <QString>

namespace app {

// The command `--set-code=ROLE`: reads one access code from standard input (without
// echo, and twice, when that is a terminal) and stores only its hash in the code
// setting ROLE (economist, foreman, warehouse, admin1, admin2). Prints nothing on
// success and never the code; returns the process exit status.
int setCodeCommand(const QString& settingName);

}  // namespace app

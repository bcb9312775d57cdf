#pragma once

#include <QString>

namespace app {

// The command `--set-code=ROLE`: reads one access code from standard input (without
// echo, and twice, when that is a terminal) and stores only its hash in the code
// setting ROLE (economist, foreman, warehouse, admin1, admin2). The code must be of
// the role's form and no other role's code. When the file already holds an
// administrator's code, that code is read first (the first line of piped input).
// Prints nothing on success and never a code. Returns the process exit status: 0
// stored, 1 the settings file cannot be used or written, 2 a wrong role or code, 3 a
// wrong administrator's code.
int setCodeCommand(const QString& settingName);

}  // namespace app

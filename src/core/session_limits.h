#pragma once

#include "rules/refusal.h"

#include <QString>

// How long the server may take over one statement, and how long a statement may wait
// for a lock another client holds, before the statement is ended with an error: no
// action waits without a word for a busy table or a stuck server.
namespace app {

struct SessionLimits {
    int statementSeconds;   // server/statement_timeout
    int lockSeconds;        // server/lock_timeout
};

// A year's detailed report takes well under a minute on a floor of years of records;
// a lock is held by another client's action for a moment.
inline constexpr SessionLimits kDefaultSessionLimits{300, 30};

// The limits of the settings, or the defaults for a setting that is not there. A
// setting that is not a whole number of seconds from 1 to 86400 is refused: its
// default is used and a refusal says so in the system's words.
Refusable<SessionLimits> sessionLimits();

}  // namespace app

#pragma once

#include "rules/build_stamp.h"

#include <functional>

class Connection;

// All clients of one database run the same build. The version row
// (accounts_dep.ver) holds the stamp of the newest build that has connected: a
// newer client writes its own stamp there, a client older than the stored stamp
// tells the user and ends.
namespace app {

// Registers `own` through the server's function accounts_dep.register_build, the
// only writer of the version row: it stores the stamp when it is newer than the
// stored one (or the table is empty) and returns the stamp stored afterwards. The
// function takes the table's lock, so two newer clients registering at once cannot
// interleave and the newest one ends stored; it refuses a stamp later than tomorrow
// on the server's clock (SQLSTATE 22023). With `lockWaitMs`, a lock wait longer than
// that fails (SQLSTATE 55P03) instead of taking the session's bound. Throws DbError.
BuildStamp registerBuild(Connection& db, const BuildStamp& own, int lockWaitMs = 0);

// The stamp stored in the version row (0.0 for an empty table), read only.
BuildStamp storedBuild(Connection& db);

// Whether the server takes no writes on this connection: a hot standby (a streaming
// replica in recovery) or a read-only default transaction. Throws DbError.
bool isReadOnlyServer(Connection& db);

// What the window says on a server that takes no writes (a hot standby): it serves
// the reports of the command line only; the journal's work needs the primary.
QString readOnlyServerText();

// For work that only reads (the headless reports): registers `own` as registerBuild
// does, but on a read-only server, which refuses the version row's lock and writes,
// only reads the stored stamp to compare with. Throws DbError.
BuildStamp registerBuildWherePossible(Connection& db, const BuildStamp& own);

// The gate, run when the login window appears and on the journal's 30-second
// timer: registers this program's build on `ADO_DB`; for an outdated build starts
// the login window's 5-second termination timer, shows "Версия программы не
// соответсвует БД! Запустите программу через 5 мин." and ends the program. A
// failure to read or write the version row shows the standard error box; the next
// tick tries again. A tick that comes while the gate's own message is open is left
// out, and so is one that comes while other work keeps a transaction open on
// `ADO_DB` (behind a message box of its own): the next tick runs the gate. A version
// row that another session keeps locked does not stop the window: the tick tries
// again every half second, with the window answering, until the lock bound of the
// settings (server/lock_timeout) has passed, then shows the standard error box.
// `passed` runs once the version row has been read and written and the build is not
// outdated (perhaps after such tries); never when the gate failed or was left out.
void versionGate(std::function<void()> passed = {});

// Ends the program now, also from inside modal windows and message boxes: every
// window is hidden and every event loop left.
void terminateApplication();

}  // namespace app

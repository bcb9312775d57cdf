#pragma once

#include <QString>

// The PostgreSQL ODBC driver takes its own logs (Debug, CommLog) from the driver's
// entry in the machine's odbcinst.ini as soon as it is loaded, before any connection
// string is read, and Debian registers it with CommLog=1: every client process would
// then leave a world-readable log of its statements in /tmp. The connection string's
// Debug=0;CommLog=0 only quiets the driver while a connection is open.
//
// So the program gives the driver manager a copy of the machine's registration in
// which the PostgreSQL drivers log nothing: every section and line as it stands,
// except Debug, CommLog and Logdir in the sections of the PostgreSQL drivers, which
// become Debug=0 and CommLog=0. The copy lives in the user's cache folder
// (~/.cache/piecework/odbc/odbcinst.ini, mode 0600 in a folder of mode 0700), written
// afresh at every start, and ODBCSYSINI and ODBCINSTINI name it for this process.
namespace app::odbc {

// The machine's driver registration: $ODBCSYSINI/$ODBCINSTINI, by default
// /etc/odbcinst.ini, as unixODBC reads it.
QString machineRegistration();

// The registration `text` with the PostgreSQL drivers' logs off.
QString withoutDriverLogs(const QString& text);

// Makes the copy and points this process at it, once, before the first connection;
// later calls do nothing. When the copy cannot be written (no home folder), the
// machine's registration stays in use and the reason is returned; empty when done.
// Nothing on Windows, whose driver registration is the registry's.
QString quietDriverLogs();

}  // namespace app::odbc

#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The database used when the command line names no server.
inline constexpr const char* kDefaultDatabase = "orv_erp";

struct ConnectionTarget {
    QString database;
    QString server;
};

// Argument 2 decides: present and not empty, the client connects to argument 1 on
// argument 2; otherwise to "orv_erp" on the server address setting, and argument 1
// is ignored. `positional` holds the arguments after the program name, options
// ("--...") already taken out.
ConnectionTarget connectionTarget(const QStringList& positional, const QString& serverAddressSetting);

// The ODBC driver connection string. The password is left empty on purpose: the
// driver's libpq then takes it from PostgreSQL's password file or environment, so
// it is never kept in the settings nor in this string.
QString driverConnectionString(const ConnectionTarget& target, const QString& user);

}  // namespace app

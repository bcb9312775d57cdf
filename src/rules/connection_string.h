#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace app {

// The database used when the command line names no server.
inline constexpr const char* kDefaultDatabase = "orv_erp";

struct ConnectionTarget {
    QString database;
    QString server;
    bool serverFromSettings = false;   // the server is the setting server/address, not an argument
};

// Argument 2 decides: present and not empty, the client connects to argument 1 on
// argument 2; otherwise to "orv_erp" on the server address setting, and argument 1
// is ignored. `positional` holds the arguments after the program name, options
// ("--...") already taken out.
ConnectionTarget connectionTarget(const QStringList& positional, const QString& serverAddressSetting);

// A value that cannot be put into the driver string. The text, in the system's words,
// names the value (and its setting) but never repeats it: it may hold control
// characters that a terminal would act on.
class ConnectionRefused : public std::runtime_error {
public:
    explicit ConnectionRefused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// The modes of the setting server/sslmode: libpq's own.
QStringList sslModes();

// Whether the server names a Unix socket folder (or is empty: libpq's default socket)
// rather than a host reached over the network.
bool isUnixSocket(const QString& server);

// The port of the setting server/port: without it 5432, PostgreSQL's own. Anything
// but a whole number from 1 to 65535 is refused (ConnectionRefused).
QString serverPort(const QString& portSetting);

// The ODBC driver connection string. The password is left empty on purpose: the
// driver's libpq then takes it from PostgreSQL's password file or environment, so
// it is never kept in the settings nor in this string.
//
// The database, server and user go in as they are: a value holding ";", "{", "}", "="
// or a control character would end its option and add others of its own (another
// DRIVER library to load, ConnSettings SQL run at connect, another DATABASE), and
// neither the driver manager nor the driver has an escape that both read alike, so
// such a value is refused (ConnectionRefused) instead of quoted. `sslMode` (the
// setting server/sslmode, one of sslModes(), empty for the default "allow") applies
// to a server reached over the network; over a Unix socket, which carries no SSL, the
// mode stays "allow".
// `port` is the setting server/port (see serverPort()). `driver` is the setting
// server/driver, the name the ODBC driver is registered under; empty for this
// platform's usual name (defaultDriverName()). It is refused like the other values.
QString driverConnectionString(const ConnectionTarget& target, const QString& user, const QString& sslMode = {},
                               const QString& port = {}, const QString& driver = {});

// The name PostgreSQL's ODBC driver is registered under where none is set:
// "PostgreSQL UNICODE" on Linux (unixODBC matches "PostgreSQL Unicode" regardless of
// case), "PostgreSQL Unicode(x64)" on Windows, where the 64-bit psqlODBC registers so.
QString defaultDriverName();

}  // namespace app

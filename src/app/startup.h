#pragma once

#include "rules/build_stamp.h"
#include "rules/command_line.h"

#include <QApplication>

namespace app {

// The driver string for the command line's positional arguments (database, server)
// and the settings (server/address, server/port, server/user, server/sslmode). Throws
// ConnectionRefused for a value that cannot go into it.
QString connectionStringFor(const QStringList& positional);

// Creates the data module and opens `ADO_DB` for the command line's target. On a
// failure shows "Подключение к БД отсутсвует!!!" ("Ошибка!", stop icon; the server's
// reason beneath it) and returns false; so it does, with the refusal's text, for a
// server, port, database, user or SSL mode that cannot go into the driver string; and,
// with readOnlyServerText(), for a server that takes no writes (a hot standby).
bool openDataModule(const QStringList& positional);

// The whole start-up: the desktop identity (entry name, window icon), journal, data
// module and connection, login window, the other windows, then the message loop.
// Returns the program's exit code.
int run(QApplication& application, const CommandLine& commandLine);

}  // namespace app

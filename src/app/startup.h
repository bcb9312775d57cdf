#pragma once

#include "rules/build_stamp.h"
#include "rules/command_line.h"

#include <QApplication>

namespace app {

// Creates the data module and opens `ADO_DB` for the command line's target. On a
// failure shows "Подключение к БД отсутсвует!!!" ("Ошибка!", stop icon) and returns false.
bool openDataModule(const QStringList& positional);

// The whole start-up: journal, data module and connection, login window, the other
// windows, then the message loop. Returns the program's exit code.
int run(QApplication& application, const CommandLine& commandLine);

}  // namespace app

#pragma once

#include "app/command_line.h"

#include <QApplication>

namespace app {

// The compiler's date and time texts of the program's build ("Feb  2 2023",
// "09:19:03"); the program gives them at start, tests give their own.
void setCompileTexts(const char* date, const char* time);
const char* compileDate();
const char* compileTime();

// Creates the data module and opens `ADO_DB` for the command line's target. On a
// failure shows "Подключение к БД отсутсвует!!!" ("Ошибка!", stop icon) and returns
// false; so it does, with the refusal's text, for a server, database, user or SSL
// mode that cannot go into the driver string.
bool openDataModule(const QStringList& positional);

// The whole start-up: journal, data module and connection, login window, the other
// windows, then the message loop. Returns the program's exit code.
int run(QApplication& application, const CommandLine& commandLine);

}  // namespace app

#pragma once

// The user's locale, taken once per process, the same way for the windows, the
// headless command and the tests.
//
// People see and type numbers and dates through QLocale, which follows the user's
// locale (LC_ALL, LC_NUMERIC, LANG). The C library's numbers are kept in the C form
// whatever that locale is: the ODBC driver turns numerics into text and bound doubles
// into statement text with it, so under ru_RU.UTF-8 they would read "1463,00". With
// the C form the program reads every number from the database locale-free, and only
// the edge (grids, editors, reports, messages) formats it for people.
namespace app {

// Sets the C library's LC_NUMERIC to "C" and loads Qt's own translations (standard
// buttons, file dialogs) for the user's language. Idempotent; also runs by itself
// whenever a QCoreApplication is constructed, after Qt has taken the user's locale.
void adoptUserLocale();

}  // namespace app

#pragma once

#include "rules/command_line.h"

#include <QString>
#include <QTextStream>

// The headless report command: the same program run as
//
//   piecework --report=workers --from=2023-03-01 --to=2023-04-01 --kind=all
//             --out=report.pdf [--settings=FILE] [DATABASE SERVER]
//
// writes one printed report as PDF (or the product report as .xlsx for
// --report=excel-products) with no window at all, for month-end reports run on a
// schedule (options in headless_options.h). The access code comes from the
// environment variable PIECEWORK_ACCESS_CODE (wiped from the environment once read)
// or, without it, from the first line of standard input, never from the command line;
// its role allows what the reports window allows that role. Messages go to standard error; the exit status says how
// it ended (HeadlessExit).
namespace app {

enum HeadlessExit {
    ReportWritten = 0,
    ReportFailed = 1,        // the database refused a statement, or the file could not be written
    RequestRefused = 2,      // the options are wrong
    AccessRefused = 3,       // no role for the code, or the role (or the database user) may not
                             // run the report
    ConnectionFailed = 4,    // the database cannot be reached
    ProgramOutdated = 5,     // a newer build of the program is registered in the database, or
                             // the database's schema is of another version than the program's
};

// Whether the program's arguments ask for a headless report.
bool isHeadlessReport(int argc, char* argv[]);

// Runs the command as the whole program: a GUI application without a display, the
// settings file of --settings, the build stamp given, the access code read as above.
int runHeadlessReport(int argc, char* argv[], const char* compileDate, const char* compileTime);

// The command itself, for a program whose (GUI) application object already exists
// and whose settings file and build stamp are set.
int headlessReport(const CommandLine& commandLine, const QString& accessCode, QTextStream& errors);

}  // namespace app

#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The program's command line: options beginning with "--" are taken out first; what
// remains are the positional arguments (database name, server).
struct CommandLine {
    QStringList positional;
    QString settingsFile;   // --settings=FILE
    QString setCodeRole;    // --set-code=ROLE: store the hash of a code read from standard input
    QStringList options;    // every "--" option, for subsystems with options of their own
};

CommandLine parseCommandLine(const QStringList& argumentsAfterProgram);

}  // namespace app

#pragma once

#include <QStringList>

namespace platform {

// On Windows the client is a windowed program, which opens no console window of
// its own. The commands that print (--report, --help, --version, --set-code) then
// write to, and read from, the console they were started from, unless their
// standard streams are already redirected to files or pipes. Elsewhere this does
// nothing.
void useStartingConsole();

// The arguments after the program's name as the user typed them: on Windows read
// from the system's wide command line, so that names in any script survive.
QStringList argumentsAfterProgram(int argc, char* argv[]);

}  // namespace platform

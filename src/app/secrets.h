#pragma once

#include <QString>

#include <cstddef>
#include <string>

// Where an access code lives while the program holds it: in memory that is never
// swapped out and is wiped when let go, in a process that leaves no core dump, and not
// in the process's environment for longer than it takes to read it.
namespace app::secrets {

// No core dump and no debugger attaching later to the running program (it may hold a
// code or the password the driver read): the core size limit goes to 0 and the process
// is marked not dumpable. Called first thing in main.
void keepOutOfCoreDumps();

// One line of secret text: kept in a buffer locked in memory and wiped on destruction.
class Line {
public:
    Line();
    ~Line();
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Reads one line from standard input. With a terminal there, `prompt` is written on
    // standard error and the typing is not echoed. False at the end of the input or
    // for a line longer than any code (its rest is read and dropped).
    bool read(const QString& prompt);
    // Takes the value of the environment variable `name` and wipes it where the
    // process's environment keeps it (as /proc/PID/environ shows it), then removes the
    // variable, so that neither another process nor a program started from this one
    // sees it. False when the variable is not set (or too long).
    bool takeFromEnvironment(const char* name);

    QString text() const;

private:
    static constexpr std::size_t kCapacity = 1024;
    char* buffer_;
    std::size_t size_ = 0;
};

// Overwrites the characters of `text` before dropping them.
void wipe(QString& text);

}  // namespace app::secrets

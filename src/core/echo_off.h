#pragma once

#include <memory>

// Keeps what is typed on the terminal off the screen while it lives (access codes read
// from standard input). Does nothing when standard input is not a terminal (or, on
// Windows, not a console).
class EchoOff {
public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    struct Saved;                   // the terminal's settings or the console's mode, as they were
    std::unique_ptr<Saved> saved_;  // empty when echo was not switched off
};

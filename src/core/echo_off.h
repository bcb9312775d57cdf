#pragma once

#include <termios.h>

// Keeps what is typed on the terminal off the screen while it lives (access codes read
// from standard input). Does nothing when standard input is not a terminal.
class EchoOff {
public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

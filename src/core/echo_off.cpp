#include "core/echo_off.h"

#include <unistd.h>

EchoOff::EchoOff() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0)
        return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
}

EchoOff::~EchoOff() {
    if (active_)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

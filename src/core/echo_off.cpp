/*
 * Switches terminal echo off on construction and restores the previous settings on destruction,
 * with one implementation for POSIX and one for Windows. `saved_` is filled only after the switch
 * succeeded, so the destructor leaves an unchanged terminal alone.
 */
#include "core/echo_off.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

#ifndef _WIN32

struct EchoOff::Saved {
    termios settings{};
};

EchoOff::EchoOff() {
    auto saved = std::make_unique<Saved>();
    if (tcgetattr(STDIN_FILENO, &saved->settings) != 0)
        return;
    // Only the echo bit changes; line editing and signal keys work as before.
    termios quiet = saved->settings;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed but not yet read.
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0)
        saved_ = std::move(saved);
}

EchoOff::~EchoOff() {
    if (saved_)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_->settings);
}

#else

struct EchoOff::Saved {
    DWORD mode = 0;
};

EchoOff::EchoOff() {
    auto saved = std::make_unique<Saved>();
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &saved->mode))
        return;   // not a console: piped input is not shown anyway
    if (SetConsoleMode(input, saved->mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)))
        saved_ = std::move(saved);
}

EchoOff::~EchoOff() {
    if (saved_)
        SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), saved_->mode);
}

#endif

#pragma once

#include <QIcon>
#include <QString>

// How the desktop knows the program: the name of its menu entry
// (ru.piecework.Piecework.desktop, by which a Wayland compositor matches the windows
// to the entry and its icon) and the icon every window shows in its title bar and in
// the task bar, drawn from the same SVG as the installed icon, compiled into the
// program so that it needs no installed file.
namespace app {

inline constexpr const char* kDesktopEntry = "ru.piecework.Piecework";

// The program's icon at the sizes a desktop asks for (none on Windows, where the
// program's icon resource serves).
QIcon programIcon();

// Gives the application its desktop entry name and every window the icon.
void applyDesktopIdentity();

}  // namespace app

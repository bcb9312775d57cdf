#pragma once

#include <QString>
#include <functional>

namespace app {

// Writes a file so that a failure never leaves it half-written: `write` fills a
// temporary file ".~NAME.XXXXXX" in the target's folder (its path is given) and
// returns an empty text or why it failed; the temporary file then takes the target's
// place in one step, and an older file of that name stays whole until then.
//
// - The target is a new path or a regular file; a folder, a pipe, a device, a socket
//   or a symbolic link is refused, never replaced.
// - A replaced file's permissions (and, where allowed, its group) pass to the new one;
//   a new file gets the permissions any new file of the user gets.
// - Temporary files of this user's earlier writes to the folder that were cut short
//   (the program killed on the way) are removed; one still being written, by this or
//   another program, is left alone: a writer holds a lock on its temporary file.
//
// Returns an empty text, or why the file could not be written, in the system's words.
QString writeInPlace(const QString& target, const std::function<QString(const QString& temporaryPath)>& write);

}  // namespace app

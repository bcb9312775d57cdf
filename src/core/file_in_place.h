#pragma once

#include <QString>
#include <functional>

class QFile;

namespace app {

// Writes a file for the user so that a failure never leaves it half-written and no
// other user can put anything in its place. The file is first written as a temporary
// file ".~NAME.XXXXXX" in the target's folder, created anew and exclusively (never an
// existing file, never through a symbolic link) with the permissions 0600; it is
// written, flushed to the disk and only then renamed over the target in one step, so
// an older file of that name stays whole until then.
//
// - The folder must be the user's own or root's, and one that others can write into
//   is refused unless it has the sticky bit (/tmp): there nobody else can rename or
//   remove the user's files.
// - The target is a new path or a regular file; a folder, a pipe, a device, a socket
//   or a symbolic link is refused, never replaced. A file of another user in a shared
//   (sticky) folder is refused unless the user is root.
// - A replaced file of the user's own passes its permissions (and, where allowed, its
//   group) to the new one; any other file gets the permissions of a new file of the
//   user: a file of another user is replaced, never kept, and its mode goes with it.
// - A temporary file that is not the one this write created when the time comes to
//   rename it (swapped for a link or another file) is refused and left alone.
// - A full disk is said as such, naming the file.
// - Temporary files of this user's earlier writes to the folder that were cut short
//   (the program killed on the way) are removed; one still being written, by this or
//   another program, is left alone: a writer holds a lock on its temporary file.
//
// Return an empty text, or why the file could not be written, in the system's words.

// For a writer that writes to an open file: `write` gets the temporary file open for
// writing and returns an empty text or why it failed.
QString writeFileInPlace(const QString& target, const std::function<QString(QFile& file)>& write);

// For a writer that opens its file by name itself (the PDF writers): `write`
// gets a name of the temporary file that leads to the file this write created, however
// the folder changes meanwhile (the file's descriptor in /proc/self/fd).
QString writeInPlace(const QString& target, const std::function<QString(const QString& temporaryPath)>& write);

}  // namespace app

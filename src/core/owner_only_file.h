#pragma once

#include <QString>

// Files that only their owner may read and change (the settings with the access
// codes' hashes). On Linux that is the file's mode and owner and its folder's mode;
// on Windows the file's owner and its access list.
namespace platform {

// Creates the file at `path` (and its folder) empty, readable and writable by its
// owner alone, before anything writes into it; an existing file is left as it is.
// False when it could not be created.
bool createOwnerOnly(const QString& path);

// Makes an existing file readable and writable by its owner alone. False when that
// could not be done.
bool restrictToOwner(const QString& path);

// Why others may change the file at `path` or put another file in its place, with
// how to mend it, in the system's words; empty when they cannot, or when there is no
// such file.
QString othersMayChange(const QString& path);

}  // namespace platform

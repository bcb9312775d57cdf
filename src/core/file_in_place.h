#pragma once

#include <QString>
#include <functional>

namespace app {

// Writes a file so that a failure never leaves it half-written: `write` fills a
// temporary file in the target's folder (its path is given) and returns an empty text
// or why it failed; the temporary file then takes the target's place in one step,
// with the permissions any new file of the user gets (a temporary file would be the
// owner's alone), and an older file of that name stays whole until then. Returns an
// empty text, or why the file could not be written.
QString writeInPlace(const QString& target, const std::function<QString(const QString& temporaryPath)>& write);

}  // namespace app

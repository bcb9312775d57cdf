#pragma once

#include <QChar>
#include <QString>

// Text the reference editors store in the database's character columns.
namespace stored_text {

// The server's text cannot hold the NUL character, and the driver cuts a value short at
// the first one: a name pasted with it would be stored as only its beginning, without a
// word. The editors refuse such a name instead. Other control characters are kept as given.
inline bool hasCharactersTheDatabaseCannotKeep(const QString& text) { return text.contains(QChar(u'\0')); }

}  // namespace stored_text

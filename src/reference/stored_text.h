#pragma once

#include "rules/visible_text.h"

#include <QChar>
#include <QString>

// Text the reference editors store in the database's character columns.
namespace stored_text {

// A name is one line of visible text. The server's text cannot hold NUL at all (the
// driver cuts a value short at the first one); a tab, a line break or another C0 or C1
// control makes the name print and sort as something else than it shows in one grid
// cell; the bidirectional overrides, embeddings and isolates turn the rest of the name
// around on the screen and in reports. The editors refuse a name with any of them.
inline bool isControlCharacter(char16_t c) {
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
        return true;                              // C0 (tab, line feed, carriage return...), DEL, C1
    if (c == 0x2028 || c == 0x2029)
        return true;                              // line and paragraph separators
    return visible_text::isDirectionControl(c);   // embeddings, overrides, isolates, marks
}

inline bool hasControlCharacters(const QString& text) {
    for (const QChar c : text) {
        if (isControlCharacter(c.unicode()))
            return true;
    }
    return false;
}

}  // namespace stored_text

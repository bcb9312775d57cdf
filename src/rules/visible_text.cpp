/*
 * Replaces direction controls one for one in a copy, so the length stays unchanged.
 */
#include "rules/visible_text.h"

namespace visible_text {

QString neutralised(const QString& text) {
    QString shown = text;
    for (QChar& c : shown)
        if (isDirectionControl(c.unicode()))
            c = QChar::ReplacementCharacter;
    return shown;
}

}  // namespace visible_text

#include "reference/list_keys.h"

#include <QKeyEvent>

namespace list_search {

bool reachesTypingOnlyField(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    // Control with V, C, X or Z types the control character an edit field takes as
    // paste, copy, cut or undo.
    const bool control = key.modifiers() == Qt::ControlModifier;
    if (control && (key.key() == Qt::Key_V || key.key() == Qt::Key_C || key.key() == Qt::Key_X || key.key() == Qt::Key_Z))
        return true;
    const QString text = key.text();
    // Control with Alt is AltGr on some keyboards, which types characters.
    const Qt::KeyboardModifiers mods = key.modifiers();
    const bool command = (mods & Qt::MetaModifier) || ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier));
    if (text.isEmpty() || command)
        return false;
    for (const QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

}  // namespace list_search

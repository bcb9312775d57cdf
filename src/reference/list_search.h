#pragma once

#include <QString>
#include <QVariant>

class QKeyEvent;

// The rules of a reference list's search field, apart from any widget.
namespace list_search {

// True when the text typed into the search field asks for no filter at all. Some lists
// count a text of blanks only as empty; the others filter by those blanks.
bool showsAll(const QString& searchText, bool blankShowsAll);

// True when a row's value begins with the search text: the text is taken literally
// (quotes, "%" and "_" are plain characters), untrimmed, and letter case is ignored,
// Cyrillic included.
bool matches(const QVariant& value, const QString& searchText);

// Keys that still reach a search field that swallows its editing keys: typed
// characters, Backspace, the clipboard and undo keys, and the keys the window itself
// acts on (Enter, Esc, Tab).
bool reachesTypingOnlyField(const QKeyEvent& key);

}  // namespace list_search

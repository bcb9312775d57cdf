#pragma once

#include <QString>
#include <QVariant>

// The rules of a reference list's search field, apart from any widget.
namespace list_search {

// True when the text typed into the search field asks for no filter at all. Some lists
// count a text of blanks only as empty; the others filter by those blanks.
bool showsAll(const QString& searchText, bool blankShowsAll);

// True when a row's value begins with the search text: the text is taken literally
// (quotes, "%" and "_" are plain characters), untrimmed, and letter case is ignored,
// Cyrillic included.
bool matches(const QVariant& value, const QString& searchText);

}  // namespace list_search

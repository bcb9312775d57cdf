/*
 * Prefix filtering for a list: a null value reads as empty text, which no non-empty search
 * matches.
 */
#include "rules/list_search.h"

namespace list_search {

bool showsAll(const QString& searchText, bool blankShowsAll) {
    return blankShowsAll ? searchText.trimmed().isEmpty() : searchText.isEmpty();
}

bool matches(const QVariant& value, const QString& searchText) {
    return value.toString().startsWith(searchText, Qt::CaseInsensitive);
}

}  // namespace list_search

/*
 * Date and mark rules that depend on their arguments alone.
 */
#include "journal/journal_rules.h"

#include <cstdlib>

namespace journal {

bool isWeekend(const QDate& date) {
    const int day = date.dayOfWeek();
    return day == Qt::Saturday || day == Qt::Sunday;
}

bool isAcceptedMark(const QString& mark) {
    return mark == QLatin1String("ok") || mark == QStringLiteral("да");
}

// A mark that is not accepted, an empty one included, turns to "ok"; "да" turns to "no" and is not
// restored by a second toggle.
QString toggledMark(const QString& mark) {
    return isAcceptedMark(mark) ? QStringLiteral("no") : QStringLiteral("ok");
}

// Gives the index of the nearest year, the earlier one on a tie: 2023 among "2024", "2022" gives
// 1. Without a numeric entry it gives -1.
int yearEntry(const QStringList& entries, int year) {
    int best = -1;
    int bestYear = 0;
    int bestDistance = 0;
    for (int i = 0; i < entries.size(); ++i) {
        bool isNumber = false;
        const int entryYear = entries[i].trimmed().toInt(&isNumber);
        if (!isNumber)
            continue;
        const int distance = std::abs(entryYear - year);
        if (best < 0 || distance < bestDistance || (distance == bestDistance && entryYear < bestYear)) {
            best = i;
            bestYear = entryYear;
            bestDistance = distance;
        }
        if (distance == 0)
            break;
    }
    return best;
}

// In January 2024 this gives 1 December 2023 and 1 January 2024.
Period previousMonth(const QDate& today) {
    const QDate firstOfMonth(today.year(), today.month(), 1);
    return {firstOfMonth.addMonths(-1), firstOfMonth};
}

}  // namespace journal

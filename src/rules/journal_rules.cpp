/*
 * Stateless rules on dates and mark texts.
 */
#include "rules/journal_rules.h"

namespace journal {

bool isWeekend(const QDate& date) {
    const int day = date.dayOfWeek();
    return day == Qt::Saturday || day == Qt::Sunday;
}

// The comparison is exact: "OK" or " ok" is not accepted.
bool isAcceptedMark(const QString& mark) {
    return mark == QLatin1String("ok") || mark == QStringLiteral("да");
}

QString toggledMark(const QString& mark) {
    return isAcceptedMark(mark) ? QStringLiteral("no") : QStringLiteral("ok");
}

Period previousMonth(const QDate& today) {
    // Starting from day 1, 15 January 2024 gives 1 December 2023 to 1 January 2024.
    const QDate firstOfMonth(today.year(), today.month(), 1);
    return {firstOfMonth.addMonths(-1), firstOfMonth};
}

}  // namespace journal

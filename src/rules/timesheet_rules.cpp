/*
 * Works out the year choices of a time sheet, its weekday arithmetic and the look of a day cell,
 * from the arguments alone. dayColumn joins daysInMonth, firstWeekday and isWeekend into a column
 * kind, which dayCellLook takes together with the hours.
 */
#include "rules/timesheet_rules.h"

#include <QDate>

namespace timesheet {

namespace {
constexpr int kFirstYear = 2007;
}

const QStringList& monthNames() {
    static const QStringList names{
        QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),
        QStringLiteral("Апрель"), QStringLiteral("Май"),     QStringLiteral("Июнь"),
        QStringLiteral("Июль"),   QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
        QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    return names;
}

QStringList yearList(int currentYear) {
    QStringList years;
    // The max keeps 2007 listed even when the current year is far earlier, so the list is never
    // empty.
    for (int year = kFirstYear; year <= std::max(currentYear + 1, kFirstYear); ++year)
        years.append(QString::number(year));
    return years;
}

int nearestYearIndex(const QStringList& years, int year) {
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < years.size(); ++i) {
        const int distance = std::abs(years[i].toInt() - year);
        // The strict comparison keeps the earlier entry on a tie: with 2007 and 2009 listed, 2008
        // gives index 0.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int daysInMonth(int month, int year) { return QDate(year, month, 1).daysInMonth(); }

int firstWeekday(int month, int year) {
    // Qt counts Monday = 1 … Sunday = 7.
    return QDate(year, month, 1).dayOfWeek() % 7 + 1;
}

bool isWeekend(int firstWeekday, int day) {
    // In a month that begins on a Sunday (W = 1), day 1 gives 2 and day 7 gives 8 mod 7 = 1, both
    // weekend; day 2 gives 3, a weekday.
    const int rest = (firstWeekday + day) % 7;
    return rest == 1 || rest == 2;
}

DayColumn dayColumn(int month, int year, int day) {
    // Tested first, because the weekday rule would still give an answer for day 31 of a 30-day
    // month.
    if (day > daysInMonth(month, year))
        return DayColumn::AfterMonthEnd;
    return isWeekend(firstWeekday(month, year), day) ? DayColumn::Weekend : DayColumn::Weekday;
}

CellLook dayCellLook(int hours, DayColumn column, bool selected) {
    if (selected)
        return {};
    if (hours == 0) {
        if (column == DayColumn::Weekday)
            return {Ink::Silver, false, false};
        return {};   // red stays red; after the month's end the column ink hides it
    }
    if (hours == 8)
        return {column == DayColumn::Weekend ? Ink::Column : Ink::WindowText, true, false};
    if (hours > 8)
        return {Ink::Column, true, true};
    return {};
}

}  // namespace timesheet

#pragma once

#include <QDate>
#include <QString>

// The journal's rules that need no window and no server.
namespace journal {

// Saturdays and Sundays are days off: "Выходной" is ticked for them.
bool isWeekend(const QDate& date);

// The most hours one production record can give: a day's. The time sheet adds the
// records of a worker's date and shift into one day cell.
inline constexpr int kHoursOfADay = 24;

// An acceptance mark counts as accepted when it is "ok" or "да"; any other text
// (also an empty one) is not accepted.
bool isAcceptedMark(const QString& mark);

// The mark a double click gives: an accepted record goes back to "no", any other
// becomes "ok".
QString toggledMark(const QString& mark);

// The summary reports' default period for a day: from the first day of the previous
// month to the first day of the day's month.
struct Period {
    QDate from;
    QDate to;
};
Period previousMonth(const QDate& today);

}  // namespace journal

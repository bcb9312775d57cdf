/*
 * Decides whether days are closed and words the messages about it. The checks rest on isClosed(),
 * which is false when either date is invalid. refusal() and notice() check nothing, so the caller
 * must first know that a closing date applies.
 */
#include "rules/closed_period.h"

namespace closed_period {

namespace {

// The floor writes dates day first whatever the desktop's locale, as the database does.
QString dayText(const QDate& day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

}  // namespace

QString refusal(const QDate& closedUntil) {
    return QStringLiteral("Период по %1 закрыт, изменение невозможно").arg(dayText(closedUntil));
}

QString notice(const QDate& closedUntil) { return QStringLiteral("Период по %1 закрыт").arg(dayText(closedUntil)); }

bool isClosed(const QDate& day, const QDate& closedUntil) {
    return closedUntil.isValid() && day.isValid() && day <= closedUntil;
}

// Closing covers all earlier days too, so the month has a closed day exactly when its first day is
// closed.
bool hasClosedDay(int month, int year, const QDate& closedUntil) {
    const QDate first(year, month, 1);
    return first.isValid() && isClosed(first, closedUntil);
}

QString reportNote(const QDate& from, const QDate& to, const QDate& closedUntil) {
    if (!isClosed(from, closedUntil))
        return {};
    // `to` is excluded, so the last day reported is the one before: with `to` 01.12.2026 and
    // closing on 15.11.2026, 30.11 is still open and the note names the date.
    if (isClosed(to.addDays(-1), closedUntil))
        return QStringLiteral(" (период закрыт)");
    return QStringLiteral(" (период закрыт по %1)").arg(dayText(closedUntil));
}

QString reportStatus(const QDate& from, const QDate& to, const QDate& closedUntil) {
    if (!isClosed(from, closedUntil))
        return {};
    // The inserted words carry their own trailing space, so leaving them out leaves no double
    // space.
    return QStringLiteral("Период закрыт по %1: данные отчета %2больше не изменятся.")
        .arg(dayText(closedUntil), isClosed(to.addDays(-1), closedUntil) ? QString() : QStringLiteral("по эту дату "));
}

QDate closingDateOf(const QDate& day) { return QDate(day.year(), day.month(), day.daysInMonth()); }

// 30.11.2026 goes to 01.11.2026, then back a day to 31.10.2026.
QDate reopeningDateOf(const QDate& closedUntil) {
    return QDate(closedUntil.year(), closedUntil.month(), 1).addDays(-1);
}

}  // namespace closed_period

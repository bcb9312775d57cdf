#pragma once

#include <QDate>
#include <QString>

// Closed months: every day up to and including the database's closing date is closed,
// and no record or time sheet cell of a closed day may change. An invalid closing date
// means that no day is closed. The database refuses such writes itself; these rules let
// the windows say so before anybody types.
namespace closed_period {

// The database's refusal of a write on a closed day, word for word:
// "Период по 30.11.2026 закрыт, изменение невозможно".
QString refusal(const QDate& closedUntil);
// What the journal and the time sheet show while their date or month is closed:
// "Период по 30.11.2026 закрыт".
QString notice(const QDate& closedUntil);

bool isClosed(const QDate& day, const QDate& closedUntil);
// Whether any day of the month is closed (its time sheet is then read-only).
bool hasClosedDay(int month, int year, const QDate& closedUntil);

// What a report of the days from `from` up to `to` (excluded, as the reports count)
// adds to its title: nothing while none of them is closed, " (период закрыт)" when all
// are, " (период закрыт по 15.11.2026)" when the first ones are.
QString reportNote(const QDate& from, const QDate& to, const QDate& closedUntil);
// The same for the report command's standard error: nothing while the period is open,
// else "Период закрыт по 30.11.2026: данные отчета больше не изменятся." (with "по эту
// дату" before "больше" when only the first days are closed).
QString reportStatus(const QDate& from, const QDate& to, const QDate& closedUntil);

// The closing window works in whole months. The date that closes the month of `day`:
// its last day.
QDate closingDateOf(const QDate& day);
// The date that reopens the last closed month: the last day of the month before it.
QDate reopeningDateOf(const QDate& closedUntil);

}  // namespace closed_period

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Connection;

// The database's closing date (see rules/closed_period.h) and its two moves, which the
// database makes itself (accounts_dep.close_period, accounts_dep.reopen_period): only
// the administrator's database role may call them, and each writes a row of the change
// log with who, when and, for a reopening, why.
namespace period_close {

// The last closed day; invalid while no day is closed, and in a database that keeps no
// closing date. Throws DbError.
QDate closedUntil(Connection& db);
// The statements closedUntil sends, in their order (for the benchmarks' plain client).
QStringList closedUntilStatements();

// Closes every day up to and including `until`; the database refuses a date before the
// closing date. Throws DbError.
void close(Connection& db, const QDate& until);
// Moves the closing date back to `until` for `reason`. Throws DbError.
void reopen(Connection& db, const QDate& until, const QString& reason);

}  // namespace period_close

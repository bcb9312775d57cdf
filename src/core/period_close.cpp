/*
 * Sends the reading of the closing date and its two moves to the database as SQL, keeping no state
 * here. closedUntil asks first whether the table exists and reads the date only then; closing and
 * reopening call database functions with their values bound by name.
 */
#include "core/period_close.h"

#include "core/connection.h"

#include <QSqlQuery>

namespace period_close {

namespace {

// A database made before months could be closed has no closing date: everything is open.
const QString kKeepsClosingDate = QStringLiteral("select to_regclass('accounts_dep.period_close') is not null");
const QString kClosedUntil = QStringLiteral("select closed_until from accounts_dep.period_close");
const QString kClose = QStringLiteral("select accounts_dep.close_period(:until)");
const QString kReopen = QStringLiteral("select accounts_dep.reopen_period(:until, :reason)");

}  // namespace

QDate closedUntil(Connection& db) {
    const QString action = QStringLiteral("Чтение даты закрытия периода");
    QSqlQuery keeps = db.exec(kKeepsClosingDate, {}, action);
    // Selecting from a missing table would be an SQL error, so the date is asked for only once
    // to_regclass has found the table.
    if (!keeps.next() || !keeps.value(0).toBool())
        return {};
    QSqlQuery closed = db.exec(kClosedUntil, {}, action);
    // An empty table and a null date both give an invalid QDate, the same answer as a missing
    // table.
    return closed.next() ? closed.value(0).toDate() : QDate();
}

QStringList closedUntilStatements() { return {kKeepsClosingDate, kClosedUntil}; }

void close(Connection& db, const QDate& until) {
    db.exec(kClose, {{QStringLiteral("until"), until}}, QStringLiteral("Закрытие периода"));
}

void reopen(Connection& db, const QDate& until, const QString& reason) {
    db.exec(kReopen, {{QStringLiteral("until"), until}, {QStringLiteral("reason"), reason}},
            QStringLiteral("Открытие периода"));
}

}  // namespace period_close

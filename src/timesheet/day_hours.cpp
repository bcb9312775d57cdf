#include "timesheet/day_hours.h"

#include "core/data_module.h"

#include <QDate>

namespace day_hours {

namespace {

const QString kSumHours = QStringLiteral(
    "select sum(time) as tim from accounts_dep.smena"
    " where w_id = :w_id and smena = :smena and data = :data"
    " group by w_id, smena, data");

// %1 is the day of month (1 … 31), the only part of the text the program composes.
const QString kUpdateDay = QStringLiteral(
    "update accounts_dep.h_tabel set d%1 = :tim"
    " where w_id = :w_id and smena = :smena and month = :month and year = :year");

// The row's identity is (w_id, smena, month, year). The update and the insert of a
// missing row are one statement, which needs no unique constraint on the server.
const QString kUpsertDay = QStringLiteral(
    "with updated as (update accounts_dep.h_tabel set d%1 = :tim"
    " where w_id = :w_id and smena = :smena and month = :month and year = :year returning id)"
    " insert into accounts_dep.h_tabel (w_id, smena, month, year, d%1)"
    " select :w_id, :smena, :month, :year, :tim where not exists (select 1 from updated)");

// Two clients recomputing the same worker's row at once would each sum the hours
// without the other's new record and the last write would win, or both would insert
// the missing row. A transaction lock on the row's identity makes them take turns:
// the second sums after the first has committed. Every writer of the time sheet row
// takes it (the key packs shift, year and month; the worker is the first key).
const QString kLockRow = QStringLiteral(
    "select pg_advisory_xact_lock_shared(-1, :month_key), pg_advisory_xact_lock(:w_id, :row_key)");
// A rebuild of the whole month waits for the row writers of that month and keeps new
// ones out until it commits (they share the month's lock, the rebuild holds it alone).
const QString kLockMonth = QStringLiteral("select pg_advisory_xact_lock(-1, :month_key)");

}  // namespace

int summedHours(TDataModule6& dm, int workerId, int shift, const QDate& date) {
    Dataset& control = dm.Control;
    control.close();
    control.setSql(kSumHours);
    control.setParam(QStringLiteral("w_id"), workerId);
    control.setParam(QStringLiteral("smena"), shift);
    control.setParam(QStringLiteral("data"), date);
    control.setAction(QStringLiteral("Подсчет часов за день"));
    int hours = 0;
    try {
        control.open();
        if (!control.isEmpty())
            hours = control.value(QStringLiteral("tim")).toInt();
    } catch (...) {
        control.close();
        throw;
    }
    control.close();
    return hours;
}

void lockRow(TDataModule6& dm, int workerId, int shift, int month, int year) {
    Command lock(dm.ADO_DB, QStringLiteral("lock"));
    lock.setSql(kLockRow);
    lock.setParam(QStringLiteral("month_key"), year * 100 + month);
    lock.setParam(QStringLiteral("w_id"), workerId);
    lock.setParam(QStringLiteral("row_key"), shift * 1000000 + year * 100 + month);
    lock.execute(QStringLiteral("Блокировка строки табеля"));
}

void lockMonth(TDataModule6& dm, int month, int year) {
    Command lock(dm.ADO_DB, QStringLiteral("lock"));
    lock.setSql(kLockMonth);
    lock.setParam(QStringLiteral("month_key"), year * 100 + month);
    lock.execute(QStringLiteral("Блокировка табеля за месяц"));
}

void recompute(TDataModule6& dm, int workerId, int shift, const QDate& date, MissingRow missing) {
    Transaction transaction(dm.ADO_DB);
    lockRow(dm, workerId, shift, date.month(), date.year());
    const int hours = summedHours(dm, workerId, shift, date);
    Command& write = dm.H_Tabel_ins;
    write.setSql((missing == MissingRow::Insert ? kUpsertDay : kUpdateDay).arg(date.day()));
    write.setParam(QStringLiteral("tim"), hours);
    write.setParam(QStringLiteral("w_id"), workerId);
    write.setParam(QStringLiteral("smena"), shift);
    write.setParam(QStringLiteral("month"), date.month());
    write.setParam(QStringLiteral("year"), date.year());
    write.execute(QStringLiteral("Запись часов в табель"));
    transaction.commit();
}

}  // namespace day_hours

#include "journal/day_hours.h"

#include "app/data_module.h"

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

// The row's identity is (w_id, smena, month, year); the schema holds it unique, so
// inserting and updating in one statement never makes a second row, also when two
// clients save at the same moment.
const QString kUpsertDay = QStringLiteral(
    "insert into accounts_dep.h_tabel (w_id, smena, month, year, d%1)"
    " values (:w_id, :smena, :month, :year, :tim)"
    " on conflict (w_id, smena, month, year) do update set d%1 = excluded.d%1");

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

void recompute(TDataModule6& dm, int workerId, int shift, const QDate& date, MissingRow missing) {
    const int hours = summedHours(dm, workerId, shift, date);
    Command& write = dm.H_Tabel_ins;
    write.setSql((missing == MissingRow::Insert ? kUpsertDay : kUpdateDay).arg(date.day()));
    write.setParam(QStringLiteral("tim"), hours);
    write.setParam(QStringLiteral("w_id"), workerId);
    write.setParam(QStringLiteral("smena"), shift);
    write.setParam(QStringLiteral("month"), date.month());
    write.setParam(QStringLiteral("year"), date.year());
    write.execute(QStringLiteral("Запись часов в табель"));
}

}  // namespace day_hours

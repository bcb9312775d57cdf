#include "timesheet/timesheet_rebuild.h"

#include "core/data_module.h"
#include "timesheet/day_hours.h"
#include "rules/timesheet_rules.h"

#include <QDateTime>
#include <QStringList>

namespace timesheet {

namespace {

// The month's rows of workers and shifts that no longer have a record in the month.
// The rows that stay are written anew in place, so that the change log holds only
// what a rebuild changed, not every row of the month deleted and inserted again.
const QString kDeleteMonth = QStringLiteral(
    "delete from accounts_dep.h_tabel h where h.month = :mnth and h.year = :yea"
    " and not exists (select 1 from accounts_dep.smena s where s.data >= :data1 and s.data < :data2"
    "   and s.w_id = h.w_id and s.smena = h.smena)");

// The hours of each date of the month per shift and worker (an empty sum counts as
// 0), read in the order of the records' index, which is led by the date, the shift
// and the worker.
const QString kDaysOfMonth = QStringLiteral(
    "select w_id, smena, extract(day from data)::integer as day, coalesce(sum(time), 0) as tim"
    " from accounts_dep.smena where data >= :data1 and data < :data2"
    " group by data, smena, w_id");

// Every worker-shift row of the month written once, whole, from the day sums: a row
// for each worker and shift with records in the month, its days without records 0;
// a row that is already as the sums give it is left alone. Done by the server in one
// statement, the rebuild of a busy month costs about as much as reading its records
// once, instead of a statement (or a row version) per day and worker.
QString writeMonth() {
    QStringList columns, days, kept, given;
    for (int day = 1; day <= 31; ++day) {
        const QString column = QStringLiteral("d%1").arg(day);
        columns.append(column);
        days.append(QStringLiteral("coalesce(sum(tim) filter (where day = %1), 0)").arg(day));
        kept.append(QStringLiteral("h_tabel.") + column);
        given.append(QStringLiteral("excluded.") + column);
    }
    QStringList assignments;
    for (const QString& column : columns)
        assignments.append(column + QStringLiteral(" = excluded.") + column);
    return QStringLiteral(
               "insert into accounts_dep.h_tabel (w_id, smena, month, year, %1)"
               " select w_id, smena, cast(:mnth as smallint), cast(:yea as smallint), %2"
               " from (%3) days group by w_id, smena"
               " on conflict (year, month, smena, w_id) do update set %4"
               " where (%5) is distinct from (%6)")
        .arg(columns.join(QStringLiteral(", ")), days.join(QStringLiteral(", ")), kDaysOfMonth,
             assignments.join(QStringLiteral(", ")), kept.join(QStringLiteral(", ")), given.join(QStringLiteral(", ")));
}

}  // namespace

void rebuildMonth(TDataModule6& dm, int month, int year, const std::function<void(int day)>& dayDone) {
    Transaction tx(dm.ADO_DB);
    // Saves and deletions of the month wait until the month is written anew, so none of
    // them recomputes a row this rebuild is about to replace.
    day_hours::lockMonth(dm, month, year);
    const QDate first(year, month, 1);
    dm.DelSmena.setSql(kDeleteMonth);
    dm.DelSmena.setParam(QStringLiteral("mnth"), month);
    dm.DelSmena.setParam(QStringLiteral("yea"), year);
    dm.DelSmena.setParam(QStringLiteral("data1"), QDateTime(first, QTime(0, 0)));
    dm.DelSmena.setParam(QStringLiteral("data2"), QDateTime(first.addMonths(1), QTime(0, 0)));
    dm.DelSmena.execute(QStringLiteral("Удаление табеля за месяц"));

    dm.H_Tabel_ins.setSql(writeMonth());
    dm.H_Tabel_ins.setParam(QStringLiteral("mnth"), month);
    dm.H_Tabel_ins.setParam(QStringLiteral("yea"), year);
    dm.H_Tabel_ins.setParam(QStringLiteral("data1"), QDateTime(first, QTime(0, 0)));
    dm.H_Tabel_ins.setParam(QStringLiteral("data2"), QDateTime(first.addMonths(1), QTime(0, 0)));
    dm.H_Tabel_ins.execute(QStringLiteral("Запись табеля за месяц"));
    if (dayDone)
        dayDone(daysInMonth(month, year));
    tx.commit();
}

}  // namespace timesheet

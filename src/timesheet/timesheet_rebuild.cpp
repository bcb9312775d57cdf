#include "timesheet/timesheet_rebuild.h"

#include "app/data_module.h"
#include "journal/day_hours.h"
#include "timesheet/timesheet_rules.h"

#include <QDateTime>

namespace timesheet {

namespace {

const QString kDeleteMonth =
    QStringLiteral("delete from accounts_dep.h_tabel where month = :mnth and year = :yea");

// The hours of one date per shift and worker.
const QString kDayQuery = QStringLiteral(
    " select smena, w_id, sum(time) as tim from accounts_dep.smena where data=:data group by smena,w_id");

// One day of the month written for every shift and worker of that date at once: a
// worker-shift's row is inserted by its first day with records, and its later days
// set the day's column of that row. An empty sum of hours is stored as 0.
QString writeDay(int day) {
    return QStringLiteral(
               "insert into accounts_dep.h_tabel (w_id, smena, month, year, d%1)"
               " select dt.w_id, dt.smena, cast(:mnth as smallint), cast(:yea as smallint), coalesce(dt.tim, 0)"
               " from (%2) dt"
               " on conflict (year, month, smena, w_id) do update set d%1 = excluded.d%1")
        .arg(day)
        .arg(kDayQuery);
}

}  // namespace

void rebuildMonth(TDataModule6& dm, int month, int year, const std::function<void(int day)>& dayDone) {
    Transaction tx(dm.ADO_DB);
    // Saves and deletions of the month wait until the month is written anew, so none of
    // them recomputes a row this rebuild is about to replace.
    day_hours::lockMonth(dm, month, year);
    dm.DelSmena.setSql(kDeleteMonth);
    dm.DelSmena.setParam(QStringLiteral("mnth"), month);
    dm.DelSmena.setParam(QStringLiteral("yea"), year);
    dm.DelSmena.execute(QStringLiteral("Удаление табеля за месяц"));

    const int days = daysInMonth(month, year);
    for (int day = 1; day <= days; ++day) {
        dm.H_Tabel_ins.setSql(writeDay(day));
        dm.H_Tabel_ins.setParam(QStringLiteral("data"), QDateTime(QDate(year, month, day), QTime(0, 0)));
        dm.H_Tabel_ins.setParam(QStringLiteral("mnth"), month);
        dm.H_Tabel_ins.setParam(QStringLiteral("yea"), year);
        dm.H_Tabel_ins.execute(QStringLiteral("Запись табеля за %1").arg(QDate(year, month, day).toString(u"dd.MM.yyyy")));
        if (dayDone)
            dayDone(day);
    }
    tx.commit();
}

}  // namespace timesheet

#include "journal/record_delete.h"

#include "core/data_module.h"
#include "timesheet/day_hours.h"

#include <QDate>
#include <QSqlQuery>

namespace record_delete {

namespace {

const QString kLockRecord = QStringLiteral(
    "select w_id, smena, data from accounts_dep.smena where id = :id for update");
const QString kDeleteRecord = QStringLiteral("delete from accounts_dep.smena where id = :id");
const QString kAction = QStringLiteral("Удаление записи");

}  // namespace

bool deleteRecord(TDataModule6& dm, int id) {
    Transaction transaction(dm.ADO_DB);
    // The cell is read under the record's lock, so it is the record's cell as deleted,
    // also when another client has just moved the record.
    QSqlQuery place = dm.ADO_DB.exec(kLockRecord, {{QStringLiteral("id"), id}}, kAction);
    if (!place.next())
        return false;
    const int workerId = place.value(0).toInt();
    const int shift = place.value(1).toInt();
    const QDate date = place.value(2).toDate();

    // The time sheet row is locked before the record goes: a client inserting the same
    // record holds that lock and would otherwise wait on this deletion while it waits
    // for the lock.
    day_hours::lockRow(dm, workerId, shift, date.month(), date.year());

    Command& command = dm.DelSmena;
    command.setSql(kDeleteRecord);
    command.setParam(QStringLiteral("id"), id);
    command.execute(kAction);
    day_hours::recompute(dm, workerId, shift, date, day_hours::MissingRow::LeaveAlone);
    transaction.commit();
    return true;
}

}  // namespace record_delete

#include "journal/record_save.h"

#include "core/data_module.h"
#include "core/db_error.h"
#include "timesheet/day_hours.h"

#include <QSqlQuery>

#include <algorithm>
#include <tuple>
#include <vector>

namespace record_save {

namespace {

const QString kCountSame = QStringLiteral(
    "select count(*) as cnt from accounts_dep.smena"
    " where w_id = :w_id and o_id = :o_id and i_id = :i_id"
    " and data = :data and smena = :smena and color = :color");

// A new record is not accepted yet ("no") and carries none of the warehouse's references.
const QString kInsert = QStringLiteral(
    "insert into accounts_dep.smena"
    " (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok,"
    "  prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)"
    " values (:w_id, :i_id, :o_id, :cena, :kol_vo, :brak, :data, :smena, :color, :time, :vvod, 'no',"
    "  0, 0, 0, 0, 0, 0)");

// A change keeps the acceptance mark as it is.
const QString kUpdate = QStringLiteral(
    "update accounts_dep.smena set"
    " w_id = :w_id, i_id = :i_id, o_id = :o_id, cena = :cena, kol_vo = :kol_vo, brak = :brak,"
    " data = :data, smena = :smena, color = :color, time = :time, vvod = :vvod,"
    " prize = 0, id_doc = 0, id_doc_item = 0, f_gds_qty_use = 0, id_gds_use = 0, id_cons_use = 0"
    " where id = :id");

// Where the record stood before the change and its version; locked, so that no other
// client writes it between this read and the update.
const QString kPlaceBefore = QStringLiteral(
    "select w_id, smena, data, xmin::text from accounts_dep.smena where id = :id for update");

const QString kAction = QStringLiteral("Запись позиции");

// A time sheet day cell: worker, shift and date.
struct Cell {
    int workerId;
    int shift;
    QDate date;
    bool operator==(const Cell&) const = default;
};

}  // namespace

QString duplicateCountStatement(bool changing) {
    return changing ? kCountSame + QStringLiteral(" and id <> :id") : kCountSame;
}

namespace {

bool hasDuplicate(Connection& db, const Record& record, std::optional<int> changedId) {
    SqlParams same{{QStringLiteral("w_id"), record.workerId},  {QStringLiteral("o_id"), record.operationId},
                   {QStringLiteral("i_id"), record.productId}, {QStringLiteral("data"), record.date},
                   {QStringLiteral("smena"), record.shift},    {QStringLiteral("color"), record.colour}};
    if (changedId)
        same.append({QStringLiteral("id"), *changedId});
    QSqlQuery count = db.exec(duplicateCountStatement(changedId.has_value()), same, QStringLiteral("Проверка на повтор"));
    return count.next() && count.value(0).toInt() > 0;
}

Outcome write(TDataModule6& dm, Command& command, const Record& record, std::optional<int> changedId,
             const QString& seenVersion) {
    Transaction transaction(dm.ADO_DB);
    if (hasDuplicate(dm.ADO_DB, record, changedId))
        return Outcome::Duplicate;

    std::optional<Cell> before;
    if (changedId) {
        QSqlQuery place = dm.ADO_DB.exec(kPlaceBefore, {{QStringLiteral("id"), *changedId}}, kAction);
        if (!place.next())
            return Outcome::RecordGone;
        if (!seenVersion.isEmpty() && place.value(3).toString() != seenVersion)
            return Outcome::ChangedMeanwhile;
        before = Cell{place.value(0).toInt(), place.value(1).toInt(), place.value(2).toDate()};
    }

    // The time sheet rows the save will touch are locked first, in one order for every
    // client, so two clients moving records between the same rows cannot deadlock.
    const Cell after{record.workerId, record.shift, record.date};
    std::vector<std::tuple<int, int, int, int>> rows{{after.workerId, after.shift, after.date.year(), after.date.month()}};
    if (before)
        rows.emplace_back(before->workerId, before->shift, before->date.year(), before->date.month());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const auto& [worker, shift, year, month] : rows)
        day_hours::lockRow(dm, worker, shift, month, year);

    command.setSql(changedId ? kUpdate : kInsert);
    command.setParam(QStringLiteral("w_id"), record.workerId);
    command.setParam(QStringLiteral("i_id"), record.productId);
    command.setParam(QStringLiteral("o_id"), record.operationId);
    command.setParam(QStringLiteral("cena"), record.price);
    command.setParam(QStringLiteral("kol_vo"), record.quantity);
    command.setParam(QStringLiteral("brak"), record.defects);
    command.setParam(QStringLiteral("data"), record.date);
    command.setParam(QStringLiteral("smena"), record.shift);
    command.setParam(QStringLiteral("color"), record.colour);
    command.setParam(QStringLiteral("time"), record.hours);
    command.setParam(QStringLiteral("vvod"), QDate::currentDate());
    if (changedId)
        command.setParam(QStringLiteral("id"), *changedId);
    command.execute(kAction);

    day_hours::recompute(dm, after.workerId, after.shift, after.date, day_hours::MissingRow::Insert);
    // The cell a moved record left would otherwise keep hours that no record carries.
    if (before && *before != after)
        day_hours::recompute(dm, before->workerId, before->shift, before->date, day_hours::MissingRow::LeaveAlone);

    transaction.commit();
    return Outcome::Saved;
}

}  // namespace

Outcome save(TDataModule6& dm, Command& command, const Record& record, std::optional<int> changedId,
             const QString& seenVersion) {
    try {
        return write(dm, command, record, changedId, seenVersion);
    } catch (const DbError& e) {
        // Another client saved the same record between the check and the write; the
        // transaction has rolled back by now.
        if (e.isUniqueViolation())
            return Outcome::Duplicate;
        if (e.mayHaveBeenDone())
            return Outcome::MayBeWritten;
        if (e.isPriceNotFromNorms())
            return Outcome::PriceNotFromNorms;
        throw;
    }
}

}  // namespace record_save

/*
 * Guards the deletion of a reference row by asking the database first and still heeding its
 * refusal afterwards. A table pairs each kind of row with its query and its message;
 * deleteUnlessNamed runs the query, then the caller's deletion, and gives the same message
 * whichever of the two steps finds a record.
 */
#include "reference/named_by_records.h"

#include "core/connection.h"
#include "core/db_error.h"
#include "core/message_box.h"

#include <QSqlQuery>

namespace named_by_records {

namespace {

struct Entry {
    Reference reference;
    const char* statement;  // one row: 1 when a record names :id, else 0
    const char* refusal;
};

// A record names its worker by the person's id or by the person's number (s_code),
// as the journal joins them.
constexpr Entry kEntries[] = {
    {Reference::Worker,
     "select case when exists (select 1 from accounts_dep.smena s where s.w_id = :id"
     " or s.w_id = (select p.s_code::t_id from cmn_contractor.person p where p.id = :id)) then 1 else 0 end",
     "Работник используется в записях, удаление невозможно!"},
    {Reference::OperationType,
     "select case when exists (select 1 from accounts_dep.smena s join accounts_dep.oper o on o.id = s.o_id"
     " where o.vid = :id) then 1 else 0 end",
     "Вид операции используется в записях, удаление невозможно!"},
    {Reference::Operation,
     "select case when exists (select 1 from accounts_dep.smena s where s.o_id = :id) then 1 else 0 end",
     "Операция используется в записях, удаление невозможно!"},
};

const Entry& entryOf(Reference reference) {
    for (const Entry& entry : kEntries)
        if (entry.reference == reference)
            return entry;
    // Each enumerator has an entry above, so only a value cast from outside the enum gets here,
    // and it is treated as a worker.
    return kEntries[0];
}

}  // namespace

bool isNamed(Connection& db, Reference reference, int id) {
    QSqlQuery answer = db.exec(QString::fromUtf8(entryOf(reference).statement), {{QStringLiteral("id"), id}},
                               QStringLiteral("Проверка записей перед удалением"));
    // An answer without a row counts as not named.
    return answer.next() && answer.value(0).toInt() == 1;
}

QString refusal(Reference reference) { return QString::fromUtf8(entryOf(reference).refusal); }

bool deleteUnlessNamed(Connection& db, Reference reference, int id, const std::function<void()>& deletion) {
    // This query stands outside the try, so its own DbError reaches the caller as it is and the
    // deletion is not run.
    if (isNamed(db, reference, id)) {
        msg::error(refusal(reference));
        return false;
    }
    try {
        deletion();
    } catch (const DbError& e) {
        if (!e.isNamedByRecords())
            throw;
        msg::error(refusal(reference));
        return false;
    }
    return true;
}

}  // namespace named_by_records

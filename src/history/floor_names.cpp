/*
 * Loads the reference tables into in-memory hashes, so that turning an id into words takes a
 * lookup and no further query. One call fills the whole struct, and the lookup methods then only
 * read it. An id that is not found gives an empty string.
 */
#include "history/floor_names.h"

#include "core/connection.h"
#include "rules/operation_text.h"

#include <QSqlQuery>

namespace history {

namespace {

const QString kAction = QStringLiteral("История изменений: справочники");

const QString kPersons = QStringLiteral("select id, s_code::integer, s_caption from cmn_contractor.person");
const QString kProducts = QStringLiteral("select id::integer, marka from accounts_dep.izdel");
const QString kTypes = QStringLiteral("select id, vid from accounts_dep.vid_oper");
// The left joins keep an operation whose product or type row is absent; the absent parts reach
// compose as empty strings.
const QString kOperations = QStringLiteral(
    "select o.id, i.marka, v.vid, o.naimen from accounts_dep.oper o"
    " left join accounts_dep.izdel i on i.id = o.i_id"
    " left join accounts_dep.vid_oper v on v.id = o.vid");
const QString kNorms = QStringLiteral("select id, o_id from accounts_dep.norm");

}  // namespace

// An id match wins over a number match: with one person of id 7 and another numbered 7, worker(7)
// names the first. Testing the iterator, not the text, keeps a person with a blank name from being
// taken for the other one.
QString FloorNames::worker(long long id) const {
    if (const auto byId = workerById.constFind(id); byId != workerById.constEnd())
        return *byId;
    return workerByNumber.value(id);
}

QString FloorNames::operation(long long id) const { return operationById.value(id); }

FloorNames readFloorNames(Connection& connection) {
    FloorNames names;
    QSqlQuery persons = connection.exec(kPersons, {}, kAction);
    while (persons.next()) {
        const QString name = persons.value(2).toString().trimmed();
        names.workerById.insert(persons.value(0).toLongLong(), name);
        // toLongLong turns NULL into 0, so without this test the persons lacking a number would be
        // filed under number 0.
        if (!persons.value(1).isNull())
            names.workerByNumber.insert(persons.value(1).toLongLong(), name);
    }
    QSqlQuery products = connection.exec(kProducts, {}, kAction);
    while (products.next())
        names.productById.insert(products.value(0).toLongLong(), products.value(1).toString().trimmed());
    QSqlQuery types = connection.exec(kTypes, {}, kAction);
    while (types.next())
        names.typeById.insert(types.value(0).toLongLong(), types.value(1).toString().trimmed());
    QSqlQuery operations = connection.exec(kOperations, {}, kAction);
    while (operations.next())
        names.operationById.insert(operations.value(0).toLongLong(),
                                   operation_text::compose(operations.value(1).toString(),
                                                           operations.value(2).toString(),
                                                           operations.value(3).toInt()));
    QSqlQuery norms = connection.exec(kNorms, {}, kAction);
    while (norms.next())
        names.operationOfNorm.insert(norms.value(0).toLongLong(), norms.value(1).toLongLong());
    return names;
}

}  // namespace history

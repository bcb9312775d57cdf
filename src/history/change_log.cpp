#include "history/change_log.h"

#include "core/connection.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QTimeZone>

namespace history {

namespace {

const QString kAccess = QStringLiteral(
    "select to_regclass('accounts_dep.change_log') is not null,"
    " to_regclass('accounts_dep.change_log') is not null"
    " and has_table_privilege('accounts_dep.change_log', 'select')");

// The floor's days and times are those of the server's own time zone, which no
// client can change (the session's TimeZone follows the client's PGTZ, and the
// desktop's zone its TZ). A time is read as the server's wall clock with its offset.
const QString kFloorZone = QStringLiteral("current_setting('log_timezone')");

// A record names its worker by the person's id or by the person's number; a person's
// own rows carry its id. The id wins when both match different persons. The name is
// today's, for log rows written before the log kept the names of their time.
const QString kChanges = QStringLiteral(
    "select l.id, to_char(l.logged_at at time zone %1, 'YYYY-MM-DD\"T\"HH24:MI:SS'),"
    " extract(epoch from (l.logged_at at time zone %1) - (l.logged_at at time zone 'UTC'))::integer,"
    " l.db_user, l.application_name, l.table_name, l.row_id, w.s_caption,"
    " l.operation, l.old_values::text, l.new_values::text, l.subject, l.names::text"
    " from accounts_dep.change_log l"
    " left join lateral (select p.s_caption from cmn_contractor.person p"
    "   where p.id = l.worker_id or p.s_code::t_id = l.worker_id"
    "   order by p.id = l.worker_id desc limit 1) w on true"
    " where true").arg(kFloorZone);

const QString kInPeriod = QStringLiteral(
    " and l.logged_at >= (:from::timestamp at time zone %1) and l.logged_at < (:to::timestamp at time zone %1)")
                              .arg(kFloorZone);
// The rows of the worker's tables that belong to the worker now or did before a
// change moved them to another worker.
const QString kOfWorker = QStringLiteral(
    " and (l.worker_id in (select n.v from cmn_contractor.person p,"
    "   lateral (values (p.id), (p.s_code::integer)) n(v) where p.id = :worker)"
    "   or l.former_worker_id in (select n.v from cmn_contractor.person p,"
    "   lateral (values (p.id), (p.s_code::integer)) n(v) where p.id = :worker))"
    " and l.table_name in ('accounts_dep.smena', 'accounts_dep.h_tabel', 'cmn_contractor.person')");
const QString kOfTable = QStringLiteral(" and l.table_name = :table");
const QString kOfUser = QStringLiteral(" and l.db_user = :user");
const QString kOfRow = QStringLiteral(" and l.row_id = :row");
const QString kOrder = QStringLiteral(" order by l.logged_at, l.id");

const QString kUsers = QStringLiteral("select distinct db_user from accounts_dep.change_log order by 1");

const QString kAction = QStringLiteral("История изменений");

QJsonObject objectOf(const QVariant& text) {
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

}  // namespace

LogAccess logAccess(Connection& connection) {
    QSqlQuery query = connection.exec(kAccess, {}, kAction);
    if (!query.next() || !query.value(0).toBool())
        return LogAccess::Missing;
    return query.value(1).toBool() ? LogAccess::Readable : LogAccess::Refused;
}

bool logReadable(Connection& connection) { return logAccess(connection) == LogAccess::Readable; }

std::vector<Change> readChanges(Connection& connection, const ChangeFilter& filter) {
    std::vector<Change> changes;
    if (!logReadable(connection))
        return changes;
    // Only fixed fragments are added to the text; every value is bound.
    QString statement = kChanges;
    SqlParams params;
    if (!filter.rowId) {
        statement += kInPeriod;
        params.append({QStringLiteral("from"), filter.from.toString(Qt::ISODate)});
        params.append({QStringLiteral("to"), filter.to.toString(Qt::ISODate)});
    }
    if (filter.workerId) {
        statement += kOfWorker;
        params.append({QStringLiteral("worker"), *filter.workerId});
    }
    if (!filter.table.isEmpty()) {
        statement += kOfTable;
        params.append({QStringLiteral("table"), filter.table});
    }
    if (!filter.user.isEmpty()) {
        statement += kOfUser;
        params.append({QStringLiteral("user"), filter.user});
    }
    if (filter.rowId) {
        statement += kOfRow;
        params.append({QStringLiteral("row"), *filter.rowId});
    }
    statement += kOrder;

    QSqlQuery query = connection.exec(statement, params, kAction);
    while (query.next()) {
        Change c;
        c.id = query.value(0).toLongLong();
        // The server's wall clock as it reads, also where the client's own zone skips
        // that hour.
        const QString wallClock = query.value(1).toString();
        c.at = QDateTime(QDate::fromString(wallClock.left(10), Qt::ISODate),
                         QTime::fromString(wallClock.mid(11), Qt::ISODate), QTimeZone(query.value(2).toInt()));
        c.user = query.value(3).toString();
        c.session = query.value(4).toString();
        c.table = query.value(5).toString();
        c.rowId = query.value(6).toLongLong();
        c.workerName = query.value(7).toString().trimmed();
        c.operation = query.value(8).toString();
        c.before = objectOf(query.value(9));
        c.after = objectOf(query.value(10));
        c.subject = query.value(11).toString();
        c.names = objectOf(query.value(12));
        changes.push_back(std::move(c));
    }
    return changes;
}

QStringList logUsers(Connection& connection) {
    QStringList users;
    if (!logReadable(connection))
        return users;
    QSqlQuery query = connection.exec(kUsers, {}, kAction);
    while (query.next())
        users.append(query.value(0).toString());
    return users;
}

}  // namespace history

#pragma once

// A small floor for the change log's tests, and the log read back by plain SQL.
#include "test_database.h"
#include "test_floor.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace history_floor {

// Two workers, one product, an assembly operation (base price 7, finished goods).
struct Floor {
    explicit Floor(testing::TestDatabase& db)
        : ivanov(test_floor::addWorker(db, QStringLiteral("Иванов И.И."))),
          petrov(test_floor::addWorker(db, QStringLiteral("Петров П.П."))),
          product(test_floor::addProduct(db, QStringLiteral("СТ-100"))),
          assembly(test_floor::addOperation(db, product, test_floor::addOperationType(db, QStringLiteral("Сборка")))),
          norm(test_floor::addNorm(db, assembly, 7)) {}
    int ivanov;
    int petrov;
    int product;
    int assembly;
    int norm;
};

// The last log row's id: what was logged after it is what a step wrote.
inline long long lastLogId(testing::TestDatabase& db) {
    return db.scalar("select coalesce(max(id), 0) from accounts_dep.change_log").toLongLong();
}

// The log rows after `since` as "table|operation|row|worker|old|new|application_name",
// of one table or of all.
inline QStringList loggedSince(testing::TestDatabase& db, long long since, const QString& table = QString()) {
    QSqlQuery q = db.sql().exec(
        "select table_name, operation, row_id, coalesce(worker_id::text, ''), coalesce(old_values::text, ''),"
        " coalesce(new_values::text, ''), application_name from accounts_dep.change_log where id > :id"
        " and (:table = '' or table_name = :table) order by id",
        {{"id", since}, {"table", table}}, "read the log");
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        for (int c = 0; c < 7; ++c)
            fields.append(q.value(c).toString());
        rows.append(fields.join(u'|'));
    }
    return rows;
}

// A time of the log as the history shows it, in SQL: the server's wall clock and its
// offset (the test's own session keeps the server's time zone).
inline QString shownMomentSql(const QString& column) {
    return QStringLiteral("to_char(%1, 'DD.MM.YYYY HH24:MI:SS \"UTC\"TZH:TZM')").arg(column);
}

// Log rows about March 2023 as the owner places them (no other role may): changes of
// records, a norm and a person by two users, and one row just before and one just
// after the month. Sidorov's records name him by his number 900.
inline void addMarchLog(testing::TestDatabase& db, int ivanov, int sidorov) {
    db.exec(QStringLiteral(
            "insert into accounts_dep.change_log (logged_at, db_user, application_name, table_name, row_id, worker_id,"
            " operation, old_values, new_values) values"
            " ('2023-02-28 23:59:59', 'ivanova', 'psql', 'accounts_dep.smena', 1, %1, 'INSERT', null, '{\"kol_vo\": 1}'),"
            " ('2023-03-01 00:00:00', 'ivanova', 'psql', 'accounts_dep.smena', 1, %1, 'UPDATE', '{\"ok\": \"no\"}', '{\"ok\": \"ok\"}'),"
            " ('2023-03-05 10:00:00', 'petrova', 'psql', 'accounts_dep.smena', 2, 900, 'UPDATE', '{\"time\": 8}', '{\"time\": 4}'),"
            " ('2023-03-10 11:00:00', 'ivanova', 'psql', 'accounts_dep.norm', 3, null, 'UPDATE', '{\"price\": 7}', '{\"price\": 8}'),"
            " ('2023-03-15 12:00:00', 'petrova', 'psql', 'cmn_contractor.person', %2, %2, 'UPDATE', '{\"s_caption\": \"С.\"}', '{\"s_caption\": \"Сидоров С.С.\"}'),"
            " ('2023-03-31 23:59:59', 'ivanova', 'psql', 'accounts_dep.smena', 4, %1, 'DELETE', '{\"kol_vo\": 3}', null),"
            " ('2023-04-01 00:00:00', 'ivanova', 'psql', 'accounts_dep.smena', 5, %1, 'INSERT', null, '{\"kol_vo\": 5}')")
                            .arg(ivanov).arg(sidorov));
}

}  // namespace history_floor

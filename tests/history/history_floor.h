#pragma once

// A small floor for the change log's tests, and the log read back by plain SQL.
#include "test_database.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace history_floor {

// Two workers, one product, an assembly operation (base price 7, finished goods).
struct Floor {
    explicit Floor(testing::TestDatabase& db) {
        ivanov = db.scalar("insert into accounts_dep.person (fio) values ('Иванов И.И.') returning id").toInt();
        petrov = db.scalar("insert into accounts_dep.person (fio) values ('Петров П.П.') returning id").toInt();
        product = db.scalar("insert into cmn_gds_and_srv.gds_and_srv (s_caption) values ('СТ-100') returning id").toInt();
        const int type = db.scalar("insert into accounts_dep.vid_oper (vid) values ('Сборка') returning id").toInt();
        assembly = db.scalar("insert into accounts_dep.oper (vid, naimen, i_id) values (:v, 0, :i) returning id",
                             {{"v", type}, {"i", product}})
                       .toInt();
        norm = db.scalar("insert into accounts_dep.norm (o_id, price) values (:o, 7) returning id", {{"o", assembly}})
                   .toInt();
    }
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

// The log rows after `since` as "table|operation|row|worker|old|new|application_name".
inline QStringList loggedSince(testing::TestDatabase& db, long long since) {
    QSqlQuery q = db.sql().exec(
        "select table_name, operation, row_id, coalesce(worker_id::text, ''), coalesce(old_values::text, ''),"
        " coalesce(new_values::text, ''), application_name from accounts_dep.change_log where id > :id order by id",
        {{"id", since}}, "read the log");
    QStringList rows;
    while (q.next()) {
        QStringList fields;
        for (int c = 0; c < 7; ++c)
            fields.append(q.value(c).toString());
        rows.append(fields.join(u'|'));
    }
    return rows;
}

}  // namespace history_floor

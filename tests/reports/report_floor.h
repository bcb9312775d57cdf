#pragma once

// A small floor for the period report tests: four workers (two of them namesakes),
// two products, finished goods and blanks, colours, and records over March 2023 with
// one on 1 April and one on 28 February, just outside the month.

#include "test_database.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace report_floor {

const QDate kMarch(2023, 3, 1);
const QDate kApril(2023, 4, 1);

inline void arrange(testing::TestDatabase& db) {
    db.exec(QStringLiteral(
        "insert into cmn_contractor.person (id, s_caption) values"
        " (1, 'Иванов И.И.'), (2, 'Петров П.П.'), (3, 'Сидоров С.С.'), (4, 'Сидоров С.С.')"));
    db.exec(QStringLiteral(
        "insert into cmn_gds_and_srv.gds_and_srv (id, s_caption, massa, s_group) values"
        " (1, 'М-1', 0.5, 'Кляммеры'), (2, 'М-2', 0.25, 'Кронштейны')"));
    db.exec(QStringLiteral("insert into accounts_dep.vid_oper (id, vid) values (1, 'Гибка'), (2, 'Краска порошковая')"));
    // Bending and paint of М-1 as finished goods; bending of М-2 as blanks and as finished goods.
    db.exec(QStringLiteral(
        "insert into accounts_dep.oper (id, vid, naimen, i_id) values (1, 1, 0, 1), (2, 2, 0, 1), (3, 1, 1, 2), (4, 1, 0, 2)"));
    db.exec(QStringLiteral(
        "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, prize) values"
        // Иванов bends М-1 on four days of the month, and М-2 once.
        " ('2023-03-01', 1, 1, 1, 1, 7.1, 10, 1, 0, 10), ('2023-03-02', 1, 1, 1, 1, 7.1, 12, 0, 0, 0),"
        " ('2023-03-15', 2, 1, 1, 1, 7.1, 8, 2, 0, 0), ('2023-03-31', 1, 1, 1, 1, 7.1, 5, 0, 0, 0),"
        " ('2023-03-10', 1, 1, 2, 4, 3.3333, 7, 0, 0, 0),"
        // Петров paints М-1 in primer and in RAL 9010, and bends М-2 blanks.
        " ('2023-03-05', 1, 2, 1, 2, 2.5, 4, 0, 1, 0), ('2023-03-06', 1, 2, 1, 2, 2.5, 6, 1, 9010, 0),"
        " ('2023-03-07', 3, 2, 2, 3, 1.15, 20, 3, 0, 0),"
        // The two Сидоров С.С. bend М-1.
        " ('2023-03-08', 1, 3, 1, 1, 7.1, 3, 0, 0, 0), ('2023-03-09', 1, 4, 1, 1, 7.1, 9, 0, 0, 0),"
        // Outside March: on the \"по\" date and the day before the month.
        " ('2023-04-01', 1, 1, 1, 1, 7.1, 1000, 0, 0, 0), ('2023-02-28', 1, 1, 1, 1, 7.1, 500, 0, 0, 0)"));
}

// The records of a period (and of a kind: -1 all, 0 finished goods, 1 blanks) as a
// FROM/WHERE clause over s (smena), o (oper), i (izdel), v (vid_oper), p (person).
inline QString recordsOf(const QDate& from, const QDate& to, int kind, bool withPerson) {
    QString clause = QStringLiteral(
                         " from accounts_dep.smena s, accounts_dep.oper o, accounts_dep.izdel i, accounts_dep.vid_oper v%1"
                         " where o.id = s.o_id and i.id = s.i_id and v.id = o.vid%2"
                         " and s.data >= date '%3' and s.data < date '%4'")
                         .arg(withPerson ? QStringLiteral(", cmn_contractor.person p") : QString(),
                              withPerson ? QStringLiteral(" and p.s_code::integer = s.w_id") : QString(),
                              from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    if (kind >= 0)
        clause += QStringLiteral(" and o.naimen = %1").arg(kind);
    return clause;
}

// A numeric expression as the report prints it through a mask ("#0.00", "#0.000",
// "#0") or in its plain form (empty mask), with the Russian decimal comma.
inline QString printed(const QString& expression, const QString& mask) {
    QString text;
    if (mask == QLatin1String("#0.00"))
        text = QStringLiteral("round(coalesce(%1, 0), 2)::text").arg(expression);
    else if (mask == QLatin1String("#0.000"))
        text = QStringLiteral("round(coalesce(%1, 0), 3)::text").arg(expression);
    else if (mask == QLatin1String("#0"))
        text = QStringLiteral("round(coalesce(%1, 0))::text").arg(expression);
    else
        text = QStringLiteral("trim_scale(coalesce(%1, 0)::numeric)::text").arg(expression);
    return QStringLiteral("replace(%1, '.', ',')").arg(text);
}

inline QStringList column(testing::TestDatabase& db, const QString& statement) {
    QStringList values;
    QSqlQuery query = db.sql().exec(statement, {}, QStringLiteral("expected values"));
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

}  // namespace report_floor

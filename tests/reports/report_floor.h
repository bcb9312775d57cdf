#pragma once

// A small floor for the period report tests: four workers (two of them namesakes),
// two products, finished goods and blanks, colours, and records over March 2023 with
// one on 1 April and one on 28 February, just outside the month.

#include "test_database.h"
#include "test_floor.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace report_floor {

const QDate kMarch(2023, 3, 1);
const QDate kApril(2023, 4, 1);

inline void arrange(testing::TestDatabase& db) {
    using namespace test_floor;
    addPersonWithId(db, 1, QStringLiteral("Иванов И.И."));
    addPersonWithId(db, 2, QStringLiteral("Петров П.П."));
    addPersonWithId(db, 3, QStringLiteral("Сидоров С.С."));
    addPersonWithId(db, 4, QStringLiteral("Сидоров С.С."));
    addProductWithId(db, 1, QStringLiteral("М-1"), QStringLiteral("0.5"), QStringLiteral("Кляммеры"));
    addProductWithId(db, 2, QStringLiteral("М-2"), QStringLiteral("0.25"), QStringLiteral("Кронштейны"));
    addOperationTypeWithId(db, 1, QStringLiteral("Гибка"));
    addOperationTypeWithId(db, 2, QStringLiteral("Краска порошковая"));
    // Bending and paint of М-1 as finished goods; bending of М-2 as blanks and as finished goods.
    addOperationWithId(db, 1, 1, 0, 1);
    addOperationWithId(db, 2, 2, 0, 1);
    addOperationWithId(db, 3, 1, 1, 2);
    addOperationWithId(db, 4, 1, 0, 2);

    struct Line {
        QDate date;
        int shift, worker, product, operation;
        double price;
        int quantity, defects, color;
        double prize;
    };
    const Line lines[] = {
        // Иванов bends М-1 on four days of the month, and М-2 once.
        {QDate(2023, 3, 1), 1, 1, 1, 1, 7.1, 10, 1, 0, 10},
        {QDate(2023, 3, 2), 1, 1, 1, 1, 7.1, 12, 0, 0, 0},
        {QDate(2023, 3, 15), 2, 1, 1, 1, 7.1, 8, 2, 0, 0},
        {QDate(2023, 3, 31), 1, 1, 1, 1, 7.1, 5, 0, 0, 0},
        {QDate(2023, 3, 10), 1, 1, 2, 4, 3.3333, 7, 0, 0, 0},
        // Петров paints М-1 in primer and in RAL 9010, and bends М-2 blanks.
        {QDate(2023, 3, 5), 1, 2, 1, 2, 2.5, 4, 0, 1, 0},
        {QDate(2023, 3, 6), 1, 2, 1, 2, 2.5, 6, 1, 9010, 0},
        {QDate(2023, 3, 7), 3, 2, 2, 3, 1.15, 20, 3, 0, 0},
        // The two Сидоров С.С. bend М-1.
        {QDate(2023, 3, 8), 1, 3, 1, 1, 7.1, 3, 0, 0, 0},
        {QDate(2023, 3, 9), 1, 4, 1, 1, 7.1, 9, 0, 0, 0},
        // Outside March: on the "по" date and the day before the month.
        {QDate(2023, 4, 1), 1, 1, 1, 1, 7.1, 1000, 0, 0, 0},
        {QDate(2023, 2, 28), 1, 1, 1, 1, 7.1, 500, 0, 0, 0},
    };
    for (const Line& line : lines) {
        Record r;
        r.date = line.date;
        r.shift = line.shift;
        r.worker = line.worker;
        r.product = line.product;
        r.operation = line.operation;
        r.price = line.price;
        r.quantity = line.quantity;
        r.defects = line.defects;
        r.color = line.color;
        r.prize = line.prize;
        r.time = 0;   // these records give no hours
        addRecord(db, r);
    }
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

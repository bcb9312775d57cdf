#pragma once

// A small shop floor for the fault suite, made by the floor builder, and independent
// read-backs of the time sheet.
#include "test_database.h"
#include "test_floor.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace reliability {

struct Floor {
    QList<int> workers;
    QList<int> products;
    QList<int> operations;      // operation i works on product productOf[i]
    QList<int> productOf;
    QList<int> operationTypes;  // the type of each operation
    QList<int> norms;           // the one norm of each operation

    // `workerCount` workers on the list, two products, and `operationCount`
    // operations (finished goods), each of its own type and with one norm of price 7.
    Floor(testing::TestDatabase& db, int workerCount, int operationCount) {
        for (int w = 0; w < workerCount; ++w)
            workers.append(test_floor::addWorker(db, QStringLiteral("Рабочий %1").arg(w + 1)));
        for (const char* mark : {"СТ-100", "ПР-200"})
            products.append(test_floor::addProduct(db, QString::fromUtf8(mark)));
        for (int o = 0; o < operationCount; ++o) {
            const int type = test_floor::addOperationType(db, QStringLiteral("Операция %1").arg(o + 1));
            const int product = products.at(o % products.size());
            const int operation = test_floor::addOperation(db, product, type);
            norms.append(test_floor::addNorm(db, operation, 7, 100));
            operationTypes.append(type);
            operations.append(operation);
            productOf.append(product);
        }
    }
};

// A production record written straight into the table, as another client left it.
inline int addRecord(testing::TestDatabase& db, const Floor& floor, int worker, int operation, const QDate& date,
                     int shift, int hours) {
    return db.scalar(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, time, ok)"
                                    " values (:d, :s, :w, :i, :o, 7, 10, :t, 'no') returning id"),
                     {{"d", date}, {"s", shift}, {"w", floor.workers.at(worker)},
                      {"i", floor.productOf.at(operation)}, {"o", floor.operations.at(operation)}, {"t", hours}})
        .toInt();
}

// The time sheet's day cells that differ from the summed hours of their records, and
// the worker, shift and date groups of records that have no time sheet row at all,
// read with statements of the test's own.
inline QStringList timeSheetFaults(testing::TestDatabase& db) {
    QString dayArray = QStringLiteral("array[h.d1");
    for (int day = 2; day <= 31; ++day)
        dayArray += QStringLiteral(", h.d%1").arg(day);
    dayArray += u']';
    QStringList faults;
    QSqlQuery cells = db.sql().exec(
        QStringLiteral("select h.w_id, h.smena, make_date(h.year, h.month, d.day) as date, (%1)[d.day] as cell,"
                       " coalesce(r.hours, 0) as hours"
                       " from accounts_dep.h_tabel h"
                       " cross join generate_series(1, 31) d(day)"
                       " left join (select w_id, smena, data, sum(time) as hours from accounts_dep.smena"
                       "            group by w_id, smena, data) r"
                       "   on r.w_id = h.w_id and r.smena = h.smena"
                       "  and r.data = make_date(h.year, h.month, 1) + (d.day - 1)"
                       " where d.day <= extract(day from make_date(h.year, h.month, 1) + interval '1 month - 1 day')"
                       "   and (%1)[d.day] <> coalesce(r.hours, 0)"
                       " order by 1, 2, 3")
            .arg(dayArray),
        {}, QStringLiteral("time sheet cells"));
    while (cells.next())
        faults.append(QStringLiteral("worker %1 shift %2 %3: cell %4, records %5")
                          .arg(cells.value(0).toInt())
                          .arg(cells.value(1).toInt())
                          .arg(cells.value(2).toDate().toString(Qt::ISODate))
                          .arg(cells.value(3).toInt())
                          .arg(cells.value(4).toInt()));
    QSqlQuery rowless = db.sql().exec(
        QStringLiteral("select distinct s.w_id, s.smena, s.data from accounts_dep.smena s"
                       " where not exists (select 1 from accounts_dep.h_tabel h where h.w_id = s.w_id"
                       "  and h.smena = s.smena and h.year = extract(year from s.data)"
                       "  and h.month = extract(month from s.data))"
                       " order by 1, 2, 3"),
        {}, QStringLiteral("records without a time sheet row"));
    while (rowless.next())
        faults.append(QStringLiteral("worker %1 shift %2 %3: no time sheet row")
                          .arg(rowless.value(0).toInt())
                          .arg(rowless.value(1).toInt())
                          .arg(rowless.value(2).toDate().toString(Qt::ISODate)));
    return faults;
}

// Records sharing worker, operation, product, date, shift and colour, and time sheet
// rows sharing worker, shift, month and year.
inline QStringList duplicateRows(testing::TestDatabase& db) {
    QStringList duplicates;
    QSqlQuery records = db.sql().exec(
        QStringLiteral("select w_id, o_id, i_id, data, smena, color, count(*) from accounts_dep.smena"
                       " group by w_id, o_id, i_id, data, smena, color having count(*) > 1"),
        {}, QStringLiteral("duplicate records"));
    while (records.next())
        duplicates.append(QStringLiteral("record of worker %1, operation %2 on %3 shift %4: %5 times")
                              .arg(records.value(0).toInt())
                              .arg(records.value(1).toInt())
                              .arg(records.value(3).toDate().toString(Qt::ISODate))
                              .arg(records.value(4).toInt())
                              .arg(records.value(6).toInt()));
    QSqlQuery rows = db.sql().exec(
        QStringLiteral("select w_id, smena, month, year, count(*) from accounts_dep.h_tabel"
                       " group by w_id, smena, month, year having count(*) > 1"),
        {}, QStringLiteral("duplicate time sheet rows"));
    while (rows.next())
        duplicates.append(QStringLiteral("time sheet row of worker %1 shift %2 %3.%4: %5 times")
                              .arg(rows.value(0).toInt())
                              .arg(rows.value(1).toInt())
                              .arg(rows.value(2).toInt())
                              .arg(rows.value(3).toInt())
                              .arg(rows.value(4).toInt()));
    return duplicates;
}

}  // namespace reliability

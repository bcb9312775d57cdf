#pragma once

// Rows for the journal's tests, made the way the surrounding database and the
// reference windows make them.
#include "test_database.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace journal_rows {

// A worker on the worker list: a person whose number is its id.
inline int addWorker(testing::TestDatabase& db, const QString& fio) {
    return db.scalar(QStringLiteral("insert into accounts_dep.person (fio) values (:fio) returning id"),
                     {{"fio", fio}}).toInt();
}

// A person of the surrounding database with a number of its own.
inline int addPerson(testing::TestDatabase& db, const QString& fio, const QString& code) {
    return db.scalar(QStringLiteral("insert into cmn_contractor.person (s_caption, s_code) values (:fio, :code)"
                                    " returning id"),
                     {{"fio", fio}, {"code", code}}).toInt();
}

inline int addProduct(testing::TestDatabase& db, const QString& mark) {
    return db.scalar(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption) values (:mark)"
                                    " returning id"),
                     {{"mark", mark}}).toInt();
}

// An operation type applied to a product for a product kind (0 finished goods,
// 1 blanks), with one norm carrying the price.
inline int addOperation(testing::TestDatabase& db, const QString& type, int kind, int product, double price = 7) {
    QVariant typeId = db.scalar(QStringLiteral("select id from accounts_dep.vid_oper where vid = :vid"), {{"vid", type}});
    if (!typeId.isValid())
        typeId = db.scalar(QStringLiteral("insert into accounts_dep.vid_oper (vid) values (:vid) returning id"),
                           {{"vid", type}});
    const int operation = db.scalar(QStringLiteral("insert into accounts_dep.oper (vid, naimen, i_id)"
                                                   " values (:vid, :kind, :product) returning id"),
                                    {{"vid", typeId.toInt()}, {"kind", kind}, {"product", product}}).toInt();
    db.exec(QStringLiteral("insert into accounts_dep.norm (o_id, norma, prize, price) values (:o, 100, 0, :price)"),
            {{"o", operation}, {"price", price}});
    return operation;
}

struct Record {
    QDate date;
    int shift = 1;
    int worker = 0;
    int product = 0;
    int operation = 0;
    int time = 8;
    int quantity = 10;
    int defects = 0;
    double price = 1.5;
    int color = 0;
    QVariant ok = QStringLiteral("no");   // a null QVariant leaves the mark NULL
};

inline int addRecord(testing::TestDatabase& db, const Record& r) {
    return db.scalar(QStringLiteral("insert into accounts_dep.smena"
                                    " (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, ok)"
                                    " values (:data, :smena, :w, :i, :o, :cena, :kol_vo, :brak, :color, :time, :ok)"
                                    " returning id"),
                     {{"data", r.date}, {"smena", r.shift}, {"w", r.worker}, {"i", r.product},
                      {"o", r.operation}, {"cena", r.price}, {"kol_vo", r.quantity}, {"brak", r.defects},
                      {"color", r.color}, {"time", r.time},
                      {"ok", r.ok.isNull() ? QVariant(QMetaType::fromType<QString>()) : r.ok}})
        .toInt();
}

// A time sheet row with the same hours on every day of the month.
inline void addTimeSheetRow(testing::TestDatabase& db, int worker, int shift, const QDate& month, int hours) {
    QString days, values;
    for (int d = 1; d <= 31; ++d) {
        days += QStringLiteral(", d%1").arg(d);
        values += QStringLiteral(", %1").arg(hours);
    }
    db.exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year%1)"
                           " values (:w, :s, :m, :y%2)").arg(days, values),
            {{"w", worker}, {"s", shift}, {"m", month.month()}, {"y", month.year()}});
}

inline int dayCell(testing::TestDatabase& db, int worker, int shift, const QDate& date) {
    const QVariant v = db.scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel"
                                                " where w_id = :w and smena = :s and month = :m and year = :y")
                                     .arg(date.day()),
                                 {{"w", worker}, {"s", shift}, {"m", date.month()}, {"y", date.year()}});
    return v.isValid() ? v.toInt() : -1;
}

inline int timeSheetRows(testing::TestDatabase& db) {
    return db.scalar(QStringLiteral("select count(*) from accounts_dep.h_tabel")).toInt();
}

// The sum of a time sheet row's days, to see that only one day changed.
inline int monthHours(testing::TestDatabase& db, int worker, int shift, const QDate& date) {
    QString sum = QStringLiteral("d1");
    for (int d = 2; d <= 31; ++d)
        sum += QStringLiteral(" + d%1").arg(d);
    return db.scalar(QStringLiteral("select %1 from accounts_dep.h_tabel"
                                    " where w_id = :w and smena = :s and month = :m and year = :y").arg(sum),
                     {{"w", worker}, {"s", shift}, {"m", date.month()}, {"y", date.year()}}).toInt();
}

}  // namespace journal_rows

#pragma once

// The one builder of test floors: rows written straight into the test database the
// way the reference windows and the surrounding database make them, and read-backs of
// the time sheet. Every test that needs generated rows makes them here.
#include "test_database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace test_floor {

// A worker on the worker list: a person whose number is its id; with a position when
// one is given.
inline int addWorker(testing::TestDatabase& db, const QString& fio, const std::optional<QString>& position = {}) {
    if (!position)
        return db.scalar(QStringLiteral("insert into accounts_dep.person (fio) values (:fio) returning id"),
                         {{"fio", fio}})
            .toInt();
    return db.scalar(QStringLiteral("insert into accounts_dep.person (fio, s_staffpos_hl) values (:fio, :pos) returning id"),
                     {{"fio", fio}, {"pos", *position}})
        .toInt();
}

// A person of the surrounding database with a number of its own.
inline int addPerson(testing::TestDatabase& db, const QString& fio, const QString& code) {
    return db.scalar(QStringLiteral("insert into cmn_contractor.person (s_caption, s_code) values (:fio, :code)"
                                    " returning id"),
                     {{"fio", fio}, {"code", code}})
        .toInt();
}

// A new product; with a rate (massa, as its text) when one is given.
inline int addProduct(testing::TestDatabase& db, const QString& mark, const std::optional<QString>& massa = {}) {
    if (!massa)
        return db.scalar(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption) values (:mark)"
                                        " returning id"),
                         {{"mark", mark}})
            .toInt();
    return db.scalar(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption, massa)"
                                    " values (:mark, cast(:massa as numeric)) returning id"),
                     {{"mark", mark}, {"massa", *massa}})
        .toInt();
}

// The product of a mark, made when missing, so these rows can sit beside others.
inline int productId(testing::TestDatabase& db, const QString& mark) {
    const QVariant found = db.scalar(
        QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption = :mark"), {{"mark", mark}});
    if (found.isValid() && !found.isNull())
        return found.toInt();
    return addProduct(db, mark);
}

// A new operation type.
inline int addOperationType(testing::TestDatabase& db, const QString& name) {
    return db.scalar(QStringLiteral("insert into accounts_dep.vid_oper (vid) values (:vid) returning id"), {{"vid", name}})
        .toInt();
}

// The operation type of a name, made when missing.
inline int operationTypeId(testing::TestDatabase& db, const QString& name) {
    const QVariant found =
        db.scalar(QStringLiteral("select id from accounts_dep.vid_oper where vid = :vid"), {{"vid", name}});
    if (found.isValid() && !found.isNull())
        return found.toInt();
    return addOperationType(db, name);
}

// An operation of a type on a product for a product kind (0 finished goods, 1 blanks),
// without norms.
inline int addOperation(testing::TestDatabase& db, int product, int type, int kind = 0,
                        const QString& ownPrice = QStringLiteral("0")) {
    return db.scalar(QStringLiteral("insert into accounts_dep.oper (vid, naimen, i_id, cena_new)"
                                    " values (:vid, :naimen, :i_id, cast(:cena as numeric)) returning id"),
                     {{"vid", type}, {"naimen", kind}, {"i_id", product}, {"cena", ownPrice}})
        .toInt();
}

inline int addNorm(testing::TestDatabase& db, int operation, double price, int norma = 0, int prize = 0) {
    return db.scalar(QStringLiteral("insert into accounts_dep.norm (o_id, norma, price, prize)"
                                    " values (:o_id, :norma, :price, :prize) returning id"),
                     {{"o_id", operation}, {"norma", norma}, {"price", price}, {"prize", prize}})
        .toInt();
}

// An operation type (found by name or made) applied to a product for a product kind,
// with one norm (norma 100) carrying the price.
inline int addNormedOperation(testing::TestDatabase& db, const QString& type, int kind, int product,
                              double price = 7) {
    const int operation = addOperation(db, product, operationTypeId(db, type), kind);
    addNorm(db, operation, price, 100);
    return operation;
}

// An operation of the product `mark` and the type `type` with one norm per price.
inline int addPricedOperation(testing::TestDatabase& db, const QString& mark, const QString& type,
                              const QList<double>& prices = {1.0}, int kind = 0) {
    const int operation = addOperation(db, productId(db, mark), operationTypeId(db, type), kind);
    int norma = 10;
    for (double price : prices) {
        addNorm(db, operation, price, norma);
        norma += 10;
    }
    return operation;
}

// Rows with the ids a floor's expected figures name. The ids' sequences are not moved,
// so such a floor is made in a fresh database before any row numbered by them.
inline void addPersonWithId(testing::TestDatabase& db, int id, const QString& caption) {
    db.exec(QStringLiteral("insert into cmn_contractor.person (id, s_caption) values (:id, :caption)"),
            {{"id", id}, {"caption", caption}});
}

// A product with its rate (massa, as its text) and its group.
inline void addProductWithId(testing::TestDatabase& db, int id, const QString& mark, const QString& massa,
                             const QString& group) {
    db.exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (id, s_caption, massa, s_group)"
                           " values (:id, :mark, cast(:massa as numeric), :group)"),
            {{"id", id}, {"mark", mark}, {"massa", massa}, {"group", group}});
}

inline void addOperationTypeWithId(testing::TestDatabase& db, int id, const QString& name) {
    db.exec(QStringLiteral("insert into accounts_dep.vid_oper (id, vid) values (:id, :vid)"), {{"id", id}, {"vid", name}});
}

// An operation of a type on a product for a product kind (0 finished goods, 1 blanks).
inline void addOperationWithId(testing::TestDatabase& db, int id, int type, int kind, int product) {
    db.exec(QStringLiteral("insert into accounts_dep.oper (id, vid, naimen, i_id) values (:id, :vid, :naimen, :i_id)"),
            {{"id", id}, {"vid", type}, {"naimen", kind}, {"i_id", product}});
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
    double prize = 0;
};

inline int addRecord(testing::TestDatabase& db, const Record& r) {
    return db.scalar(QStringLiteral("insert into accounts_dep.smena"
                                    " (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, ok, prize)"
                                    " values (:data, :smena, :w, :i, :o, :cena, :kol_vo, :brak, :color, :time, :ok,"
                                    " :prize)"
                                    " returning id"),
                     {{"data", r.date}, {"smena", r.shift}, {"w", r.worker}, {"i", r.product},
                      {"o", r.operation}, {"cena", r.price}, {"kol_vo", r.quantity}, {"brak", r.defects},
                      {"color", r.color}, {"time", r.time}, {"prize", r.prize},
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

inline int count(testing::TestDatabase& db, const QString& table) {
    return db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

}  // namespace test_floor

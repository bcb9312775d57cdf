#pragma once

// Operations and their norms as the operations tests arrange them, written straight
// into the test database. Products and operation types are found by name and made
// only when missing, so these rows can sit beside the other lists' rows.
#include "test_database.h"

#include <QList>
#include <QString>

namespace operation_rows {

inline int productId(testing::TestDatabase& db, const QString& mark) {
    const QVariant found = db.scalar(
        QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption = :mark"), {{"mark", mark}});
    if (found.isValid() && !found.isNull())
        return found.toInt();
    return db.scalar(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv (s_caption) values (:mark) returning id"),
                     {{"mark", mark}})
        .toInt();
}

inline int operationTypeId(testing::TestDatabase& db, const QString& name) {
    const QVariant found =
        db.scalar(QStringLiteral("select id from accounts_dep.vid_oper where vid = :vid"), {{"vid", name}});
    if (found.isValid() && !found.isNull())
        return found.toInt();
    return db.scalar(QStringLiteral("insert into accounts_dep.vid_oper (vid) values (:vid) returning id"),
                     {{"vid", name}})
        .toInt();
}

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

inline int count(testing::TestDatabase& db, const QString& table) {
    return db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

}  // namespace operation_rows

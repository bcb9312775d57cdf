/*
 * Finds the period's records whose price is NaN or an infinity and adds them to the sentence that
 * refuses a report. One query brings both the first few rows and the count of all matches; the
 * loop turns the rows into text, and the count tells how many stay unnamed.
 */
#include "reports/unpriced_records.h"

#include "core/connection.h"
#include "core/db_error.h"

#include <QSqlQuery>
#include <QStringList>

namespace reports {

namespace {

// Becomes the query's limit. The window count is taken before the limit applies, so each row still
// carries the full number of matches.
constexpr int kNamed = 3;

// The worker's name as the worker reports join it (the person's number).
const QString kUnpriced = QStringLiteral(
    "select s.id, to_char(s.data, 'DD.MM.YYYY'), s.smena, coalesce(p.s_caption, ''), count(*) over ()"
    " from accounts_dep.smena s"
    " left join lateral (select s_caption from cmn_contractor.person"
    "                    where s_code::integer = s.w_id order by id limit 1) p on true"
    " where s.data >= :from and s.data < :to and not (s.cena > '-Infinity' and s.cena < 'Infinity')"
    " order by s.data, s.id limit %1");

}  // namespace

QString refusalNamingRecords(Connection& db, const QDate& from, const QDate& to, const QString& reason) {
    QStringList named;
    int total = 0;
    try {
        // PostgreSQL sorts NaN above infinity, so NaN fails the upper bound and is found like the
        // infinities.
        QSqlQuery rows = db.exec(kUnpriced.arg(kNamed), {{QStringLiteral("from"), from}, {QStringLiteral("to"), to}},
                                 QStringLiteral("Поиск записей с ценой, не являющейся числом"));
        while (rows.next()) {
            named.append(QStringLiteral("№%1 от %2, смена %3, %4")
                             .arg(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                                  rows.value(3).toString().trimmed()));
            total = rows.value(4).toInt();
        }
    } catch (const DbError&) {
        return reason;  // the reason alone still says why there is no report
    }
    if (named.isEmpty())
        return reason;
    QString text = reason + QStringLiteral(" Цена не является числом в записи ") + named.join(QStringLiteral("; "));
    // With five matches, three are named and the text ends with "и еще в 2".
    if (total > named.size())
        text += QStringLiteral(" и еще в %1").arg(total - named.size());
    return text + u'.';
}

}  // namespace reports

/*
 * Finds the month and the year with the most rows in accounts_dep.smena on the connected database.
 * Answers are kept under currentDatabase(), so useDatabase has to come first, and rows added later
 * do not change an answer already given.
 */
#include "floor_periods.h"

#include "bench_program.h"

#include "core/data_module.h"

#include <QSqlQuery>

#include <map>

namespace bench {

// Found once per database: the benchmarks ask again at every repetition.
Month busiestMonth() {
    static std::map<QString, Month> known;
    if (const auto it = known.find(currentDatabase()); it != known.end())
        return it->second;
    QSqlQuery q(DataModule6->ADO_DB.database());
    // On equal counts the latest period wins, with the year compared before the month.
    q.exec(QStringLiteral("select extract(month from data)::integer, extract(year from data)::integer"
                          " from accounts_dep.smena group by 1, 2 order by count(*) desc, 2 desc, 1 desc limit 1"));
    // Without any row both fields stay 0, and that answer is remembered too.
    Month m;
    if (q.next()) {
        m.month = q.value(0).toInt();
        m.year = q.value(1).toInt();
    }
    known[currentDatabase()] = m;
    return m;
}

int busiestYear() {
    static std::map<QString, int> known;
    if (const auto it = known.find(currentDatabase()); it != known.end())
        return it->second;
    QSqlQuery q(DataModule6->ADO_DB.database());
    q.exec(QStringLiteral("select extract(year from data)::integer from accounts_dep.smena"
                          " group by 1 order by count(*) desc, 1 desc limit 1"));
    return known[currentDatabase()] = q.next() ? q.value(0).toInt() : 0;
}

}  // namespace bench

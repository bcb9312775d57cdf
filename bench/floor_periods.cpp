#include "floor_periods.h"

#include "app/data_module.h"

#include <QSqlQuery>

namespace bench {

Month busiestMonth() {
    QSqlQuery q(DataModule6->ADO_DB.database());
    q.exec(QStringLiteral("select extract(month from data)::integer, extract(year from data)::integer"
                          " from accounts_dep.smena group by 1, 2 order by count(*) desc, 2 desc, 1 desc limit 1"));
    Month m;
    if (q.next()) {
        m.month = q.value(0).toInt();
        m.year = q.value(1).toInt();
    }
    return m;
}

int busiestYear() {
    QSqlQuery q(DataModule6->ADO_DB.database());
    q.exec(QStringLiteral("select extract(year from data)::integer from accounts_dep.smena"
                          " group by 1 order by count(*) desc, 1 desc limit 1"));
    return q.next() ? q.value(0).toInt() : 0;
}

}  // namespace bench

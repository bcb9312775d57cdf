#include "reports/report_query.h"

#include "core/dataset.h"

#include <QDateTime>

namespace reports {

void setReportPeriod(Dataset& query, const QDate& from, const QDate& to) {
    query.setParam(QStringLiteral("data1"), QDateTime(from, QTime(0, 0)));
    query.setParam(QStringLiteral("data2"), QDateTime(to, QTime(0, 0)));
}

void applyProductKind(Dataset& query, ProductKind kind) {
    if (kind == ProductKind::All) {
        query.setFiltered(false);
        return;
    }
    const int naimen = kind == ProductKind::Finished ? 0 : 1;
    query.setFilter([naimen](const RowRef& row) { return row[QStringLiteral("naimen")].toInt() == naimen; });
    query.setFiltered(true);
}

QueryCloser::~QueryCloser() { query_.close(); }

}  // namespace reports

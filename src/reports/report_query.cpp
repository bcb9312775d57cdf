#include "reports/report_query.h"

#include "core/bulk_fetch.h"
#include "core/connection.h"
#include "core/dataset.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace reports {

namespace {

// The naimen a kind keeps; none for all kinds.
std::optional<int> naimenOf(ProductKind kind) {
    if (kind == ProductKind::All)
        return std::nullopt;
    return kind == ProductKind::Finished ? 0 : 1;
}

}  // namespace

void setReportPeriod(Dataset& query, const QDate& from, const QDate& to) {
    query.setParam(QStringLiteral("data1"), QDateTime(from, QTime(0, 0)));
    query.setParam(QStringLiteral("data2"), QDateTime(to, QTime(0, 0)));
}

void applyProductKind(Dataset& query, ProductKind kind) {
    const std::optional<int> kept = naimenOf(kind);
    if (!kept) {
        query.setFiltered(false);
        return;
    }
    const int naimen = *kept;
    query.setFilter([naimen](const RowRef& row) { return row[QStringLiteral("naimen")].toInt() == naimen; });
    query.setFiltered(true);
}

std::shared_ptr<report::CompactRows> fetchReportRows(const Dataset& query, ProductKind kind) {
    // The plain statement, so the server may run it on several processes (a cursor
    // never gets a parallel plan); its rows come through bound arrays, a block of
    // rows per call, straight into the compact rows.
    Connection& connection = query.connection();
    QSqlQuery result = connection.exec(query.sql(), query.params(), query.action());
    const QSqlRecord record = result.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields.append(record.fieldName(i).toLower());
    const int naimenColumn = static_cast<int>(fields.indexOf(QStringLiteral("naimen")));
    auto rows = std::make_shared<report::CompactRows>(fields);
    const std::optional<int> kept = naimenOf(kind);
    auto take = [&](auto valueOf) {
        if (kept && (naimenColumn < 0 ? 0 : valueOf(naimenColumn).toInt()) != *kept)
            return;
        rows->appendRow(valueOf);
    };
    const bool inBlocks = forEachRow(result, query.action(), [&take](QList<QVariant>& values) {
        take([&values](int column) -> const QVariant& { return values[column]; });
    });
    if (!inBlocks)
        while (result.next())
            take([&result](int column) { return result.value(column); });
    rows->squeeze();
    return rows;
}

}  // namespace reports

#include "reports/report_query.h"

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
    // Through a cursor, a chunk at a time: the driver would otherwise keep its own
    // copy of the whole result, several times the size of the compact rows, until
    // the last row is read. The cursor lives in a transaction of its own.
    constexpr int kChunk = 5000;
    Connection& connection = query.connection();
    Transaction reading(connection);
    // A cursor is planned for its first tenth by default (an index walk instead of a
    // sort); every row is read here, so it is planned as the whole query is.
    connection.exec(QStringLiteral("set local cursor_tuple_fraction = 1"), {}, query.action());
    connection.exec(QStringLiteral("declare report_rows no scroll cursor for ") + query.sql(), query.params(),
                    query.action());
    const QString fetch = QStringLiteral("fetch forward %1 from report_rows").arg(kChunk);
    const std::optional<int> kept = naimenOf(kind);
    std::shared_ptr<report::CompactRows> rows;
    int naimenColumn = -1;
    for (int fetched = kChunk; fetched == kChunk;) {
        QSqlQuery chunk = connection.exec(fetch, {}, query.action());
        if (!rows) {
            const QSqlRecord record = chunk.record();
            QStringList fields;
            for (int i = 0; i < record.count(); ++i)
                fields.append(record.fieldName(i).toLower());
            naimenColumn = static_cast<int>(fields.indexOf(QStringLiteral("naimen")));
            rows = std::make_shared<report::CompactRows>(fields);
        }
        for (fetched = 0; chunk.next(); ++fetched) {
            if (kept && (naimenColumn < 0 ? 0 : chunk.value(naimenColumn).toInt()) != *kept)
                continue;
            rows->appendRow([&chunk](int column) { return chunk.value(column); });
        }
    }
    connection.exec(QStringLiteral("close report_rows"), {}, query.action());
    reading.commit();
    rows->squeeze();
    return rows;
}

}  // namespace reports

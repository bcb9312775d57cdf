#include "reports/report_query.h"

#include "core/bulk_fetch.h"
#include "core/connection.h"
#include "core/dataset.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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

namespace {

// A result the planner expects to be larger than this (rows times their width) is
// read through a cursor, a chunk at a time: the driver keeps a copy of a plain
// statement's whole result, several times its size, until the last row is read. A
// smaller one is read by the plain statement, which the server may run on several
// processes (a cursor never gets a parallel plan).
constexpr double kLargestPlainResultBytes = 16.0 * 1024 * 1024;
constexpr int kCursorChunk = 5000;

double expectedResultBytes(Connection& connection, const Dataset& query) {
    QSqlQuery plan = connection.exec(QStringLiteral("explain (format json) ") + query.sql(), query.params(),
                                     query.action());
    if (!plan.next())
        return 0;
    const QJsonArray plans = QJsonDocument::fromJson(plan.value(0).toString().toUtf8()).array();
    const QJsonObject top = plans.isEmpty() ? QJsonObject() : plans.first().toObject()[QStringLiteral("Plan")].toObject();
    return top[QStringLiteral("Plan Rows")].toDouble() * top[QStringLiteral("Plan Width")].toDouble();
}

// Reads the rows of an executed statement into `rows` (created from its columns on
// the first call), keeping only those of the kind; returns how many rows it read.
int readRows(QSqlQuery& result, const QString& action, ProductKind kind, std::shared_ptr<report::CompactRows>& rows) {
    if (!rows) {
        const QSqlRecord record = result.record();
        QStringList fields;
        for (int i = 0; i < record.count(); ++i)
            fields.append(record.fieldName(i).toLower());
        rows = std::make_shared<report::CompactRows>(fields);
    }
    const int naimenColumn = static_cast<int>(rows->fields().indexOf(QStringLiteral("naimen")));
    const std::optional<int> kept = naimenOf(kind);
    int read = 0;
    auto take = [&](auto valueOf) {
        ++read;
        if (kept && (naimenColumn < 0 ? 0 : valueOf(naimenColumn).toInt()) != *kept)
            return;
        rows->appendRow(valueOf);
    };
    // Through bound arrays, a block of rows per call; value by value where the
    // driver cannot.
    const bool inBlocks = forEachRow(result, action, [&take](QList<QVariant>& values) {
        take([&values](int column) -> const QVariant& { return values[column]; });
    });
    if (!inBlocks)
        while (result.next())
            take([&result](int column) { return result.value(column); });
    return read;
}

}  // namespace

std::shared_ptr<report::CompactRows> fetchReportRows(const Dataset& query, ProductKind kind) {
    Connection& connection = query.connection();
    std::shared_ptr<report::CompactRows> rows;
    if (expectedResultBytes(connection, query) <= kLargestPlainResultBytes) {
        QSqlQuery result = connection.exec(query.sql(), query.params(), query.action());
        readRows(result, query.action(), kind, rows);
    } else {
        // The cursor lives in a transaction of its own. It is planned for its first
        // tenth by default (an index walk instead of a sort); every row is read here,
        // so it is planned as the whole query is.
        Transaction reading(connection);
        connection.exec(QStringLiteral("set local cursor_tuple_fraction = 1"), {}, query.action());
        connection.exec(QStringLiteral("declare report_rows no scroll cursor for ") + query.sql(), query.params(),
                        query.action());
        const QString fetch = QStringLiteral("fetch forward %1 from report_rows").arg(kCursorChunk);
        for (int read = kCursorChunk; read == kCursorChunk;) {
            QSqlQuery chunk = connection.exec(fetch, {}, query.action());
            read = readRows(chunk, query.action(), kind, rows);
        }
        connection.exec(QStringLiteral("close report_rows"), {}, query.action());
        reading.commit();
    }
    rows->squeeze();
    return rows;
}

}  // namespace reports

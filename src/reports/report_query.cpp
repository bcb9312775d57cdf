#include "reports/report_query.h"

#include "core/bulk_fetch.h"
#include "core/connection.h"
#include "core/dataset.h"
#include "reports/period_reports.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <set>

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
constexpr double kDefaultLargestPlainResultBytes = 16.0 * 1024 * 1024;
std::atomic<double> gLargestPlainResultBytes{0};

bool expectedSmall(double bytes) {
    const double largest = gLargestPlainResultBytes.load();
    return bytes <= (largest > 0 ? largest : kDefaultLargestPlainResultBytes);
}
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

// How many rows are read between two calls of the caller's RowsArrived.
constexpr int kRowsPerArrival = 512;

// Reads the rows of an executed statement into `rows` (created from its columns on
// the first call), keeping only those of the kind, and tells `arrived` of them;
// returns how many rows it read.
int readRows(QSqlQuery& result, const QString& action, ProductKind kind, std::shared_ptr<report::CompactRows>& rows,
             const RowsArrived& arrived) {
    if (!rows) {
        const QSqlRecord record = result.record();
        QStringList fields;
        for (int i = 0; i < record.count(); ++i)
            fields.append(record.fieldName(i).toLower());
        rows = std::make_shared<report::CompactRows>(fields);
        if (arrived)
            arrived(rows);
    }
    const int naimenColumn = static_cast<int>(rows->fields().indexOf(QStringLiteral("naimen")));
    const std::optional<int> kept = naimenOf(kind);
    int read = 0;
    auto take = [&](auto valueOf) {
        ++read;
        if (kept && (naimenColumn < 0 ? 0 : valueOf(naimenColumn).toInt()) != *kept)
            return;
        rows->appendRow(valueOf);
        if (arrived && read % kRowsPerArrival == 0)
            arrived(rows);
    };
    // Through bound arrays, a block of rows per call; value by value where the
    // driver cannot.
    const bool inBlocks = forEachRow(result, action, [&take](QList<QVariant>& values) {
        take([&values](int column) -> const QVariant& { return values[column]; });
    });
    if (!inBlocks)
        while (result.next())
            take([&result](int column) { return result.value(column); });
    if (arrived)
        arrived(rows);
    return read;
}

}  // namespace

namespace {

// A stretch gives about this many rows (at most one key's rows more), and the
// driver's copy of them stays within some ten megabytes (the 10-million floor's busiest month by workers, 356 thousand
// rows, is written within 145 MB in stretches of 50 thousand; of 100 thousand it took
// 158 MB).
constexpr int kDefaultRowsPerStretch = 50000;
std::atomic<int> gRowsPerStretch{0};

int rowsPerStretch() {
    const int rows = gRowsPerStretch.load();
    return rows > 0 ? rows : kDefaultRowsPerStretch;
}

const ReadStretch* stretchOf(const QString& statement) {
    for (const PeriodReportEntry& entry : periodReports())
        if (entry.printed() && entry.query == statement && !entry.stretch.isEmpty())
            return &entry.stretch;
    return nullptr;
}

QString expectedSizeStatement(const Dataset& query) { return QStringLiteral("explain (format json) ") + query.sql(); }

// How many rows each key and id of the period gives at most (its different values of
// the columns that decide a row), in the report's order.
QString countsStatement(const ReadStretch& stretch) {
    return QStringLiteral("select %1, %2, count(*) from (select distinct %3 from accounts_dep.smena"
                          " where smena.data < :data2 and smena.data >= :data1) smena %4 group by 1, 2 order by 1, 2")
        .arg(stretch.key, stretch.id, stretch.rowIds, stretch.join);
}

// The report's statement kept to the records of these ids.
QString stretchStatement(const QString& statement, const ReadStretch& stretch, const std::vector<qint64>& ids) {
    QStringList listed;
    listed.reserve(static_cast<qsizetype>(ids.size()));
    for (const qint64 id : ids)
        listed.append(QString::number(id));
    QString cut = statement;
    cut.insert(statement.indexOf(QLatin1String(" group by ")),
               QStringLiteral(" and %1 = any('{%2}'::integer[])").arg(stretch.id, listed.join(u',')));
    return cut;
}

// The stretches' statements, one after the other in the report's order: each takes
// the ids of whole keys (a key's rows never go into two stretches) up to the rows a
// stretch holds; the plain statement alone where one stretch holds them all. None
// where the report cannot be cut so (an id under two keys that fall into different
// stretches).
std::optional<QStringList> stretchStatements(Connection& connection, const Dataset& query, const ReadStretch& stretch) {
    if (!query.sql().contains(QLatin1String(" group by ")))
        return std::nullopt;
    QSqlQuery counts = connection.exec(countsStatement(stretch), query.params(), query.action());
    const int most = rowsPerStretch();
    std::vector<std::vector<qint64>> stretches(1);
    std::set<qint64> earlier, current;
    qint64 rows = 0;
    QVariant key;
    bool first = true;
    while (counts.next()) {
        const QVariant rowKey = counts.value(0);
        const qint64 id = counts.value(1).toLongLong();
        const bool newKey = first || rowKey.isNull() != key.isNull() || rowKey != key;
        if (newKey && rows >= most) {
            earlier.insert(current.begin(), current.end());
            current.clear();
            stretches.emplace_back();
            rows = 0;
        }
        if (earlier.count(id))
            return std::nullopt;
        if (current.insert(id).second)
            stretches.back().push_back(id);
        rows += counts.value(2).toLongLong();
        key = rowKey;
        first = false;
    }
    // Rows few enough for one stretch come by the plain statement itself.
    if (stretches.size() < 2)
        return QStringList{query.sql()};
    QStringList statements;
    for (const std::vector<qint64>& ids : stretches)
        statements.append(stretchStatement(query.sql(), stretch, ids));
    return statements;
}

// A transaction of the reading's own sees one snapshot of the records throughout, as
// one statement does; in a transaction of the caller's (whose statements may have run
// already) the reading sees what that transaction sees.
void seeOneSnapshot(Connection& connection, bool ownTransaction, const QString& action) {
    if (ownTransaction)
        connection.exec(QStringLiteral("set transaction isolation level repeatable read"), {}, action);
}

}  // namespace

void setReadLimits(double largestPlainResultBytes, int rowsPerStretch) {
    gLargestPlainResultBytes = largestPlainResultBytes;
    gRowsPerStretch = rowsPerStretch;
}

ReadStretch byWorker() {
    return {QStringLiteral("person.s_caption"), QStringLiteral("smena.w_id"),
            QStringLiteral("join cmn_contractor.person on smena.w_id = person.s_code::integer"),
            QStringLiteral("smena.w_id, smena.i_id, smena.o_id, smena.color")};
}

ReadStretch byProduct() {
    return {QStringLiteral("izdel.nom"), QStringLiteral("smena.i_id"),
            QStringLiteral("join accounts_dep.izdel on izdel.id = smena.i_id"),
            QStringLiteral("smena.i_id, smena.o_id, smena.color")};
}

QStringList readStatements(const Dataset& query) {
    Connection& connection = query.connection();
    QStringList statements{expectedSizeStatement(query)};
    if (expectedSmall(expectedResultBytes(connection, query)))
        return statements << query.sql();
    if (const ReadStretch* stretch = stretchOf(query.sql())) {
        const bool own = !connection.inTransaction();
        Transaction reading(connection);
        seeOneSnapshot(connection, own, query.action());
        if (const auto cut = stretchStatements(connection, query, *stretch))
            return statements << countsStatement(*stretch) << *cut;
    }
    // The cursor's statements; the plain statement stands for them (it is no slower).
    return statements << query.sql();
}

std::shared_ptr<report::CompactRows> fetchReportRows(const Dataset& query, ProductKind kind,
                                                     const RowsArrived& arrived) {
    Connection& connection = query.connection();
    std::shared_ptr<report::CompactRows> rows;
    if (expectedSmall(expectedResultBytes(connection, query))) {
        QSqlQuery result = connection.exec(query.sql(), query.params(), query.action());
        readRows(result, query.action(), kind, rows, arrived);
    } else {
        // Stretches and cursor alike are read in one transaction of their own, which
        // sees one snapshot of the records throughout, as one statement does.
        const bool own = !connection.inTransaction();
        Transaction reading(connection);
        seeOneSnapshot(connection, own, query.action());
        const ReadStretch* stretch = stretchOf(query.sql());
        if (const auto cut = stretch ? stretchStatements(connection, query, *stretch) : std::nullopt) {
            for (const QString& statement : *cut) {
                QSqlQuery result = connection.exec(statement, query.params(), query.action());
                readRows(result, query.action(), kind, rows, arrived);
            }
            reading.commit();
            return rows;
        }
        // The cursor is planned for its first tenth by default (an index walk
        // instead of a sort); every row is read here, so it is planned as the whole
        // query is.
        connection.exec(QStringLiteral("set local cursor_tuple_fraction = 1"), {}, query.action());
        connection.exec(QStringLiteral("declare report_rows no scroll cursor for ") + query.sql(), query.params(),
                        query.action());
        const QString fetch = QStringLiteral("fetch forward %1 from report_rows").arg(kCursorChunk);
        for (int read = kCursorChunk; read == kCursorChunk;) {
            QSqlQuery chunk = connection.exec(fetch, {}, query.action());
            read = readRows(chunk, query.action(), kind, rows, arrived);
        }
        connection.exec(QStringLiteral("close report_rows"), {}, query.action());
        reading.commit();
    }
    return rows;
}

}  // namespace reports

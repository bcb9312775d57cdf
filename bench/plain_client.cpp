/*
 * Runs SQL text through libpq on one connection per database, kept in a map for the rest of the
 * process. withLiterals() first turns a statement and its parameters into plain text, which
 * query() or scalar() then sends and waits for. A failed connection or statement ends the process
 * through fail(), so callers get no error to handle.
 */
#include "plain_client.h"

#include "bench_registry.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace bench {

namespace {

// Dates and timestamps carry a cast so the server sees their type, and timestamps are cut to whole
// seconds. Numbers stay unquoted, with 17 significant digits for a double so that it reads back
// exactly. Anything else becomes a quoted string with its quotes doubled: it's gives 'it''s'.
QString literal(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::QDate:
        return u'\'' + value.toDate().toString(Qt::ISODate) + QStringLiteral("'::date");
    case QMetaType::QDateTime:
        return u'\'' + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
               QStringLiteral("'::timestamp");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    default: {
        QString text = value.toString();
        text.replace(u'\'', QStringLiteral("''"));
        return u'\'' + text + u'\'';
    }
    }
}

[[noreturn]] void fail(pg_conn* connection, const QString& statement) {
    std::fprintf(stderr, "bench: plain client: %s\n  in: %s\n", PQerrorMessage(connection),
                 qPrintable(statement.left(300)));
    std::exit(1);
}

}  // namespace

QString withLiterals(const QString& statement, const SqlParams& params) {
    // A colon counts only when no colon or word character stands before it and a name follows, so
    // neither colon of "::integer" matches, nor the one in 10:30.
    static const QRegularExpression parameter(QStringLiteral("(?<![:\\w]):(\\w+)"));
    QString result;
    qsizetype from = 0;
    for (auto it = parameter.globalMatch(statement); it.hasNext();) {
        const auto match = it.next();
        const QString name = match.captured(1);
        const auto found = std::find_if(params.begin(), params.end(), [&](const auto& p) {
            return p.first == name || p.first == u':' + name;
        });
        // An unknown name is left as written: from does not move, so the next piece copied
        // includes it.
        if (found == params.end())
            continue;
        result += QStringView(statement).mid(from, match.capturedStart() - from);
        result += literal(found->second);
        from = match.capturedEnd();
    }
    result += QStringView(statement).mid(from);
    return result;
}

PlainClient& PlainClient::of(const QString& database) {
    static std::map<QString, std::unique_ptr<PlainClient>> clients;
    auto& client = clients[database];
    // The constructor is private, out of reach of std::make_unique, hence the plain new.
    if (!client)
        client.reset(new PlainClient(database));
    return *client;
}

PlainClient::PlainClient(const QString& database) {
    const QByteArray conninfo = QStringLiteral("host='%1' user='%2' dbname='%3'")
                                    .arg(options().host, options().user, database)
                                    .toUtf8();
    connection_ = PQconnectdb(conninfo.constData());
    if (PQstatus(connection_) != CONNECTION_OK)
        fail(connection_, QStringLiteral("(connecting to %1)").arg(database));
}

int PlainClient::query(const QString& statement) {
    PGresult* result = PQexec(connection_, statement.toUtf8().constData());
    // A null result from PQexec also reads as a fatal error here. A command that returns no rows
    // is accepted and counts 0.
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        PQclear(result);
        fail(connection_, statement);
    }
    const int rows = PQntuples(result), columns = PQnfields(result);
    // PQgetvalue only returns a pointer into the result; DoNotOptimize keeps the compiler from
    // dropping the reads.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(PQgetvalue(result, row, column));
    PQclear(result);
    return rows;
}

QString PlainClient::scalar(const QString& statement) {
    PGresult* result = PQexec(connection_, statement.toUtf8().constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        PQclear(result);
        fail(connection_, statement);
    }
    // The text is copied before PQclear frees it. No row gives a null string, while an SQL NULL
    // gives an empty one.
    const QString value = PQntuples(result) > 0 ? QString::fromUtf8(PQgetvalue(result, 0, 0)) : QString();
    PQclear(result);
    return value;
}

}  // namespace bench

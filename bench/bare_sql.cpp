/*
 * Runs SQL statements directly on the data module's connection for the benchmarks to time. All
 * three entry points go through run, which returns an executed query or ends the process, so they
 * use its result without checking it.
 */
#include "bare_sql.h"

#include "core/data_module.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {
QSqlQuery run(const QString& statement, const SqlParams& params) {
    QSqlQuery query(DataModule6->ADO_DB.database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Without parameters the text goes straight to exec; with them it is prepared here and
    // executed after the binding.
    bool ok = params.isEmpty() ? query.exec(statement) : query.prepare(statement);
    if (ok && !params.isEmpty()) {
        // Names arrive without the colon, which is added for the placeholder: data1 binds to
        // :data1.
        for (const auto& [name, value] : params)
            query.bindValue(u':' + name, value);
        ok = query.exec();
    }
    if (!ok) {
        std::fprintf(stderr, "baseline statement failed: %s\n", qPrintable(statement.left(200)));
        std::exit(1);
    }
    return query;
}
}  // namespace

int bareQuery(const QString& statement, const SqlParams& params) {
    QSqlQuery query = run(statement, params);
    const int columns = query.record().count();
    int rows = 0;
    while (query.next()) {
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(query.value(i));
        ++rows;
    }
    return rows;
}

void bareExec(const QString& statement, const SqlParams& params) { run(statement, params); }

QVariant bareScalar(const QString& statement, const SqlParams& params) {
    QSqlQuery query = run(statement, params);
    return query.next() ? query.value(0) : QVariant();
}

}  // namespace bench

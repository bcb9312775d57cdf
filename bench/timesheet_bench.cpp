// Rebuilding the time sheet of the busiest month through the time sheet window,
// against the same rebuild done row by row (one day query, then a count and an
// insert or update per worker and shift, each statement on its own) on a copy of
// the time sheet, and against the rebuild as set-based SQL (with the three pages read
// again) run by a plain client (libpq) and run bare through the client's connection.
#include "bare_sql.h"
#include "bench_program.h"
#include "bench_registry.h"
#include "bench_suites.h"
#include "floor_periods.h"
#include "plain_client.h"

#include "core/data_module.h"
#include "windows/forms.h"
#include "timesheet/timesheet_window.h"

#include <QComboBox>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bench {

namespace {

// The row-by-row rebuild writes into this copy of the time sheet, so that it
// starts from the same rows and never disturbs the client's.
const QString kCopy = QStringLiteral("public.bench_h_tabel");

const QString kDayQuery = QStringLiteral(
    " select smena, w_id, sum(time) as tim from accounts_dep.smena where data=:data group by smena,w_id;");

[[noreturn]] void fail(const QSqlQuery& query, const char* what) {
    std::fprintf(stderr, "time sheet baseline: %s failed: %s\n", what, qPrintable(query.lastError().text()));
    std::exit(1);
}

QSqlQuery prepared(const QString& statement) {
    QSqlQuery query(DataModule6->ADO_DB.database());
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        fail(query, "prepare");
    return query;
}

void openMonthInWindow(const Month& m) {
    Form19->ComboBox1->setCurrentIndex(m.month - 1);
    Form19->selectYear(m.year);
    Form19->ComboBox1Change();
}

void makeCopy() {
    bareExec(QStringLiteral("drop table if exists %1").arg(kCopy));
    bareExec(QStringLiteral("create table %1 (like accounts_dep.h_tabel including all)").arg(kCopy));
    bareExec(QStringLiteral("insert into %1 select * from accounts_dep.h_tabel").arg(kCopy));
    bareExec(QStringLiteral("select setval(pg_get_serial_sequence('%1', 'id'), coalesce(max(id), 0) + 1, false) from %1")
                 .arg(kCopy));
    bareExec(QStringLiteral("analyze %1").arg(kCopy));
}

struct DayRow {
    QVariant smena, w_id, tim;
};

// The month rebuilt the old way: per day the day query, then per shift and worker of
// that day a count of their row and an update of its day column or an insert of a
// new row; every statement is its own unit of work. The statements are prepared
// once (per day column), which only helps the baseline.
void rebuildRowByRow(const Month& m) {
    bareExec(QStringLiteral("delete from %1 where month = :mnth and year = :yea").arg(kCopy),
             {{"mnth", m.month}, {"yea", m.year}});
    QSqlQuery day = prepared(kDayQuery);
    QSqlQuery count = prepared(
        QStringLiteral("select count(*) as cnt from %1 where w_id = :w_id and smena = :smena and month = :mnth"
                       " and year = :yea")
            .arg(kCopy));
    const int days = m.first().daysInMonth();
    std::vector<DayRow> rows;
    for (int d = 1; d <= days; ++d) {
        day.bindValue(QStringLiteral(":data"), QDateTime(QDate(m.year, m.month, d), QTime(0, 0)));
        if (!day.exec())
            fail(day, "day query");
        rows.clear();
        while (day.next())
            rows.push_back({day.value(0), day.value(1), day.value(2)});
        day.finish();
        QSqlQuery update = prepared(QStringLiteral("update %1 set d%2 = :tim where w_id = :w_id and smena = :smena"
                                                   " and month = :mnth and year = :yea")
                                        .arg(kCopy)
                                        .arg(d));
        QSqlQuery insert = prepared(QStringLiteral("insert into %1 (smena, w_id, month, year, d%2)"
                                                   " values (:smena, :w_id, :mnth, :yea, :tim)")
                                        .arg(kCopy)
                                        .arg(d));
        for (const DayRow& row : rows) {
            count.bindValue(QStringLiteral(":w_id"), row.w_id);
            count.bindValue(QStringLiteral(":smena"), row.smena);
            count.bindValue(QStringLiteral(":mnth"), m.month);
            count.bindValue(QStringLiteral(":yea"), m.year);
            if (!count.exec() || !count.next())
                fail(count, "count");
            const bool exists = count.value(0).toInt() > 0;
            count.finish();
            QSqlQuery& write = exists ? update : insert;
            write.bindValue(QStringLiteral(":tim"), row.tim.isNull() ? QVariant(0) : row.tim);
            write.bindValue(QStringLiteral(":w_id"), row.w_id);
            write.bindValue(QStringLiteral(":smena"), row.smena);
            write.bindValue(QStringLiteral(":mnth"), m.month);
            write.bindValue(QStringLiteral(":yea"), m.year);
            if (!write.exec())
                fail(write, exists ? "update" : "insert");
        }
    }
}

// The hours of each day from the sums per worker, shift and date.
QString daySums() {
    QStringList sums;
    for (int d = 1; d <= 31; ++d)
        sums.append(QStringLiteral("coalesce(sum(tim) filter (where day = %1), 0)").arg(d));
    return sums.join(QStringLiteral(", "));
}

QString dayColumns() {
    QStringList columns;
    for (int d = 1; d <= 31; ++d)
        columns.append(QStringLiteral("d%1").arg(d));
    return columns.join(QStringLiteral(", "));
}

// The whole month in one transaction of two statements, as the window sends them: the
// delete of the rows of workers and shifts without records in the month, then every
// worker-shift's row with all its days from one pass over the month's records (summed
// per date, shift and worker first, in the order of the records' index, then spread
// over the day columns), a row already so left alone.
std::vector<std::pair<QString, SqlParams>> setBasedStatements(const Month& m) {
    QStringList assignments, kept, given;
    for (int d = 1; d <= 31; ++d) {
        assignments.append(QStringLiteral("d%1 = excluded.d%1").arg(d));
        kept.append(QStringLiteral("h_tabel.d%1").arg(d));
        given.append(QStringLiteral("excluded.d%1").arg(d));
    }
    const SqlParams month{{"mnth", m.month},
                          {"yea", m.year},
                          {"data1", QDateTime(m.first(), QTime(0, 0))},
                          {"data2", QDateTime(m.next(), QTime(0, 0))}};
    return {
        {QStringLiteral("delete from accounts_dep.h_tabel h where h.month = :mnth and h.year = :yea"
                        " and not exists (select 1 from accounts_dep.smena s where s.data >= :data1"
                        " and s.data < :data2 and s.w_id = h.w_id and s.smena = h.smena)"),
         month},
        {QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, %1)"
                        " select w_id, smena, cast(:mnth as smallint), cast(:yea as smallint), %2"
                        " from (select w_id, smena, extract(day from data)::integer as day, sum(time) as tim"
                        "       from accounts_dep.smena where data >= :data1 and data < :data2"
                        "       group by data, smena, w_id) days"
                        " group by w_id, smena"
                        " on conflict (year, month, smena, w_id) do update set %3"
                        " where (%4) is distinct from (%5)")
             .arg(dayColumns(), daySums(), assignments.join(QStringLiteral(", ")),
                  kept.join(QStringLiteral(", ")), given.join(QStringLiteral(", "))),
         month},
    };
}

void rebuildSetBased(const Month& m) {
    QSqlDatabase db = DataModule6->ADO_DB.database();
    db.transaction();
    for (const auto& [statement, params] : setBasedStatements(m))
        bareExec(statement, params);
    db.commit();
}

// The set-based rebuild and the window's three pages read again, as one script of the plain client.
PlainScript plainRebuild(const Month& m) {
    QStringList statements{QStringLiteral("begin")};
    for (const auto& [statement, params] : setBasedStatements(m))
        statements.append(withLiterals(statement, params));
    statements.append(QStringLiteral("commit"));
    for (Dataset* page : {&DataModule6->H_Tabel_1, &DataModule6->H_Tabel_2, &DataModule6->H_Tabel_3})
        statements.append(withLiterals(page->sql(), page->params()));
    return PlainScript{currentDatabase(), statements};
}

// The rows of the month in the client's time sheet and in the copy, compared once:
// the figures only count if every rebuild writes the same time sheet.
void verifySameMonth(const Month& m, const QString& other, const char* what) {
    const QString columns = QStringLiteral("w_id, smena, month, year, ") + dayColumns();
    const QString part = QStringLiteral("select %1 from %2 where month = :mnth and year = :yea");
    const QString left = part.arg(columns, QStringLiteral("accounts_dep.h_tabel"));
    const QString right = part.arg(columns, other);
    const int differing =
        bareScalar(QStringLiteral("select count(*) from ((%1 except all %2) union all (%2 except all %1)) d")
                       .arg(left, right),
                   {{"mnth", m.month}, {"yea", m.year}})
            .toInt();
    const int rows = bareScalar(QStringLiteral("select count(*) from (%1) r").arg(left),
                                {{"mnth", m.month}, {"yea", m.year}})
                         .toInt();
    if (differing != 0 || rows == 0) {
        std::fprintf(stderr, "time sheet: the %s wrote another month than the window's rebuild (%d rows, %d differ)\n",
                     what, rows, differing);
        std::exit(1);
    }
}

}  // namespace

void registerTimesheetBenchmarks() {
    const std::string operation = "time sheet: rebuild the busiest month";
    auto month = std::make_shared<Month>();
    auto onMainFloor = [month] {
        useDatabase(options().database);
        *month = busiestMonth();
        openMonthInWindow(*month);
    };
    auto script = std::make_shared<PlainScript>();
    addOperation(operation, onMainFloor, [] { Form19->Button1Click(); }, 10);
    addBaseline(
        operation, Client::Plain, "libpq: the rebuild as set-based SQL, the pages read again",
        [month, script, onMainFloor] {
            onMainFloor();
            *script = plainRebuild(*month);
        },
        [script] { script->run(); });
    addBaseline(
        operation, Client::Connection, "connection: the rebuild as set-based SQL", [month, onMainFloor] {
            onMainFloor();
            static bool verified = false;
            if (verified)
                return;
            // The copy keeps the window's rows while the set-based rebuild replaces them.
            Form19->Button1Click();
            makeCopy();
            rebuildSetBased(*month);
            verifySameMonth(*month, kCopy, "set-based rebuild");
            verified = true;
        },
        [month] { rebuildSetBased(*month); }, 10);
    addBaseline(
        operation, Client::Connection, "connection: the rebuild row by row, on a copy",
        [month, onMainFloor] {
            onMainFloor();
            static bool verified = false;
            if (verified)
                return;
            makeCopy();
            Form19->Button1Click();
            rebuildRowByRow(*month);
            verifySameMonth(*month, kCopy, "row-by-row rebuild");
            verified = true;
        },
        [month] { rebuildRowByRow(*month); }, 1);
    for (const auto& [database, label] : options().scaleDatabases) {
        const QString db = database;
        addScaled(
            operation, label,
            [month, db] {
                useDatabase(db);
                *month = busiestMonth();
                openMonthInWindow(*month);
            },
            [] { Form19->Button1Click(); }, 5);
    }
}

}  // namespace bench

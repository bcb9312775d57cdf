// Opening the journal for a date: the four shift datasets, against the same four
// statements run by a plain client (libpq) and run bare through the client's
// connection.
#include "windows/forms.h"
#include "bare_sql.h"
#include "bench_program.h"
#include "bench_registry.h"
#include "bench_suites.h"
#include "plain_client.h"

#include "core/data_module.h"
#include "journal/shift_journal.h"

#include <QDateEdit>

namespace bench {

namespace {

// The busiest day of the floor: the journal's worst case.
QDate busiestDay() {
    return bareScalar(QStringLiteral(
        "select data from accounts_dep.smena group by data order by count(*) desc, data desc limit 1")).toDate();
}

void openJournal(const QDate& day) {
    Form1->DateT->setDate(day);
    Form1->DateTChange();
}

SqlParams journalParams(const QDate& day) { return {{"data", QDateTime(day, QTime())}, {"ok", QStringLiteral("ta")}}; }

void bareJournal(const QDate& day) {
    for (int shift = 1; shift <= 4; ++shift)
        bareQuery(DataModule6->shiftDataset(shift).sql(), journalParams(day));
}

PlainScript plainJournal(const QDate& day) {
    QStringList statements;
    for (int shift = 1; shift <= 4; ++shift)
        statements.append(withLiterals(DataModule6->shiftDataset(shift).sql(), journalParams(day)));
    return PlainScript{currentDatabase(), statements};
}

}  // namespace

void registerJournalBenchmarks() {
    const std::string operation = "journal: open a date (4 shifts)";
    auto day = std::make_shared<QDate>();
    auto script = std::make_shared<PlainScript>();
    auto onMainFloor = [day] {
        useDatabase(options().database);
        *day = busiestDay();
    };
    addOperation(operation, onMainFloor, [day] { openJournal(*day); }, 20, {1.5});
    addBaseline(
        operation, Client::Plain, "libpq: the 4 statements",
        [day, script, onMainFloor] {
            onMainFloor();
            *script = plainJournal(*day);
        },
        [script] { script->run(); });
    addBaseline(operation, Client::Connection, "connection: the 4 statements bare", onMainFloor,
                [day] { bareJournal(*day); });
    for (const auto& [database, label] : options().scaleDatabases) {
        const QString db = database;
        addScaled(
            "journal: open a date", label,
            [day, db] {
                useDatabase(db);
                *day = busiestDay();
            },
            [day] { openJournal(*day); }, 20);
    }
}

}  // namespace bench

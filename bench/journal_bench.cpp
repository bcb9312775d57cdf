// Opening the journal for a date: the four shift datasets, against the same four
// statements run bare.
#include "windows/forms.h"
#include "bare_sql.h"
#include "bench_program.h"
#include "bench_registry.h"
#include "bench_suites.h"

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

void bareJournal(const QDate& day) {
    for (int shift = 1; shift <= 4; ++shift) {
        Dataset& ds = DataModule6->shiftDataset(shift);
        bareQuery(ds.sql(), {{"data", QDateTime(day, QTime())}, {"ok", QStringLiteral("ta")}});
    }
}

}  // namespace

void registerJournalBenchmarks() {
    auto day = std::make_shared<QDate>();
    addPair(
        "journal: open a date (4 shifts)",
        [day] {
            useDatabase(options().database);
            *day = busiestDay();
        },
        [day] { openJournal(*day); }, 20, "baseline: the 4 statements bare",
        [day] { useDatabase(options().database); }, [day] { bareJournal(*day); });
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

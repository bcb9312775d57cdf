// Saving a production record through the editor (duplicate check, write, day hours
// recomputation, journal refresh), against the same work as bare statements.
#include "windows/forms.h"
#include "bare_sql.h"
#include "bench_program.h"
#include "bench_registry.h"
#include "bench_suites.h"

#include "core/data_module.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>

namespace bench {

namespace {

// A record of the busiest day, changed back and forth by one hour at every save.
struct Target {
    int id = 0, worker = 0, product = 0, operation = 0, shift = 1, quantity = 0, defects = 0, colour = 0, hours = 0;
    double price = 0;
    QDate date;
    bool flip = false;
};

Target pickRecord() {
    QSqlQuery q(DataModule6->ADO_DB.database());
    q.exec(QStringLiteral(
        "select s.id, s.w_id, s.i_id, s.o_id, s.smena, s.kol_vo, s.brak, s.color, s.time, s.cena, s.data"
        " from accounts_dep.smena s where s.data = (select data from accounts_dep.smena group by data"
        " order by count(*) desc, data desc limit 1) and s.ok = 'no' order by s.id limit 1"));
    Target t;
    if (q.next()) {
        t.id = q.value(0).toInt();
        t.worker = q.value(1).toInt();
        t.product = q.value(2).toInt();
        t.operation = q.value(3).toInt();
        t.shift = q.value(4).toInt();
        t.quantity = q.value(5).toInt();
        t.defects = q.value(6).toInt();
        t.colour = q.value(7).toInt();
        t.hours = q.value(8).toInt();
        t.price = q.value(9).toDouble();
        t.date = q.value(10).toDate();
    }
    return t;
}

void prepareJournal(const Target& t) {
    Form1->DateT->setDate(t.date);
    Form1->DateTChange();
    Form1->ShiftNumber = t.shift;
    Form1->CurrentShiftDataset = &DataModule6->shiftDataset(t.shift);
}

void saveThroughEditor(Target& t) {
    Dataset& ds = *Form1->CurrentShiftDataset;
    ds.locate(QStringLiteral("id"), t.id);
    t.flip = !t.flip;
    Form11->Tag = 2;
    Form11->Edit1->setText(QStringLiteral("worker"));
    Form11->Edit2->setText(QStringLiteral("operation"));
    Form11->DTimeP->setDate(t.date);
    Form11->Edit3->setText(QString::number(t.quantity));
    Form11->Edit4->setText(QString::number(t.defects));
    Form11->Edit5->setText(QString::number(t.colour));
    Form11->Edit6->setText(QString::number(t.hours + (t.flip ? 1 : 0)));
    Form11->WorkerId = t.worker;
    Form11->ProductId = t.product;
    Form11->OperationId = t.operation;
    Form11->FinalPrice = t.price;
    Form11->Button1Click();
}

void saveBare(Target& t) {
    t.flip = !t.flip;
    const int hours = t.hours + (t.flip ? 1 : 0);
    const QDateTime day(t.date, QTime());
    bareScalar(QStringLiteral("select count(*) as cnt from accounts_dep.smena where w_id=:w and o_id=:o and i_id=:i"
                              " and data=:d and smena=:s and color=:c and id<>:id"),
               {{"w", t.worker}, {"o", t.operation}, {"i", t.product}, {"d", day}, {"s", t.shift},
                {"c", t.colour}, {"id", t.id}});
    bareExec(QStringLiteral("update accounts_dep.smena set time=:t, vvod=:v where id=:id"),
             {{"t", hours}, {"v", QDateTime(QDate::currentDate(), QTime())}, {"id", t.id}});
    const int sum = bareScalar(QStringLiteral("select coalesce(sum(time),0) as tim from accounts_dep.smena"
                                              " where w_id=:w and smena=:s and data=:d"),
                               {{"w", t.worker}, {"s", t.shift}, {"d", day}})
                        .toInt();
    bareExec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d%1)"
                            " values (:w, :s, :m, :y, :h) on conflict (w_id, smena, month, year)"
                            " do update set d%1 = excluded.d%1")
                 .arg(t.date.day()),
             {{"w", t.worker}, {"s", t.shift}, {"m", t.date.month()}, {"y", t.date.year()}, {"h", sum}});
    bareQuery(DataModule6->shiftDataset(t.shift).sql(), {{"data", day}, {"ok", QStringLiteral("ta")}});
}

// The database writes the change log for every save; switched off (the owner may),
// the same save shows what the log costs. Each save benchmark sets it as it needs.
void setChangeLog(bool on) {
    bareExec(on ? QStringLiteral("alter table accounts_dep.smena enable trigger smena_log")
                : QStringLiteral("alter table accounts_dep.smena disable trigger smena_log"));
}

}  // namespace

void registerSaveBenchmarks() {
    auto target = std::make_shared<Target>();
    auto setupOn = [target](const QString& db, bool changeLog = true) {
        return [target, db, changeLog] {
            useDatabase(db);
            setChangeLog(changeLog);
            *target = pickRecord();
            prepareJournal(*target);
        };
    };
    addPair("record: save a change", setupOn(options().database), [target] { saveThroughEditor(*target); }, 20,
            "baseline: the save's statements bare", setupOn(options().database),
            [target] { saveBare(*target); });
    addBaseline("record: save a change", "baseline: the same save without the change log",
                setupOn(options().database, false), [target] { saveThroughEditor(*target); }, 20);
    for (const auto& [database, label] : options().scaleDatabases)
        addScaled("record: save a change", label, setupOn(database), [target] { saveThroughEditor(*target); }, 20);
}

}  // namespace bench

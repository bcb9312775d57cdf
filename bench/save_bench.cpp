// Saving a production record through the editor (duplicate check, write, day hours
// recomputation, journal refresh), against the same statements run by a plain
// client (libpq) and run bare through the client's connection.
#include "windows/forms.h"
#include "bare_sql.h"
#include "bench_program.h"
#include "bench_registry.h"
#include "bench_suites.h"
#include "plain_client.h"

#include "core/data_module.h"
#include "journal/record_editor.h"
#include "journal/record_save.h"
#include "journal/shift_journal.h"
#include "rules/prices.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

TForm11::Journal journalOf(const Target& t) {
    return {&DataModule6->shiftDataset(t.shift), t.shift, false, Form1, QDate()};
}

[[noreturn]] void refuse(const char* what, int id) {
    std::fprintf(stderr, "bench: %s (record %d)\n", what, id);
    std::exit(2);
}

// Opens the editor on the target's row as the journal's "change" button does, changes
// only the hours and saves; then the refreshed journal must show that very record with
// the new hours and its worker, operation and product as they were.
void saveThroughEditor(Target& t) {
    Dataset& ds = DataModule6->shiftDataset(t.shift);
    if (!ds.locate(QStringLiteral("id"), t.id))
        refuse("the record to change is not in its shift's journal", t.id);
    Form11->prepareToChange(journalOf(t));
    t.flip = !t.flip;
    const int hours = t.hours + (t.flip ? 1 : 0);
    Form11->Edit6->setText(QString::number(hours));
    Form11->Button1Click();
    if (!ds.locate(QStringLiteral("id"), t.id) || ds.value(QStringLiteral("time")).toInt() != hours
        || ds.value(QStringLiteral("w_id")).toInt() != t.worker || ds.value(QStringLiteral("o_id")).toInt() != t.operation
        || ds.value(QStringLiteral("i_id")).toInt() != t.product)
        refuse("the save did not change the record it meant to", t.id);
}

// A new record of the busiest day for one worker: every add takes the next operation
// the worker has no record of that day and shift with, so no add meets the duplicate
// check. The records carry no hours, so the time sheet stays as it was, and the setup
// removes those of earlier runs.
struct NewRecords {
    QString database;   // where the worker was picked and its records added
    Target worker;      // worker, date, shift; its id unused
    struct Operation {
        int id, product;
        double price;
    };
    std::vector<Operation> operations;
    size_t next = 0;

    void pick() {
        database = currentDatabase();
        worker = pickRecord();
        QSqlQuery q(DataModule6->ADO_DB.database());
        q.prepare(QStringLiteral(
            "select o.id, o.i_id, o.cena_new from accounts_dep.oper o where not exists (select 1"
            " from accounts_dep.smena s where s.w_id = :w_id and s.data = :data and s.smena = :smena and s.o_id = o.id)"
            " order by o.id"));
        q.bindValue(QStringLiteral(":w_id"), worker.worker);
        q.bindValue(QStringLiteral(":data"), worker.date);
        q.bindValue(QStringLiteral(":smena"), worker.shift);
        q.exec();
        operations.clear();
        while (q.next())
            operations.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()});
        next = 0;
    }
    // Removes the records added since the pick.
    void removeAdded() {
        QStringList ids;
        for (const Operation& o : operations)
            ids << QString::number(o.id);
        if (ids.isEmpty())
            return;
        bareExec(QStringLiteral("delete from accounts_dep.smena where w_id = :w_id and data = :data and smena = :smena"
                                " and time = 0 and o_id in (%1)")
                     .arg(ids.join(u',')),
                 {{"w_id", worker.worker}, {"data", worker.date}, {"smena", worker.shift}});
        next = 0;
    }
    const Operation& take() {
        if (next >= operations.size())
            refuse("no operation left for a new record of the worker", worker.worker);
        return operations[next++];
    }
};

// Opens the editor as the journal's "add" button does, fills it in as the pickers and
// the keyboard would, and saves; the refreshed journal must hold one record more.
void addThroughEditor(NewRecords& added) {
    const Target& t = added.worker;
    const NewRecords::Operation& operation = added.take();
    Dataset& ds = DataModule6->shiftDataset(t.shift);
    const int before = ds.recordCount();
    Form11->prepareToAdd(journalOf(t), t.date);
    Form11->Edit1->setText(QStringLiteral("worker"));
    Form11->Edit2->setText(QStringLiteral("operation"));
    Form11->WorkerId = t.worker;
    Form11->ProductId = operation.product;
    Form11->OperationId = operation.id;
    Form11->FinalPrice = operation.price;
    Form11->Edit3->setText(QStringLiteral("1"));
    Form11->Button1Click();
    if (ds.recordCount() != before + 1)
        refuse("the add did not put one record more into the journal", operation.id);
}

// The statements of a save as the client sends them, in its order, all in one
// transaction: the duplicate check, for a change the record's old place (locked), the
// time sheet row's lock, the update or insert, the lock again and the day's hours
// summed and written (the sum read back and sent on, as the client does); then the
// shift's journal statement.
struct SaveStatement {
    enum Role { Plain, Begin, Commit, SumsHours, WritesHours };
    QString text;
    SqlParams params;
    Role role = Plain;
};

// The values written: those of `t` with `hours`, for a change of record t.id; with
// `added`, a new record of t's worker, date and shift of that operation.
std::vector<SaveStatement> saveStatements(const Target& t, int hours, const NewRecords::Operation* added = nullptr) {
    const QDate day = t.date;
    const int monthKey = day.year() * 100 + day.month();
    const SqlParams lock{{"month_key", monthKey}, {"w_id", t.worker}, {"row_key", t.shift * 1000000 + monthKey}};
    const QString lockRow = QStringLiteral(
        "select pg_advisory_xact_lock_shared(-1, :month_key), pg_advisory_xact_lock(:w_id, :row_key)");
    const int product = added ? added->product : t.product;
    const int operation = added ? added->id : t.operation;
    SqlParams values{{"w_id", t.worker},
                     {"i_id", product},
                     {"o_id", operation},
                     {"cena", added ? prices::round4(added->price) : t.price},
                     {"kol_vo", added ? 1 : t.quantity},
                     {"brak", added ? 0 : t.defects},
                     {"data", day},
                     {"smena", t.shift},
                     {"color", added ? 0 : t.colour},
                     {"time", added ? 0 : hours},
                     {"vvod", QDate::currentDate()}};
    SqlParams same{{"w_id", t.worker}, {"o_id", operation}, {"i_id", product},
                   {"data", day},      {"smena", t.shift},  {"color", added ? 0 : t.colour}};
    std::vector<SaveStatement> list{{QStringLiteral("begin"), {}, SaveStatement::Begin}};
    if (added) {
        list.push_back({record_save::duplicateCountStatement(false), same});
        list.push_back({lockRow, lock});
        list.push_back({QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data,"
                                       " smena, color, time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use,"
                                       " id_gds_use, id_cons_use) values (:w_id, :i_id, :o_id, :cena, :kol_vo,"
                                       " :brak, :data, :smena, :color, :time, :vvod, 'no', 0, 0, 0, 0, 0, 0)"),
                        values});
    } else {
        same.append({"id", t.id});
        values.append({"id", t.id});
        list.push_back({record_save::duplicateCountStatement(true), same});
        list.push_back(
            {QStringLiteral("select w_id, smena, data from accounts_dep.smena where id = :id for update"), {{"id", t.id}}});
        list.push_back({lockRow, lock});
        list.push_back({QStringLiteral("update accounts_dep.smena set w_id = :w_id, i_id = :i_id, o_id = :o_id,"
                                       " cena = :cena, kol_vo = :kol_vo, brak = :brak, data = :data, smena = :smena,"
                                       " color = :color, time = :time, vvod = :vvod, prize = 0, id_doc = 0,"
                                       " id_doc_item = 0, f_gds_qty_use = 0, id_gds_use = 0, id_cons_use = 0"
                                       " where id = :id"),
                        values});
    }
    list.push_back({lockRow, lock});
    list.push_back({QStringLiteral("select sum(time) as tim from accounts_dep.smena"
                                   " where w_id = :w_id and smena = :smena and data = :data group by w_id, smena, data"),
                    {{"w_id", t.worker}, {"smena", t.shift}, {"data", day}},
                    SaveStatement::SumsHours});
    list.push_back({QStringLiteral("with updated as (update accounts_dep.h_tabel set d%1 = :tim"
                                   " where w_id = :w_id and smena = :smena and month = :month and year = :year"
                                   " returning id) insert into accounts_dep.h_tabel (w_id, smena, month, year, d%1)"
                                   " select :w_id, :smena, :month, :year, :tim where not exists (select 1 from updated)")
                        .arg(day.day()),
                    {{"w_id", t.worker}, {"smena", t.shift}, {"month", day.month()}, {"year", day.year()}},
                    SaveStatement::WritesHours});
    list.push_back({QStringLiteral("commit"), {}, SaveStatement::Commit});
    list.push_back({DataModule6->shiftDataset(t.shift).sql(),
                    {{"data", QDateTime(day, QTime())}, {"ok", QStringLiteral("ta")}}});
    return list;
}

int hoursAfterFlip(Target& t) {
    t.flip = !t.flip;
    return t.hours + (t.flip ? 1 : 0);
}

void runBare(std::vector<SaveStatement> statements) {
    QVariant dayHours;
    for (SaveStatement& s : statements) {
        switch (s.role) {
        case SaveStatement::Begin:
            DataModule6->ADO_DB.database().transaction();
            break;
        case SaveStatement::Commit:
            DataModule6->ADO_DB.database().commit();
            break;
        case SaveStatement::SumsHours:
            dayHours = bareScalar(s.text, s.params);
            break;
        case SaveStatement::WritesHours:
            s.params.append({QStringLiteral("tim"), dayHours.toInt()});
            bareExec(s.text, s.params);
            break;
        case SaveStatement::Plain:
            bareQuery(s.text, s.params);
            break;
        }
    }
}

// The statements with their values written in, one list per iteration in turn (the
// two values the hours of a change take, or each new record of the adds); the day's
// sum is written into its statement as it arrives.
struct PlainSaves {
    using Script = std::vector<std::pair<QString, SaveStatement::Role>>;
    QString database;
    std::vector<Script> scripts;
    size_t next = 0;

    void add(const std::vector<SaveStatement>& statements) {
        Script& script = scripts.emplace_back();
        for (const SaveStatement& s : statements)
            script.emplace_back(withLiterals(s.text, s.params), s.role);
    }
    void prepareChanges(Target t) {
        database = currentDatabase();
        scripts.clear();
        next = 0;
        for (int i = 0; i < 2; ++i)
            add(saveStatements(t, hoursAfterFlip(t)));
    }
    void prepareAdds(const NewRecords& added) {
        database = currentDatabase();
        scripts.clear();
        next = 0;
        for (const NewRecords::Operation& o : added.operations)
            add(saveStatements(added.worker, 0, &o));
    }
    void run() {
        PlainClient& client = PlainClient::of(database);
        QString dayHours;
        if (scripts.empty())
            refuse("no statements left for the plain client", 0);
        for (const auto& [text, role] : scripts[next]) {
            if (role == SaveStatement::SumsHours)
                dayHours = client.scalar(text);
            else if (role == SaveStatement::WritesHours)
                client.query(QString(text).replace(QLatin1String(":tim"), dayHours));
            else
                client.query(text);
        }
        next = (next + 1) % scripts.size();
    }
};

// The database writes the change log for every save, of the record and of its day
// cell in the time sheet; switched off (the owner may), the same save shows what the
// log costs. Each save benchmark sets it as it needs.
void setChangeLog(bool on) {
    const QString state = on ? QStringLiteral("enable") : QStringLiteral("disable");
    bareExec(QStringLiteral("alter table accounts_dep.smena %1 trigger smena_log").arg(state));
    bareExec(QStringLiteral("alter table accounts_dep.h_tabel %1 trigger h_tabel_log").arg(state));
}

void registerChanges() {
    const std::string operation = "record: save a change";
    auto target = std::make_shared<Target>();
    auto saves = std::make_shared<PlainSaves>();
    auto setupOn = [target](const QString& db, bool changeLog = true) {
        return [target, db, changeLog] {
            useDatabase(db);
            setChangeLog(changeLog);
            *target = pickRecord();
            prepareJournal(*target);
        };
    };
    addOperation(operation, setupOn(options().database), [target] { saveThroughEditor(*target); }, 20, {2.0});
    addBaseline(
        operation, Client::Plain, "libpq: the save's statements",
        [target, saves, setup = setupOn(options().database)] {
            setup();
            saves->prepareChanges(*target);
        },
        [saves] { saves->run(); });
    addBaseline(operation, Client::Connection, "connection: the save's statements bare", setupOn(options().database),
                [target] { runBare(saveStatements(*target, hoursAfterFlip(*target))); });
    addBaseline(operation, Client::Connection, "program: the same save without the change log",
                setupOn(options().database, false), [target] { saveThroughEditor(*target); }, 20);
    for (const auto& [database, label] : options().scaleDatabases)
        addScaled(operation, label, setupOn(database), [target] { saveThroughEditor(*target); }, 20);
}

// Every repetition adds 20 records (the operations of the worker's free ones); the
// setup removes those of the repetition before, so each starts on the same floor.
void registerAdds() {
    const std::string operation = "record: add a record";
    auto added = std::make_shared<NewRecords>();
    auto saves = std::make_shared<PlainSaves>();
    auto setupOn = [added](const QString& db) {
        return [added, db] {
            if (!added->database.isEmpty()) {
                useDatabase(added->database);
                added->removeAdded();
            }
            useDatabase(db);
            setChangeLog(true);
            added->pick();
            prepareJournal(added->worker);
        };
    };
    const int iterations = 20;
    addOperation(operation, setupOn(options().database), [added] { addThroughEditor(*added); }, iterations, {2.0});
    addBaseline(
        operation, Client::Plain, "libpq: the add's statements",
        [added, saves, setup = setupOn(options().database)] {
            setup();
            saves->prepareAdds(*added);
        },
        [saves] { saves->run(); });
    addBaseline(operation, Client::Connection, "connection: the add's statements bare", setupOn(options().database),
                [added] {
                    const NewRecords::Operation& o = added->take();
                    runBare(saveStatements(added->worker, 0, &o));
                });
    for (const auto& [database, label] : options().scaleDatabases)
        addScaled(operation, label, setupOn(database), [added] { addThroughEditor(*added); }, iterations);
}

}  // namespace

void registerSaveBenchmarks() {
    registerChanges();
    registerAdds();
}

}  // namespace bench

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

// The statements of a save as the client sends them, in its order, all in one
// transaction: the duplicate check, the record's old place (locked), the time sheet
// row's lock, the update, the lock again and the day's hours summed and written
// (the sum read back and sent on, as the client does); then the shift's journal
// statement.
struct SaveStatement {
    enum Role { Plain, Begin, Commit, SumsHours, WritesHours };
    QString text;
    SqlParams params;
    Role role = Plain;
};

std::vector<SaveStatement> saveStatements(const Target& t, int hours) {
    const QDate day = t.date;
    const int monthKey = day.year() * 100 + day.month();
    const SqlParams lock{{"month_key", monthKey}, {"w_id", t.worker}, {"row_key", t.shift * 1000000 + monthKey}};
    const QString lockRow = QStringLiteral(
        "select pg_advisory_xact_lock_shared(-1, :month_key), pg_advisory_xact_lock(:w_id, :row_key)");
    return {
        {QStringLiteral("begin"), {}, SaveStatement::Begin},
        {record_save::duplicateCountStatement(true),
         {{"w_id", t.worker}, {"o_id", t.operation}, {"i_id", t.product}, {"data", day}, {"smena", t.shift},
          {"color", t.colour}, {"id", t.id}}},
        {QStringLiteral("select w_id, smena, data from accounts_dep.smena where id = :id for update"), {{"id", t.id}}},
        {lockRow, lock},
        {QStringLiteral("update accounts_dep.smena set w_id = :w_id, i_id = :i_id, o_id = :o_id, cena = :cena,"
                        " kol_vo = :kol_vo, brak = :brak, data = :data, smena = :smena, color = :color,"
                        " time = :time, vvod = :vvod, prize = 0, id_doc = 0, id_doc_item = 0,"
                        " f_gds_qty_use = 0, id_gds_use = 0, id_cons_use = 0 where id = :id"),
         {{"w_id", t.worker}, {"i_id", t.product}, {"o_id", t.operation}, {"cena", t.price}, {"kol_vo", t.quantity},
          {"brak", t.defects}, {"data", day}, {"smena", t.shift}, {"color", t.colour}, {"time", hours},
          {"vvod", QDate::currentDate()}, {"id", t.id}}},
        {lockRow, lock},
        {QStringLiteral("select sum(time) as tim from accounts_dep.smena"
                        " where w_id = :w_id and smena = :smena and data = :data group by w_id, smena, data"),
         {{"w_id", t.worker}, {"smena", t.shift}, {"data", day}},
         SaveStatement::SumsHours},
        {QStringLiteral("with updated as (update accounts_dep.h_tabel set d%1 = :tim"
                        " where w_id = :w_id and smena = :smena and month = :month and year = :year returning id)"
                        " insert into accounts_dep.h_tabel (w_id, smena, month, year, d%1)"
                        " select :w_id, :smena, :month, :year, :tim where not exists (select 1 from updated)")
             .arg(day.day()),
         {{"w_id", t.worker}, {"smena", t.shift}, {"month", day.month()}, {"year", day.year()}},
         SaveStatement::WritesHours},
        {QStringLiteral("commit"), {}, SaveStatement::Commit},
        {DataModule6->shiftDataset(t.shift).sql(), {{"data", QDateTime(day, QTime())}, {"ok", QStringLiteral("ta")}}},
    };
}

int hoursAfterFlip(Target& t) {
    t.flip = !t.flip;
    return t.hours + (t.flip ? 1 : 0);
}

void saveBare(Target& t) {
    QVariant dayHours;
    for (SaveStatement& s : saveStatements(t, hoursAfterFlip(t))) {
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

// The statements with their values written in, for each of the two values the
// hours take in turn; the day's sum is written into its statement as it arrives.
struct PlainSaves {
    QString database;
    std::vector<std::pair<QString, SaveStatement::Role>> statements[2];
    int next = 0;

    void prepare(Target t) {
        database = currentDatabase();
        for (auto& list : statements) {
            list.clear();
            for (const SaveStatement& s : saveStatements(t, hoursAfterFlip(t)))
                list.emplace_back(withLiterals(s.text, s.params), s.role);
        }
    }
    void run() {
        PlainClient& client = PlainClient::of(database);
        QString dayHours;
        for (const auto& [text, role] : statements[next]) {
            if (role == SaveStatement::SumsHours)
                dayHours = client.scalar(text);
            else if (role == SaveStatement::WritesHours)
                client.query(QString(text).replace(QLatin1String(":tim"), dayHours));
            else
                client.query(text);
        }
        next ^= 1;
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

}  // namespace

void registerSaveBenchmarks() {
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
            saves->prepare(*target);
        },
        [saves] { saves->run(); });
    addBaseline(operation, Client::Connection, "connection: the save's statements bare", setupOn(options().database),
                [target] { saveBare(*target); });
    addBaseline(operation, Client::Connection, "program: the same save without the change log",
                setupOn(options().database, false), [target] { saveThroughEditor(*target); }, 20);
    for (const auto& [database, label] : options().scaleDatabases)
        addScaled(operation, label, setupOn(database), [target] { saveThroughEditor(*target); }, 20);
}

}  // namespace bench

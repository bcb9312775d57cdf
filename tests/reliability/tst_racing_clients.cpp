#include "rules/connection_string.h"
#include "core/data_module.h"
#include "core/save_messages.h"
#include "core/db_error.h"
#include "windows/forms.h"
#include "app/version_gate.h"
#include "fault_support.h"
#include "floor_rows.h"
#include "timesheet/day_hours.h"
#include "journal/record_delete.h"
#include "journal/record_editor.h"
#include "journal/record_save.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "../reference/list_openers.h"
#include "reference/operation_editor.h"
#include "reference/operation_type_editor.h"
#include "reference/product_editor.h"
#include "thread_barrier.h"
#include "timesheet/timesheet_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>

#include <optional>
#include <random>
#include <thread>

using namespace testing;
using namespace reliability;

namespace {

constexpr int kThreadClients = 8;
constexpr int kRounds = 100;
// Few workers, dates and shifts, so that the clients keep meeting in the same records
// and the same time sheet cells.
constexpr int kWorkers = 3;
constexpr int kOperations = 3;
const QDate kDays[] = {QDate(2026, 3, 10), QDate(2026, 3, 11)};
constexpr int kShifts = 2;

const QString kDuplicateRecord = QStringLiteral("Позиция с такими параметрами уже заведена!");
const QString kRecordGone = QStringLiteral("Позиция уже удалена из списка!");

// What the clients did and what they were told, over all rounds.
struct Tally {
    QMutex lock;
    int saved = 0;
    int changed = 0;
    int deleted = 0;
    int recomputed = 0;
    int rebuilt = 0;      // the month rebuilt from the records
    int duplicates = 0;   // refused as a duplicate: another client saved that record first
    int gone = 0;         // a change of a record another client had deleted
    int overtaken = 0;    // a change of a record another client had written since it was read
    QStringList failures; // anything else
    void count(int Tally::*counter) {
        QMutexLocker locked(&lock);
        ++(this->*counter);
    }
    void fail(const QString& what) {
        QMutexLocker locked(&lock);
        failures.append(what);
    }
};

// One record as a client aims at it.
record_save::Record randomRecord(const Floor& floor, std::mt19937& random) {
    record_save::Record record;
    const int operation = static_cast<int>(random() % kOperations);
    record.workerId = floor.workers.at(static_cast<int>(random() % kWorkers));
    record.operationId = floor.operations.at(operation);
    record.productId = floor.productOf.at(operation);
    record.price = 7;
    record.quantity = 10;
    record.hours = 1 + static_cast<int>(random() % 8);
    record.date = kDays[random() % 2];
    record.shift = 1 + static_cast<int>(random() % kShifts);
    return record;
}

struct Listed {
    int id = 0;
    int workerId = 0;
    int shift = 0;
    QDate date;
};

// A record of one date and shift as a journal lists it: what the user sees and acts on
// a moment later.
std::optional<Listed> listedRecord(TDataModule6& dm, const QDate& date, int shift, std::mt19937& random) {
    QSqlQuery rows = dm.ADO_DB.exec(
        QStringLiteral("select id, w_id, smena, data from accounts_dep.smena where data = :data and smena = :smena"
                       " order by id"),
        {{QStringLiteral("data"), date}, {QStringLiteral("smena"), shift}}, QStringLiteral("listing"));
    QList<Listed> listed;
    while (rows.next())
        listed.append({rows.value(0).toInt(), rows.value(1).toInt(), rows.value(2).toInt(), rows.value(3).toDate()});
    if (listed.isEmpty())
        return std::nullopt;
    return listed.at(static_cast<int>(random() % listed.size()));
}

// A client on a thread with a data module and connection of its own, doing what the
// journal and the record editor do for each action: saves through record_save, the
// journal's deletion (delete the listed record and recompute the listed cell in one
// transaction), and the day hours recomputation alone.
void threadClient(const TestDatabase& db, const Floor& floor, int number, ThreadBarrier& start, Tally& tally) {
    TDataModule6 dm(QStringLiteral("racer%1").arg(number));
    dm.ADO_DB.setConnectionString(connectionString(db.name(), serverUser()));
    try {
        dm.ADO_DB.open();
    } catch (const DbError& e) {
        tally.fail(QStringLiteral("client %1 cannot connect: %2").arg(number).arg(e.text()));
        start.arrive_and_drop();
        return;
    }
    Command smenaIU(dm.ADO_DB, QStringLiteral("SmenaIU"));
    std::mt19937 random(static_cast<unsigned>(number));
    for (int round = 0; round < kRounds; ++round) {
        start.arrive_and_wait();
        const int action = static_cast<int>(random() % 6);
        try {
            if (action <= 1) {
                const auto outcome = record_save::save(dm, smenaIU, randomRecord(floor, random), std::nullopt);
                tally.count(outcome == record_save::Outcome::Saved ? &Tally::saved : &Tally::duplicates);
            } else if (action == 2) {
                const auto listed = listedRecord(dm, kDays[random() % 2], 1 + static_cast<int>(random() % kShifts), random);
                if (!listed)
                    continue;
                switch (record_save::save(dm, smenaIU, randomRecord(floor, random), listed->id)) {
                case record_save::Outcome::Saved:
                    tally.count(&Tally::changed);
                    break;
                case record_save::Outcome::Duplicate:
                    tally.count(&Tally::duplicates);
                    break;
                case record_save::Outcome::RecordGone:
                    tally.count(&Tally::gone);
                    break;
                case record_save::Outcome::ChangedMeanwhile:   // no version given: none checked
                case record_save::Outcome::MayBeWritten:       // no connection lost here
                    tally.fail(QStringLiteral("client %1: a change refused for no reason").arg(number));
                    break;
                }
            } else if (action <= 4) {
                const auto listed = listedRecord(dm, kDays[random() % 2], 1 + static_cast<int>(random() % kShifts), random);
                if (!listed)
                    continue;
                if (record_delete::deleteRecord(dm, listed->id))
                    tally.count(&Tally::deleted);
            } else {
                const record_save::Record cell = randomRecord(floor, random);
                day_hours::recompute(dm, cell.workerId, cell.shift, cell.date, day_hours::MissingRow::LeaveAlone);
                tally.count(&Tally::recomputed);
            }
        } catch (const DbError& e) {
            if (e.isUniqueViolation())
                tally.count(&Tally::duplicates);
            else
                tally.fail(QStringLiteral("client %1, round %2: %3").arg(number).arg(round).arg(e.text()));
        }
    }
}

void chooseShift(int shift) {
    QRadioButton* const buttons[] = {Form1->RadioButton1, Form1->RadioButton2};
    QTest::mouseClick(buttons[shift - 1], Qt::LeftButton);
}

// Opens the record editor through a journal button and runs `steps` in it; an editor
// left open is closed with Esc.
bool inEditor(QPushButton* journalButton, const std::function<void(TForm11&)>& steps) {
    bool opened = false;
    whenModalOpens([&](QWidget* window) {
        opened = window == Form11;
        if (opened)
            steps(*Form11);
        if (Form11->isVisible())
            QTest::keyClick(Form11, Qt::Key_Escape);
    });
    QTest::mouseClick(journalButton, Qt::LeftButton);
    return opened;
}

// What the pickers write into the editor, then the numbers typed and "Запись".
void fillAndSave(TForm11& editor, const Floor& floor, std::mt19937& random) {
    const record_save::Record record = randomRecord(floor, random);
    editor.Edit1->setText(QStringLiteral("Рабочий"));
    editor.WorkerId = record.workerId;
    editor.OperationId = record.operationId;
    editor.ProductId = record.productId;
    editor.FinalPrice = 7;
    editor.Edit2->setText(QStringLiteral("СТ-100; Сборка; Готовая продукция"));
    editor.Edit3->clear();
    QTest::keyClicks(editor.Edit3, QStringLiteral("10"));
    editor.Edit6->clear();
    QTest::keyClicks(editor.Edit6, QString::number(record.hours));
    QTest::mouseClick(editor.Button1, Qt::LeftButton);
}

// The client at the windows: the journal on the first racing date, adding and changing
// through the record editor, deleting through "Удалить" and rebuilding the month in
// the time sheet window, as a person would.
void windowClientRound(const Floor& floor, std::mt19937& random, Tally& tally, MessageRecorder& messages) {
    chooseShift(1 + static_cast<int>(random() % kShifts));
    QTest::mouseClick(Form1->Button8, Qt::LeftButton);   // "Обновить"
    Dataset& records = DataModule6->shiftDataset(Form1->ShiftNumber);
    enum { Add, Change, Delete, Rebuild };
    const int action = static_cast<int>(random() % 4);
    if ((action == Change || action == Delete) && records.isEmpty())
        return;
    messages.clear();
    bool opened = true;
    int Tally::*done = &Tally::saved;
    switch (action) {
    case Add:
        opened = inEditor(Form1->Button1, [&](TForm11& e) { fillAndSave(e, floor, random); });
        break;
    case Change:
        records.setRecNo(1 + static_cast<int>(random() % records.recordCount()));
        opened = inEditor(Form1->Button2, [&](TForm11& e) { fillAndSave(e, floor, random); });
        done = &Tally::changed;
        break;
    case Delete:
        records.setRecNo(1 + static_cast<int>(random() % records.recordCount()));
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);   // answered Yes by the recorder
        done = &Tally::deleted;
        break;
    case Rebuild:
        Form19->ComboBox1->setCurrentIndex(kDays[0].month() - 1);
        Form19->selectYear(kDays[0].year());
        Form19->ComboBox1Change();
        Form19->show();
        QTest::mouseClick(Form19->Button1, Qt::LeftButton);   // "Перестроить"
        Form19->hide();
        done = &Tally::rebuilt;
        break;
    }
    if (!opened)
        tally.fail(QStringLiteral("the record editor did not open"));
    bool refused = false;
    for (const msg::Shown& box : messages.shown()) {
        if (box.text == kDuplicateRecord) {
            tally.count(&Tally::duplicates);
            refused = true;
        } else if (box.text == kRecordGone) {
            tally.count(&Tally::gone);
            refused = true;
        } else if (box.text == save_messages::kChangedMeanwhile) {
            tally.count(&Tally::overtaken);
            refused = true;
        } else if (box.caption != QStringLiteral("Удаление")) {
            tally.fail(QStringLiteral("the windows' client was told: ") + box.text);
            refused = true;
        }
    }
    if (!refused)
        tally.count(done);
}

// A client on a thread of its own with its own data module and connection, for one
// action at a moment the test chooses: `pid()` is its server session, `go()` lets it
// act.
class ThreadClient {
public:
    ThreadClient(const TestDatabase& db, const QString& name, std::function<void(TDataModule6&)> action)
        : thread_([this, &db, name, action = std::move(action)] {
              TDataModule6 dm(name);
              dm.ADO_DB.setConnectionString(connectionString(db.name(), serverUser()));
              try {
                  dm.ADO_DB.open();
                  pid_.set_value(backendPid(dm.ADO_DB));
              } catch (const DbError& e) {
                  failure_ = e.text();
                  pid_.set_value(0);
                  return;
              }
              go_.get_future().wait();
              try {
                  action(dm);
              } catch (const DbError& e) {
                  failure_ = e.text();
              }
          }) {}
    ~ThreadClient() {
        go();
        if (thread_.joinable())
            thread_.join();
    }
    int pid() { return pidFuture_.get(); }
    void go() {
        if (!went_)
            go_.set_value();
        went_ = true;
    }
    QString finish() {
        go();
        thread_.join();
        return failure_;
    }

private:
    std::promise<int> pid_;
    std::shared_future<int> pidFuture_ = pid_.get_future().share();
    std::promise<void> go_;
    bool went_ = false;
    QString failure_;
    std::thread thread_;
};

// The reference entries two clients may write under the same name at once; an
// operation both as a new one and as an existing one changed to the same parameters.
enum class Entry { OperationType, ProductMark, Operation, OperationChange };

// The other client's write of the same entry: a new operation type "СВАРКА", the second
// product renamed to "кр-300", the first type done on the second product as blanks.
QString otherClientsWrite(Entry entry) {
    switch (entry) {
    case Entry::OperationType:
        return QStringLiteral("insert into accounts_dep.vid_oper (vid) values ('СВАРКА')");
    case Entry::ProductMark:
        return QStringLiteral("update cmn_gds_and_srv.gds_and_srv set s_caption = 'кр-300' where id = :second");
    case Entry::Operation:
    case Entry::OperationChange:
        return QStringLiteral("insert into accounts_dep.oper (vid, naimen, i_id) values (:type, 1, :second)");
    }
    return {};
}

QString duplicateMessage(Entry entry) {
    switch (entry) {
    case Entry::OperationType:
        return QStringLiteral("Такая операция уже заведена!");
    case Entry::ProductMark:
        return QStringLiteral("Такая марка изделия уже заведена!");
    case Entry::Operation:
    case Entry::OperationChange:
        return QStringLiteral("Операция с такими параметрами уже заведена!");
    }
    return {};
}

// How many entries of that name there are.
int entriesNamedAlike(TestDatabase& db, Entry entry, const Floor& floor) {
    switch (entry) {
    case Entry::OperationType:
        return db.scalar(QStringLiteral("select count(*) from accounts_dep.vid_oper where upper(vid) = 'СВАРКА'")).toInt();
    case Entry::ProductMark:
        return db.scalar(QStringLiteral("select count(*) from cmn_gds_and_srv.gds_and_srv where upper(s_caption) = 'КР-300'"))
            .toInt();
    case Entry::Operation:
    case Entry::OperationChange:
        return db.scalar(QStringLiteral("select count(*) from accounts_dep.oper where vid = :type and naimen = 1 and i_id = :second"),
                         {{"type", floor.operationTypes.first()}, {"second", floor.products.at(1)}})
            .toInt();
    }
    return -1;
}

// The editor of the entry, opened as its list opens it, filled as a person fills it.
Window* openEditor(Entry entry, const Floor& floor) {
    switch (entry) {
    case Entry::OperationType:
        Form9->Tag = 1;
        Form9->setWindowTitle(QStringLiteral("Заведение нового вида операций"));
        Form9->Edit1->clear();
        Form9->show();
        list_openers::typeText(Form9->Edit1, QStringLiteral("Сварка"));
        return Form9;
    case Entry::ProductMark:
        DataModule6->Izdel.open();
        DataModule6->Izdel.locate(QStringLiteral("id"), floor.products.first());
        Form7->Tag = 2;
        Form7->setWindowTitle(QStringLiteral("Изменение данных изделия"));
        Form7->Edit1->setText(DataModule6->Izdel.value(QStringLiteral("marka")).toString());
        Form7->Edit2->setText(QStringLiteral("0"));
        Form7->show();
        Form7->Edit1->clear();
        list_openers::typeText(Form7->Edit1, QStringLiteral("КР-300"));
        return Form7;
    case Entry::Operation:
        Form10->Tag = 1;
        Form10->setWindowTitle(QStringLiteral("Заведение новой цены за операцию"));
        // What the products and operation types lists write when picked from.
        Form10->Edit1->setText(QStringLiteral("ПР-200"));
        Form10->ProductId = floor.products.at(1);
        Form10->Edit2->setText(QStringLiteral("Операция 1"));
        Form10->OperTypeId = floor.operationTypes.first();
        Form10->show();
        Form10->ComboBox1->setCurrentIndex(1);
        Form10->Edit3->clear();
        QTest::keyClicks(Form10->Edit3, QStringLiteral("5"));
        return Form10;
    case Entry::OperationChange:
        // The floor's operation, moved to the second product as blanks.
        DataModule6->Oper.open();
        DataModule6->Oper.locate(QStringLiteral("id"), floor.operations.first());
        Form10->Tag = 2;
        Form10->setWindowTitle(QStringLiteral("Изменение данных о цене за операцию"));
        Form10->Edit1->setText(QStringLiteral("ПР-200"));
        Form10->ProductId = floor.products.at(1);
        Form10->Edit2->setText(QStringLiteral("Операция 1"));
        Form10->OperTypeId = floor.operationTypes.first();
        Form10->show();
        Form10->ComboBox1->setCurrentIndex(1);
        return Form10;
    }
    return nullptr;
}

QPushButton* saveButton(Window* editor) { return editor->findChild<QPushButton*>(QStringLiteral("Button1")); }

}  // namespace

Q_DECLARE_METATYPE(Entry)

// Several clients on one database at once: what they save, change, delete and
// recompute is neither lost nor doubled, and the time sheet agrees with the records.
class RacingClientsTest : public QObject {
    Q_OBJECT
private slots:
    // Eight clients on threads and one at the windows, each with its own connection,
    // act on the same few records and time sheet cells at the same moments for a
    // bounded number of rounds; the one at the windows also rebuilds the month. Afterwards no record and no time sheet row is there
    // twice, and every day cell holds the summed hours of its records, read with
    // statements of the test's own.
    void savesDeletesAndRecomputations() {
        ProgramFixture program;
        Form1->today = [] { return kDays[0]; };
        Floor floor(program.db, kWorkers, kOperations);
        Form1->show();
        Form1->CBox1->setChecked(false);

        Tally tally;
        ThreadBarrier start(kThreadClients + 1);
        std::vector<std::thread> clients;
        for (int number = 1; number <= kThreadClients; ++number)
            clients.emplace_back(threadClient, std::cref(program.db), std::cref(floor), number, std::ref(start),
                                 std::ref(tally));
        std::mt19937 random(0);
        for (int round = 0; round < kRounds; ++round) {
            start.arrive_and_wait();
            windowClientRound(floor, random, tally, program.messages);
        }
        for (std::thread& client : clients)
            client.join();

        qInfo("%d clients, %d rounds: %d saved, %d changed, %d deleted, %d recomputed, %d months rebuilt,"
              " %d refused as duplicates, %d changes of deleted records, %d changes of records written meanwhile",
              kThreadClients + 1, kRounds, tally.saved, tally.changed, tally.deleted, tally.recomputed, tally.rebuilt,
              tally.duplicates, tally.gone, tally.overtaken);
        QVERIFY2(tally.failures.isEmpty(), qPrintable(tally.failures.join(QLatin1Char('\n'))));
        QVERIFY2(tally.saved > 0 && tally.deleted > 0 && tally.duplicates > 0, "the clients never met");
        const QStringList duplicates = duplicateRows(program.db);
        QVERIFY2(duplicates.isEmpty(), qPrintable(duplicates.join(QLatin1Char('\n'))));
        const QStringList cells = timeSheetFaults(program.db);
        QVERIFY2(cells.isEmpty(), qPrintable(cells.join(QLatin1Char('\n'))));
    }
    // Another client writes an entry of the same name while the program's editor saves
    // one: the editor's duplicate check has passed, then its write waits for the other
    // client. When the other client commits, one entry is there and the editor says
    // what it says of a duplicate, stays open and writes nothing; when the other
    // client rolls back, the editor's entry is saved.
    void sameEntryAddedTwiceAtOnce_data() {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<bool>("otherCommits");
        const std::pair<const char*, Entry> entries[] = {{"operation type", Entry::OperationType},
                                                         {"product mark", Entry::ProductMark},
                                                         {"operation", Entry::Operation},
                                                         {"operation changed", Entry::OperationChange}};
        for (const auto& [name, entry] : entries) {
            QTest::addRow("%s, the other client commits", name) << entry << true;
            QTest::addRow("%s, the other client rolls back", name) << entry << false;
        }
    }
    void sameEntryAddedTwiceAtOnce() {
        QFETCH(Entry, entry);
        QFETCH(bool, otherCommits);
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        const int norms = program.db.scalar(QStringLiteral("select count(*) from accounts_dep.norm")).toInt();
        Window* editor = openEditor(entry, floor);

        LockingClient other(program.db, {otherClientsWrite(entry)},
                            {{"second", floor.products.at(1)}, {"type", floor.operationTypes.first()}});
        const int pid = backendPid(DataModule6->ADO_DB);
        if (otherCommits)
            other.commit({pid});
        else
            other.release({pid});
        QTest::mouseClick(saveButton(editor), Qt::LeftButton);
        QCOMPARE(other.finish(), QString());

        QCOMPARE(entriesNamedAlike(program.db, entry, floor), 1);
        if (otherCommits) {
            QCOMPARE(program.messages.texts(), QStringList{duplicateMessage(entry)});
            QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка"));
            QVERIFY(editor->isVisible());
            QCOMPARE(program.db.scalar(QStringLiteral("select count(*) from accounts_dep.norm")).toInt(), norms);
        } else {
            QCOMPARE(program.messages.texts(), QStringList());
            QVERIFY(!editor->isVisible());
        }
        editor->hide();
    }

    // Eight newer clients register their builds at the same moments, round after
    // round: one version row, the newest build, and at its next gate every other
    // client learns that it is outdated.
    void versionGateWithNewerClientsAtOnce() {
        TestDatabase db;
        constexpr int clients = 8;
        constexpr int rounds = 25;
        constexpr app::BuildStamp stored{20261220, 30000};
        ThreadBarrier sync(clients + 1);
        Tally tally;
        QList<int> outdated(clients, 0);
        auto client = [&](int number) {
            auto connection = db.newConnection(QStringLiteral("gate%1").arg(number));
            // Builds of one day, a second apart, the last one the newest.
            const app::BuildStamp own{stored.date, stored.time + 1 + number};
            for (int round = 0; round < rounds; ++round) {
                sync.arrive_and_wait();   // the old build's row is back
                try {
                    app::registerBuild(*connection, own);
                } catch (const DbError& e) {
                    tally.fail(e.text());
                }
                sync.arrive_and_wait();   // all registered
                sync.arrive_and_wait();   // the row is read
                try {
                    if (app::registerBuild(*connection, own) > own)
                        ++outdated[number];
                } catch (const DbError& e) {
                    tally.fail(e.text());
                }
                sync.arrive_and_wait();   // the next gates are through
            }
        };
        std::vector<std::thread> threads;
        for (int number = 0; number < clients; ++number)
            threads.emplace_back(client, number);
        QStringList wrongRounds;
        for (int round = 0; round < rounds; ++round) {
            db.exec(QStringLiteral("delete from accounts_dep.ver"));
            db.exec(QStringLiteral("insert into accounts_dep.ver (d, t) values (:d, :t)"),
                    {{"d", stored.date}, {"t", stored.time}});
            sync.arrive_and_wait();
            sync.arrive_and_wait();
            QSqlQuery rows = db.sql().exec(QStringLiteral("select d, t from accounts_dep.ver"), {}, QStringLiteral("ver"));
            QStringList stamps;
            while (rows.next())
                stamps.append(rows.value(0).toString() + u'.' + rows.value(1).toString());
            const QString newest = QStringLiteral("%1.%2").arg(stored.date).arg(stored.time + clients);
            if (stamps != QStringList{newest})
                wrongRounds.append(QStringLiteral("round %1: %2").arg(round).arg(stamps.join(u' ')));
            sync.arrive_and_wait();
            sync.arrive_and_wait();
        }
        for (std::thread& thread : threads)
            thread.join();
        QVERIFY2(tally.failures.isEmpty(), qPrintable(tally.failures.join(QLatin1Char('\n'))));
        QVERIFY2(wrongRounds.isEmpty(), qPrintable(wrongRounds.join(QLatin1Char('\n'))));
        for (int number = 0; number < clients - 1; ++number)
            QCOMPARE(outdated.at(number), rounds);
        QCOMPARE(outdated.at(clients - 1), 0);
    }

    // Two clients save two records of one worker, date and shift at the same moment:
    // both have summed the hours and wait to write the day cell. The cell ends with
    // the hours of both records.
    void twoSavesIntoOneCell() {
        TestDatabase db;
        Floor floor(db, 1, 2);
        db.exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year) values (:w, 1, 3, 2026)"),
                {{"w", floor.workers.first()}});
        auto saving = [&](int operation, int hours) {
            return [&floor, operation, hours](TDataModule6& dm) {
                Command smenaIU(dm.ADO_DB, QStringLiteral("SmenaIU"));
                record_save::Record record;
                record.workerId = floor.workers.first();
                record.operationId = floor.operations.at(operation);
                record.productId = floor.productOf.at(operation);
                record.price = 7;
                record.quantity = 10;
                record.hours = hours;
                record.date = kDays[0];
                record.shift = 1;
                record_save::save(dm, smenaIU, record, std::nullopt);
            };
        };
        ThreadClient first(db, QStringLiteral("first"), saving(0, 3));
        ThreadClient second(db, QStringLiteral("second"), saving(1, 4));
        LockingClient sheet(db, {QStringLiteral("select 1 from accounts_dep.h_tabel where w_id = :w for update")},
                            {{"w", floor.workers.first()}});
        sheet.release({first.pid(), second.pid()});
        first.go();
        second.go();
        QCOMPARE(first.finish(), QString());
        QCOMPARE(second.finish(), QString());
        QCOMPARE(sheet.finish(), QString());
        QCOMPARE(db.scalar(QStringLiteral("select d10 from accounts_dep.h_tabel")).toInt(), 7);
        const QStringList cells = timeSheetFaults(db);
        QVERIFY2(cells.isEmpty(), qPrintable(cells.join(QLatin1Char('\n'))));
    }

    // The journal deletes a record that another client has meanwhile moved to another
    // worker: the time sheet keeps no hours of the deleted record anywhere.
    void deletionOfARecordMovedMeanwhile() {
        ProgramFixture program;
        Form1->today = [] { return kDays[0]; };
        Floor floor(program.db, 2, 1);
        record_save::Record record;
        record.workerId = floor.workers.at(0);
        record.operationId = floor.operations.at(0);
        record.productId = floor.productOf.at(0);
        record.price = 7;
        record.quantity = 10;
        record.hours = 8;
        record.date = kDays[0];
        record.shift = 1;
        {
            Command smenaIU(DataModule6->ADO_DB, QStringLiteral("SmenaIU"));
            QVERIFY_SQL(record_save::save(*DataModule6, smenaIU, record, std::nullopt));
        }
        Form1->show();
        QCOMPARE(DataModule6->Smena1.recordCount(), 1);

        TDataModule6 other(QStringLiteral("other"));
        other.ADO_DB.setConnectionString(connectionString(program.db.name(), serverUser()));
        QVERIFY_SQL(other.ADO_DB.open());
        record.workerId = floor.workers.at(1);
        Command smenaIU(other.ADO_DB, QStringLiteral("SmenaIU"));
        QVERIFY_SQL(record_save::save(other, smenaIU, record,
                                      DataModule6->Smena1.value(QStringLiteral("id")).toInt()));

        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        QCOMPARE(program.messages.texts(), QStringList{QStringLiteral("Удалить позицию из списка?")});
        QCOMPARE(program.db.scalar(QStringLiteral("select count(*) from accounts_dep.smena")).toInt(), 0);
        const QStringList cells = timeSheetFaults(program.db);
        QVERIFY2(cells.isEmpty(), qPrintable(cells.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(RacingClientsTest)
#include "tst_racing_clients.moc"

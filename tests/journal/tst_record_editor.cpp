#include "core/data_module.h"
#include "core/db_error.h"
#include "windows/forms.h"
#include "rules/prices.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reference/operation_list.h"
#include "reference/worker_list.h"
#include "core/data_grid.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <future>
#include <thread>

using namespace testing;

namespace {

const QString kFillAll = QStringLiteral("Все поля должны быть заполнены!");
const QString kDuplicate = QStringLiteral("Позиция с такими параметрами уже заведена!");

// A small floor: two workers, one product, an assembly operation (base price 7, finished
// goods) and a paint operation (base price 1.5, blanks).
struct Floor {
    explicit Floor(TestDatabase& db) {
        ivanov = db.scalar("insert into cmn_contractor.person (s_caption) values ('Иванов И.И.') returning id").toInt();
        petrov = db.scalar("insert into cmn_contractor.person (s_caption) values ('Петров П.П.') returning id").toInt();
        product = db.scalar("insert into cmn_gds_and_srv.gds_and_srv (s_caption) values ('СТ-100') returning id").toInt();
        assembly = operation(db, QStringLiteral("Сборка"), 0, 7);
        painting = operation(db, QStringLiteral("Покраска"), 1, 1.5);
    }
    int operation(TestDatabase& db, const QString& type, int kind, double price) const {
        const int typeId = db.scalar("insert into accounts_dep.vid_oper (vid) values (:v) returning id", {{"v", type}}).toInt();
        const int id = db.scalar("insert into accounts_dep.oper (vid, naimen, i_id) values (:v, :k, :i) returning id",
                                 {{"v", typeId}, {"k", kind}, {"i", product}})
                           .toInt();
        db.exec("insert into accounts_dep.norm (o_id, price) values (:o, :p)", {{"o", id}, {"p", price}});
        return id;
    }
    int ivanov;
    int petrov;
    int product;
    int assembly;
    int painting;
};

TForm11& editor() { return *Form11; }

// What the worker list writes into the editor when a worker is chosen.
void chooseWorker(int id, const QString& name) {
    editor().Edit1->setText(name);
    editor().WorkerId = id;
}

// What the operations list writes when an operation is chosen, and the colour field as
// the editor leaves it after the list closes.
void chooseOperation(int id, int productId, double finalPrice, const QString& text) {
    editor().OperationId = id;
    editor().ProductId = productId;
    editor().FinalPrice = finalPrice;
    editor().Edit2->setText(text);
    const bool paint = text.toUpper().contains(QStringLiteral("КРАСКА"));
    editor().Edit5->setEnabled(paint);
    editor().Label6->setEnabled(paint);
}

// The journal shown on a working day in the given shift.
void showJournal(int shift) {
    Form1->show();
    Form1->CBox1->setChecked(false);
    QRadioButton* const buttons[] = {Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3,
                                     Form1->RadioButton4};
    QTest::mouseClick(buttons[shift - 1], Qt::LeftButton);
    QCOMPARE(Form1->ShiftNumber, shift);
}

// Opens the editor through one of the journal's buttons and runs `steps` in it while it is
// shown modally. An editor the steps leave open is closed with Esc afterwards.
void inEditor(QPushButton* journalButton, const std::function<void(TForm11&)>& steps) {
    bool opened = false;
    whenModalOpens([&](QWidget* window) {
        opened = window == Form11;
        if (opened)
            steps(*Form11);
        if (Form11->isVisible())
            QTest::keyClick(Form11, Qt::Key_Escape);
    });
    QTest::mouseClick(journalButton, Qt::LeftButton);
    QVERIFY(opened);
}

void addInEditor(const std::function<void(TForm11&)>& steps) { inEditor(Form1->Button1, steps); }
void changeInEditor(const std::function<void(TForm11&)>& steps) { inEditor(Form1->Button2, steps); }

void typeInto(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Quantity, defects and hours typed as a foreman types them.
void typeNumbers(TForm11& e, const QString& quantity, const QString& defects, const QString& hours) {
    typeInto(e.Edit3, quantity);
    typeInto(e.Edit4, defects);
    typeInto(e.Edit6, hours);
}

void save(TForm11& e) { QTest::mouseClick(e.Button1, Qt::LeftButton); }

int recordCount(TestDatabase& db) { return db.scalar("select count(*) from accounts_dep.smena").toInt(); }

QVariant dayCell(TestDatabase& db, int worker, int shift, const QDate& date) {
    return db.scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id = :w and smena = :s"
                                    " and month = :m and year = :y")
                         .arg(date.day()),
                     {{"w", worker}, {"s", shift}, {"m", date.month()}, {"y", date.year()}});
}

// A record saved through the editor: the worker, the assembly operation at its base
// price, the given hours and colour, on the journal's date unless told otherwise.
void addRecord(const Floor& floor, int worker, int hours, const QDate& date = {}, int colour = 0) {
    addInEditor([&](TForm11& e) {
        chooseWorker(worker, worker == floor.ivanov ? "Иванов И.И." : "Петров П.П.");
        if (colour) {
            chooseOperation(floor.painting, floor.product, 1.5, "СТ-100; Покраска; Заготовки");
            typeInto(e.Edit5, QString::number(colour));
        } else {
            chooseOperation(floor.assembly, floor.product, 7, "СТ-100; Сборка; Готовая продукция");
        }
        if (date.isValid())
            e.DTimeP->setDate(date);
        typeNumbers(e, "10", "2", QString::number(hours));
        save(e);
        QVERIFY2(!e.isVisible(), "the save was refused");
    });
}

// Typed text, one key per character; Cyrillic letters too (QTest::keyClicks knows ASCII only).
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Keys and text go where the focus is, as from a keyboard.
void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
void typeHere(const QString& text) { typeText(QApplication::focusWidget(), text); }

// Double click on a row of a list's grid: the first click makes it the current row.
void doubleClickRow(ReferenceList& list, int row) {
    const QPoint where = list.DBGrid1->visualRect(list.DBGrid1->model()->index(row, 0)).center();
    QTest::mouseClick(list.DBGrid1->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(list.DBGrid1->viewport(), Qt::LeftButton, {}, where);
}

// Runs `act` in the list that `opener` opens modally.
void inList(QWidget* list, QWidget* opener, const std::function<void()>& act) {
    bool opened = false;
    whenModalOpens([&](QWidget* window) {
        opened = window == list;
        if (opened)
            act();
        if (list->isVisible())
            QTest::keyClick(list, Qt::Key_Escape);
    });
    QTest::mouseClick(opener, Qt::LeftButton);
    QVERIFY(opened);
}

}  // namespace

// The record editor against the real server, driven through the journal as a foreman
// drives it.
class RecordEditorTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QApplication::clipboard()->clear();
    }

    // The whole add: values written as entered, the journal and the time sheet follow.
    void addWritesRecordJournalAndTimeSheet() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(2);
        const QDate day = Form1->DateT->date();
        addInEditor([&](TForm11& e) {
            QCOMPARE(e.windowTitle(), QStringLiteral("Заведение новой позиции"));
            chooseWorker(floor.ivanov, "Иванов И.И.");
            chooseOperation(floor.assembly, floor.product, 1.5, "СТ-100; Сборка; Готовая продукция");
            typeNumbers(e, "10", "2", "8");
            e.Edit6->setFocus();
            QTest::keyClick(e.Edit6, Qt::Key_Tab);   // leaving the hours field shows the prices
            QCOMPARE(e.Edit7->text(), QStringLiteral("1,5"));
            QCOMPARE(e.Edit9->text(), QStringLiteral("15"));   // defects are not subtracted here
            save(e);
            QVERIFY(!e.isVisible());
        });
        QVERIFY(program.messages.shown().isEmpty());
        QSqlQuery row = program.db.sql().exec(
            "select w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod::date, ok,"
            " prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use from accounts_dep.smena",
            {}, "read back");
        QVERIFY(row.next());
        QCOMPARE(row.value("w_id").toInt(), floor.ivanov);
        QCOMPARE(row.value("i_id").toInt(), floor.product);
        QCOMPARE(row.value("o_id").toInt(), floor.assembly);
        QCOMPARE(row.value("cena").toDouble(), 1.5);
        QCOMPARE(row.value("kol_vo").toInt(), 10);
        QCOMPARE(row.value("brak").toInt(), 2);
        QCOMPARE(row.value("data").toDate(), day);
        QCOMPARE(row.value("smena").toInt(), 2);
        QCOMPARE(row.value("color").toInt(), 0);
        QCOMPARE(row.value("time").toInt(), 8);
        QCOMPARE(row.value("vvod").toDate(), QDate::currentDate());
        QCOMPARE(row.value("ok").toString(), QStringLiteral("no"));
        for (const char* zero : {"prize", "id_doc", "id_doc_item", "f_gds_qty_use", "id_gds_use", "id_cons_use"})
            QCOMPARE(row.value(zero).toDouble(), 0.0);
        QVERIFY(!row.next());

        Dataset& journal = DataModule6->Smena2;
        QCOMPARE(journal.recordCount(), 1);
        QCOMPARE(journal.value("summa").toString().toDouble(), 12.0);
        QCOMPARE(dayCell(program.db, floor.ivanov, 2, day).toInt(), 8);
        for (QLineEdit* edit : {editor().Edit1, editor().Edit2, editor().Edit3, editor().Edit4, editor().Edit5,
                                editor().Edit6, editor().Edit7, editor().Edit8, editor().Edit9})
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    }

    // The first empty field in the order worker, operation, quantity, defects, colour (for a
    // paint operation), hours refuses the save and changes nothing.
    void requiredFields_data() {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<bool>("paint");
        QTest::newRow("worker") << "Edit1" << false;
        QTest::newRow("operation") << "Edit2" << false;
        QTest::newRow("quantity") << "Edit3" << false;
        QTest::newRow("defects") << "Edit4" << false;
        QTest::newRow("colour of a paint operation") << "Edit5" << true;
        QTest::newRow("hours") << "Edit6" << false;
    }
    void requiredFields() {
        QFETCH(QString, emptied);
        QFETCH(bool, paint);
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addInEditor([&](TForm11& e) {
            chooseWorker(floor.ivanov, "Иванов И.И.");
            if (paint)
                chooseOperation(floor.painting, floor.product, 1.5, "СТ-100; краска по металлу; Заготовки");
            else
                chooseOperation(floor.assembly, floor.product, 7, "СТ-100; Сборка; Готовая продукция");
            typeNumbers(e, "10", "2", "8");
            if (paint)
                typeInto(e.Edit5, "3020");
            auto* field = e.findChild<QLineEdit*>(emptied);
            field->clear();
            if (field->isReadOnly()) {
                save(e);
            } else {
                // Enter in the field saves without leaving it, so nothing fills it in.
                field->setFocus();
                QTest::keyClick(field, Qt::Key_Return);
            }
            QCOMPARE(program.messages.texts(), QStringList{kFillAll});
            QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(program.messages.last().icon, QMessageBox::Critical);
            QVERIFY(e.isVisible());
            QVERIFY(field->text().isEmpty());
            QCOMPARE(e.Edit3->text().isEmpty(), emptied == "Edit3");
        });
        QCOMPARE(recordCount(program.db), 0);
    }

    // A non-paint operation needs no colour and writes colour 0, whatever the field held.
    void nonPaintOperationWritesNoColour() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addInEditor([&](TForm11& e) {
            chooseWorker(floor.ivanov, "Иванов И.И.");
            chooseOperation(floor.assembly, floor.product, 7, "СТ-100; Сборка; Готовая продукция");
            typeNumbers(e, "10", "0", "8");
            save(e);
            QVERIFY(!e.isVisible());
        });
        QCOMPARE(program.db.scalar("select color from accounts_dep.smena").toInt(), 0);
    }

    // Same worker, operation, product, date, shift and colour is one record, whatever the
    // quantity, defects or hours; any other colour, date or shift is another.
    void duplicates_data() {
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("daysLater");
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same record, other numbers") << 3020 << 0 << 1 << true;
        QTest::newRow("other colour") << 9005 << 0 << 1 << false;
        QTest::newRow("other date") << 3020 << 1 << 1 << false;
        QTest::newRow("other shift") << 3020 << 0 << 3 << false;
    }
    void duplicates() {
        QFETCH(int, colour);
        QFETCH(int, daysLater);
        QFETCH(int, shift);
        QFETCH(bool, refused);
        ProgramFixture program;
        Floor floor(program.db);
        // Only the editor's own check may refuse the same record here.
        program.db.dropUniqueGuard(QStringLiteral("accounts_dep.smena"), QStringLiteral("smena_record_key"));
        showJournal(1);
        const QDate day = Form1->DateT->date();
        addRecord(floor, floor.ivanov, 8, day, 3020);
        showJournal(shift);
        addInEditor([&](TForm11& e) {
            chooseWorker(floor.ivanov, "Иванов И.И.");
            chooseOperation(floor.painting, floor.product, 1.5, "СТ-100; Покраска; Заготовки");
            e.DTimeP->setDate(day.addDays(daysLater));
            typeNumbers(e, "99", "1", "2");
            typeInto(e.Edit5, QString::number(colour));
            save(e);
            QCOMPARE(e.isVisible(), refused);
            if (refused) {
                QCOMPARE(program.messages.texts(), QStringList{kDuplicate});
                QCOMPARE(e.Edit3->text(), QStringLiteral("99"));
            }
        });
        QCOMPARE(recordCount(program.db), refused ? 1 : 2);
    }

    // A change saved as it is does not count the record itself; a change that makes it equal
    // to another record is refused. The acceptance mark stays, the rest is written anew.
    void changeMode() {
        ProgramFixture program;
        Floor floor(program.db);
        program.db.dropUniqueGuard(QStringLiteral("accounts_dep.smena"), QStringLiteral("smena_record_key"));
        showJournal(1);
        addRecord(floor, floor.ivanov, 8);
        addRecord(floor, floor.petrov, 4);
        program.db.exec("update accounts_dep.smena set ok = 'ok', vvod = '2020-01-01', prize = 5, id_doc = 7");
        Form1->Button8->click();
        Dataset& journal = DataModule6->Smena1;
        QVERIFY(journal.locate("fio", "Петров П.П."));
        const int row = journal.recNo();

        changeInEditor([&](TForm11& e) {
            QCOMPARE(e.windowTitle(), QStringLiteral("Изменение данных о позиции"));
            QCOMPARE(e.Edit1->text(), QStringLiteral("Петров П.П."));
            chooseWorker(floor.ivanov, "Иванов И.И.");
            save(e);
            QCOMPARE(program.messages.texts(), QStringList{kDuplicate});
            QVERIFY(e.isVisible());
            chooseWorker(floor.petrov, "Петров П.П.");
            typeInto(e.Edit3, "12");
            save(e);
            QVERIFY(!e.isVisible());
        });
        QCOMPARE(program.messages.shown().size(), 1);
        QCOMPARE(journal.recNo(), row);
        QSqlQuery changed = program.db.sql().exec(
            "select kol_vo, ok, vvod::date, prize, id_doc from accounts_dep.smena where w_id = :w",
            {{"w", floor.petrov}}, "read back");
        QVERIFY(changed.next());
        QCOMPARE(changed.value(0).toInt(), 12);
        QCOMPARE(changed.value(1).toString(), QStringLiteral("ok"));
        QCOMPARE(changed.value(2).toDate(), QDate::currentDate());
        QCOMPARE(changed.value(3).toDouble(), 0.0);
        QCOMPARE(changed.value(4).toDouble(), 0.0);
        QCOMPARE(recordCount(program.db), 2);
    }

    // A record that another client deleted while it was being changed is not brought back.
    void changeOfRecordDeletedMeanwhile() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addRecord(floor, floor.ivanov, 8);
        changeInEditor([&](TForm11& e) {
            program.db.exec("delete from accounts_dep.smena");
            typeInto(e.Edit6, "5");
            save(e);
            QCOMPARE(program.messages.texts(), QStringList{QStringLiteral("Позиция уже удалена из списка!")});
            QVERIFY(e.isVisible());
        });
        QCOMPARE(recordCount(program.db), 0);
        QCOMPARE(dayCell(program.db, floor.ivanov, 1, Form1->DateT->date()).toInt(), 8);
    }

    // A record saved under another date than the journal's leaves the journal's list and
    // puts its hours into that date's cell.
    void otherDateThanJournal() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        const QDate day = Form1->DateT->date();
        const QDate other = day.addDays(day.day() > 1 ? -1 : 1);
        addRecord(floor, floor.ivanov, 6, other);
        QCOMPARE(program.db.scalar("select data from accounts_dep.smena").toDate(), other);
        QCOMPARE(DataModule6->Smena1.recordCount(), 0);
        QCOMPARE(dayCell(program.db, floor.ivanov, 1, other).toInt(), 6);
        QCOMPARE(program.db.scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel").arg(day.day())).toInt(), 0);
    }

    // The first save of a month makes the worker's row with that day alone; later saves set
    // their own day to the full sum of the day's hours and touch nothing else.
    void timeSheetRowCreatedThenUpdated() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        const QDate day = Form1->DateT->date();
        const QDate other = day.addDays(day.day() > 1 ? -1 : 1);
        addRecord(floor, floor.ivanov, 8, day);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.h_tabel").toInt(), 1);
        QCOMPARE(program.db.scalar("select d1+d2+d3+d4+d5+d6+d7+d8+d9+d10+d11+d12+d13+d14+d15+d16+d17+d18+d19+d20"
                                   "+d21+d22+d23+d24+d25+d26+d27+d28+d29+d30+d31 from accounts_dep.h_tabel")
                     .toInt(),
                 8);
        addRecord(floor, floor.ivanov, 3, day, 3020);   // a second record of the same day
        addRecord(floor, floor.ivanov, 5, other);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.h_tabel").toInt(), 1);
        QCOMPARE(dayCell(program.db, floor.ivanov, 1, day).toInt(), 11);
        QCOMPARE(dayCell(program.db, floor.ivanov, 1, other).toInt(), 5);
    }

    // A change that moves a record to another worker or date also empties the cell it left.
    void movedRecordRecomputesBothCells_data() {
        QTest::addColumn<bool>("otherWorker");
        QTest::addColumn<bool>("otherDate");
        QTest::newRow("to another worker") << true << false;
        QTest::newRow("to another date") << false << true;
        QTest::newRow("to both") << true << true;
    }
    void movedRecordRecomputesBothCells() {
        QFETCH(bool, otherWorker);
        QFETCH(bool, otherDate);
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        const QDate day = Form1->DateT->date();
        const QDate other = day.addDays(day.day() > 1 ? -1 : 1);
        addRecord(floor, floor.ivanov, 8, day);
        QCOMPARE(DataModule6->Smena1.recordCount(), 1);
        changeInEditor([&](TForm11& e) {
            if (otherWorker)
                chooseWorker(floor.petrov, "Петров П.П.");
            if (otherDate)
                e.DTimeP->setDate(other);
            save(e);
            QVERIFY(!e.isVisible());
        });
        const int worker = otherWorker ? floor.petrov : floor.ivanov;
        QCOMPARE(dayCell(program.db, floor.ivanov, 1, day).toInt(), 0);
        QCOMPARE(dayCell(program.db, worker, 1, otherDate ? other : day).toInt(), 8);
    }

    // When the time sheet cannot be written, the record is not written either: the save
    // can simply be repeated once the cause is gone.
    void failureAfterWriteLeavesNothing_data() {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<bool>("sheetRefuses");
        QTest::addColumn<QString>("message");
        QTest::newRow("time sheet refuses the row") << "8" << true << "табель закрыт";
        QTest::newRow("more hours than a day has") << "40000" << false << "В поле \"Время\" должно быть целое число не больше 24!";
    }
    void failureAfterWriteLeavesNothing() {
        QFETCH(QString, hours);
        QFETCH(bool, sheetRefuses);
        QFETCH(QString, message);
        ProgramFixture program;
        Floor floor(program.db);
        if (sheetRefuses) {
            program.db.exec("create function accounts_dep.sheet_closed() returns trigger language plpgsql as"
                            " $$ begin raise exception 'табель закрыт'; end $$");
            program.db.exec("create trigger sheet_closed before insert or update on accounts_dep.h_tabel"
                            " for each row execute function accounts_dep.sheet_closed()");
        }
        showJournal(1);
        addInEditor([&](TForm11& e) {
            chooseWorker(floor.ivanov, "Иванов И.И.");
            chooseOperation(floor.assembly, floor.product, 7, "СТ-100; Сборка; Готовая продукция");
            typeNumbers(e, "10", "2", hours);
            save(e);
            QCOMPARE(program.messages.shown().size(), 1);
            QVERIFY2(program.messages.last().text.contains(message), qPrintable(program.messages.last().text));
            QVERIFY(e.isVisible());
            QCOMPARE(e.Edit1->text(), QStringLiteral("Иванов И.И."));
            QCOMPARE(recordCount(program.db), 0);
            QCOMPARE(program.db.scalar("select count(*) from accounts_dep.h_tabel").toInt(), 0);

            if (sheetRefuses)
                program.db.exec("drop trigger sheet_closed on accounts_dep.h_tabel");
            else
                typeInto(e.Edit6, "8");
            save(e);
            QVERIFY(!e.isVisible());
        });
        QCOMPARE(recordCount(program.db), 1);
        QCOMPARE(dayCell(program.db, floor.ivanov, 1, Form1->DateT->date()).toInt(), 8);
    }

    // Two clients save the same record at the same moment: both pass the check, the second
    // to write is told it is a duplicate and no second row appears.
    void twoClientsRaceTheSameRecord() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        const QDate day = Form1->DateT->date();
        const QString database = program.db.name();

        std::promise<void> rivalInserted;
        std::thread rival([&] {
            auto connection = program.db.newConnection(QStringLiteral("rival"));
            Transaction transaction(*connection);
            connection->exec("insert into accounts_dep.smena (w_id, i_id, o_id, data, smena, color, time)"
                             " values (:w, :i, :o, :d, 1, 0, 8)",
                             {{"w", floor.ivanov}, {"i", floor.product}, {"o", floor.assembly}, {"d", day}},
                             "rival insert");
            rivalInserted.set_value();
            // Commit once the editor's insert waits for this transaction.
            for (int probe = 0; probe < 3000; ++probe) {
                QSqlQuery waiting = connection->exec(
                    "select count(*) from pg_stat_activity where datname = current_database()"
                    " and wait_event_type = 'Lock'",
                    {}, "rival probe");
                if (waiting.next() && waiting.value(0).toInt() > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            transaction.commit();
        });
        rivalInserted.get_future().wait();

        addInEditor([&](TForm11& e) {
            chooseWorker(floor.ivanov, "Иванов И.И.");
            chooseOperation(floor.assembly, floor.product, 7, "СТ-100; Сборка; Готовая продукция");
            typeNumbers(e, "10", "2", "8");
            save(e);
            QCOMPARE(program.messages.texts(), QStringList{kDuplicate});
            QVERIFY(e.isVisible());
        });
        rival.join();
        QCOMPARE(recordCount(program.db), 1);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.h_tabel").toInt(), 0);
    }

    // The number fields take digits only, typed or pasted; a paste with anything else in it
    // is refused whole.
    void digitsOnly_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("quantity") << "Edit3";
        QTest::newRow("defects") << "Edit4";
        QTest::newRow("colour") << "Edit5";
        QTest::newRow("hours") << "Edit6";
    }
    void digitsOnly() {
        QFETCH(QString, field);
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addInEditor([&](TForm11& e) {
            chooseOperation(floor.painting, floor.product, 1.5, "СТ-100; Покраска; Заготовки");
            auto* edit = e.findChild<QLineEdit*>(field);
            edit->clear();
            edit->setFocus();
            QTest::keyClicks(edit, "1a-2,3 4.5+");
            QCOMPARE(edit->text(), QStringLiteral("12345"));
            QTest::keyClick(edit, Qt::Key_Backspace);
            QCOMPARE(edit->text(), QStringLiteral("1234"));
            QApplication::clipboard()->setText("56");
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->text(), QStringLiteral("123456"));
            QApplication::clipboard()->setText("7,5");
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QApplication::clipboard()->setText("-1");
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->text(), QStringLiteral("123456"));
        });
    }

    // A number too large for its column is explained and nothing is written; the editor
    // stays open with what was typed.
    void tooLargeNumbers_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("colour beyond 32 bits")
            << "Edit5" << "4294967296" << "В поле \"Цвет\" должно быть целое число не больше 2147483647!";
        QTest::newRow("quantity beyond 32 bits")
            << "Edit3" << "99999999999" << "В поле \"Кол-во\" должно быть целое число не больше 2147483647!";
        QTest::newRow("defects the server refuses")
            << "Edit4" << "40000" << "Слишком большое число: такое значение не помещается в базу данных!";
        QTest::newRow("defects over the quantity") << "Edit4"
                                                   << "100000"
                                                   << "Брак не может быть больше количества!";
    }
    void tooLargeNumbers() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addInEditor([&](TForm11& e) {
            chooseWorker(floor.ivanov, "Иванов И.И.");
            chooseOperation(floor.painting, floor.product, 1.5, "СТ-100; Покраска; Заготовки");
            // As many pieces as the defects may be, up to what the server takes.
            typeNumbers(e, "99999", "2", "8");
            typeInto(e.Edit5, "3020");
            typeInto(e.findChild<QLineEdit*>(field), value);
            save(e);
            QCOMPARE(program.messages.texts(), QStringList{message});
            QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка"));
            QVERIFY(e.isVisible());
            QCOMPARE(e.findChild<QLineEdit*>(field)->text(), value);
        });
        QCOMPARE(recordCount(program.db), 0);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.h_tabel").toInt(), 0);
    }

    // Leaving quantity or hours empty puts "0" there; the defects field is left as it is.
    void leavingEmptyNumberFields() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addInEditor([&](TForm11& e) {
            e.FinalPrice = 2.5;
            e.Edit3->clear();
            e.Edit4->clear();
            e.Edit6->clear();
            e.Edit3->setFocus();
            QTest::keyClick(e.Edit3, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.Edit6));
            QCOMPARE(e.Edit3->text(), QStringLiteral("0"));
            QCOMPARE(e.Edit6->text(), QStringLiteral("0"));
            QCOMPARE(e.Edit7->text(), QStringLiteral("2,5"));
            QCOMPARE(e.Edit9->text(), QStringLiteral("0"));
            QVERIFY(e.Edit4->text().isEmpty());
        });
    }

    // The worker list hands the chosen worker back, by "Выбрать" or by a double click; its
    // pick-mode settings are the editor's, and closing it with "Выход" hands nothing back.
    void workerPick() {
        ProgramFixture program;
        Floor floor(program.db);
        program.db.exec("update cmn_contractor.person set s_caption = 'Петров П.П.   ' where id = :id",
                        {{"id", floor.petrov}});
        showJournal(1);
        addInEditor([&](TForm11& e) {
            inList(Form5, e.Button3, [&] {
                QCOMPARE(Form5->Tag, 1);
                QCOMPARE(Form5->Button2->text(), QStringLiteral("Выбрать"));
                QVERIFY(Form5->Button2->isDefault());
                QVERIFY(!Form5->Button1->isVisible());
                QVERIFY(!Form5->Button3->isVisible());
                QVERIFY(Form5->Edit1->isVisible());
                QVERIFY(Form5->dataset().locate("id", floor.ivanov));
                QTest::mouseClick(Form5->Button2, Qt::LeftButton);
            });
            QCOMPARE(e.Edit1->text(), QStringLiteral("Иванов И.И."));
            QCOMPARE(e.WorkerId, floor.ivanov);
            QVERIFY(!DataModule6->Workers.isOpen());

            inList(Form5, e.Button3, [&] { doubleClickRow(*Form5, 1); });
            QCOMPARE(e.Edit1->text(), QStringLiteral("Петров П.П."));
            QCOMPARE(e.WorkerId, floor.petrov);

            // A click on the name field opens the list too.
            inList(Form5, e.Edit1, [&] { QTest::mouseClick(Form5->Button4, Qt::LeftButton); });
            QCOMPARE(e.Edit1->text(), QStringLiteral("Петров П.П."));
            QCOMPARE(e.WorkerId, floor.petrov);
        });
    }

    // The picked fields and the price displays are no tab stops, yet a click focuses
    // them: leaving "Кол-во" by a click on the name field shows the prices before the
    // worker list opens, as leaving it for any other field does.
    void clickOnNameFieldLeavesQuantity() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addInEditor([&](TForm11& e) {
            for (QLineEdit* field : {e.Edit1, e.Edit2, e.Edit7, e.Edit8, e.Edit9}) {
                QVERIFY2(!(field->focusPolicy() & Qt::TabFocus), qPrintable(field->objectName()));
                QVERIFY2(field->focusPolicy() & Qt::ClickFocus, qPrintable(field->objectName()));
            }
            chooseWorker(floor.ivanov, "Иванов И.И.");
            chooseOperation(floor.assembly, floor.product, 7, "СТ-100; Сборка; Готовая продукция");
            e.Edit3->setFocus();
            typeInto(e.Edit3, "12");
            QVERIFY(e.Edit9->text().isEmpty());
            QString sumWhenListOpened;
            inList(Form5, e.Edit1, [&] {
                sumWhenListOpened = e.Edit9->text();
                QTest::mouseClick(Form5->Button4, Qt::LeftButton);
            });
            QCOMPARE(sumWhenListOpened, QStringLiteral("84"));
            QCOMPARE(e.Edit7->text(), QStringLiteral("7"));
            QCOMPARE(e.Edit6->text(), QStringLiteral("0"));
            // A click on a price display leaves the hours field the same way.
            typeInto(e.Edit3, "3");
            e.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&e));
            QTest::mouseClick(e.Edit6, Qt::LeftButton);
            QVERIFY(e.Edit6->hasFocus());
            QTest::mouseClick(e.Edit9, Qt::LeftButton);
            QVERIFY(e.Edit9->hasFocus());
            QCOMPARE(e.Edit9->text(), QStringLiteral("21"));
        });
    }

    // The operations list hands back the operation priced for the journal's day and shift;
    // the editor then shows the prices and opens the colour for paint operations only.
    void operationPick_data() {
        QTest::addColumn<bool>("dayOff");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("basePrice");
        QTest::addColumn<QString>("finalPrice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("paint");
        QTest::newRow("working day, shift 1") << false << 1 << "Сборка" << 7.0 << "7"
                                              << "ИЗ-1; Сборка; Заготовки" << false;
        QTest::newRow("day off, shift 3") << true << 3 << "Сборка" << 7.0 << "16,8"
                                          << "ИЗ-1; Сборка; Заготовки" << false;
        QTest::newRow("overtime, paint in capitals") << false << 4 << "КРАСКА RAL" << 1.5 << "2,25"
                                                     << "ИЗ-1; КРАСКА RAL; Заготовки" << true;
        QTest::newRow("day off overtime, paint in small letters") << true << 4 << "краска" << 1.5 << "4,5"
                                                                  << "ИЗ-1; краска; Заготовки" << true;
        QTest::newRow("paint in mixed case") << false << 2 << "ПоКрАсКа" << 0.33333 << "0,3333"
                                             << "ИЗ-1; ПоКрАсКа; Заготовки" << true;
    }
    void operationPick() {
        QFETCH(bool, dayOff);
        QFETCH(int, shift);
        QFETCH(QString, type);
        QFETCH(double, basePrice);
        QFETCH(QString, finalPrice);
        QFETCH(QString, text);
        QFETCH(bool, paint);
        ProgramFixture program;
        const int product =
            program.db.scalar("insert into cmn_gds_and_srv.gds_and_srv (s_caption) values ('  ИЗ-1 ') returning id").toInt();
        const int typeId = program.db.scalar("insert into accounts_dep.vid_oper (vid) values (:v) returning id",
                                             {{"v", type}}).toInt();
        const int operation = program.db.scalar("insert into accounts_dep.oper (vid, naimen, i_id)"
                                                " values (:v, 1, :i) returning id",
                                                {{"v", typeId}, {"i", product}}).toInt();
        program.db.exec("insert into accounts_dep.norm (o_id, price) values (:o, :p), (:o, :q)",
                        {{"o", operation}, {"p", basePrice}, {"q", basePrice + 1}});
        showJournal(shift);
        Form1->CBox1->setChecked(dayOff);
        addInEditor([&](TForm11& e) {
            e.Edit5->setEnabled(!paint);   // the field's state from before is not what counts
            e.Edit5->setText("77");
            typeInto(e.Edit3, "3");
            inList(Form4, e.Button4, [&] {
                QCOMPARE(Form4->Tag, 1);
                QCOMPARE(Form4->Button2->text(), QStringLiteral("Выбрать"));
                QVERIFY(Form4->Button2->isDefault());
                QVERIFY(!Form4->Button1->isVisible());
                QVERIFY(!Form4->Button3->isVisible());
                QVERIFY(Form4->Edit1->isVisible());
                doubleClickRow(*Form4, 0);
            });
            QCOMPARE(e.Edit2->text(), text);
            QCOMPARE(e.OperationId, operation);
            QCOMPARE(e.ProductId, product);
            QCOMPARE(e.ProductKind, 1);
            QCOMPARE(e.Edit8->text(), prices::priceText(basePrice));
            QCOMPARE(e.Edit7->text(), finalPrice);
            QCOMPARE(e.Edit9->text(), prices::priceText(3 * e.FinalPrice));
            QCOMPARE(e.Edit5->isEnabled(), paint);
            QCOMPARE(e.Label6->isEnabled(), paint);
            QCOMPARE(e.Edit5->text(), paint ? QStringLiteral("77") : QString());
            QVERIFY(!Form4->Button2->isDefault());
            QVERIFY(!Form4->Edit1->isVisible());
            QVERIFY(DataModule6->Oper.isOpen());
        });
    }

    // Closed without a choice, the operations list changes nothing in the editor, and the
    // editor still undoes the list's search and shows the base price of its current row.
    void operationListClosedWithoutChoice() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addInEditor([&](TForm11& e) {
            chooseOperation(floor.assembly, floor.product, 7, "СТ-100; Сборка; Готовая продукция");
            inList(Form4, e.Button4, [&] {
                typeText(Form4->Edit1, "СТ");
                QVERIFY(DataModule6->Oper.filtered());
                QVERIFY(DataModule6->Oper.locate("id", floor.painting));
                QTest::keyClick(Form4, Qt::Key_Escape);
            });
            QCOMPARE(e.Edit2->text(), QStringLiteral("СТ-100; Сборка; Готовая продукция"));
            QCOMPARE(e.OperationId, floor.assembly);
            QCOMPARE(e.FinalPrice, 7.0);
            QVERIFY(!DataModule6->Oper.filtered());
            QVERIFY(!Form4->Edit1->isVisible());
            QCOMPARE(e.Edit8->text(), QStringLiteral("1,5"));
            QCOMPARE(e.Edit7->text(), QStringLiteral("7"));
        });
    }

    // The base price shown is the one the operations list handed back: another window
    // moving or closing the operations' dataset afterwards does not change it.
    void basePriceIsTheOnePickedNotTheListsCursor() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addInEditor([&](TForm11& e) {
            inList(Form4, e.Button4, [&] {
                QVERIFY(DataModule6->Oper.locate("id", floor.assembly));
                QTest::keyClick(Form4, Qt::Key_Return);
            });
            QCOMPARE(e.OperationId, floor.assembly);
            QCOMPARE(e.Edit8->text(), QStringLiteral("7"));
            QVERIFY(DataModule6->Oper.locate("id", floor.painting));
            typeInto(e.Edit3, "2");
            e.Edit6Exit();
            QCOMPARE(e.Edit8->text(), QStringLiteral("7"));
            DataModule6->Oper.close();
            e.Edit6Exit();
            QCOMPARE(e.Edit8->text(), QStringLiteral("7"));
            QCOMPARE(e.Edit9->text(), QStringLiteral("14"));
        });
    }

    // In a change the operations list opens on the record's own operation; a click on the
    // operation field opens it as "..." does.
    void changeOpensListOnRecordsOperation() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addRecord(floor, floor.ivanov, 8, {}, 3020);
        QVERIFY(DataModule6->Smena1.locate("o_id", floor.painting));
        changeInEditor([&](TForm11& e) {
            QVERIFY(e.Edit5->isEnabled());
            QCOMPARE(e.Edit5->text(), QStringLiteral("3020"));
            bool opened = false;
            whenModalOpens([&](QWidget* window) {
                opened = window == Form4;
                QCOMPARE(DataModule6->Oper.value("id").toInt(), floor.painting);
                QTest::keyClick(window, Qt::Key_Escape);
            });
            QTest::mouseClick(e.Edit2, Qt::LeftButton);
            QVERIFY(opened);
            QVERIFY(e.Edit5->isEnabled());
        });
    }

    // A foreman adds a record from the keyboard alone: "Добавить", the worker and the
    // operation found by their first letters, the numbers, Enter.
    void foremanAddsRecordFromKeyboard() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(2);
        QApplication::setActiveWindow(Form1);
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->Button1->setFocus();
        bool saved = false;
        whenModalOpens([&](QWidget* window) {
            QCOMPARE(window, static_cast<QWidget*>(Form11));
            QVERIFY(QTest::qWaitForWindowActive(window));
            TForm11& e = *Form11;
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.Button3));
            whenModalOpens([&](QWidget* list) {
                QVERIFY(QTest::qWaitForWindowActive(list));
                typeHere("Пет");
                press(Qt::Key_Return);
            });
            press(Qt::Key_Return);
            QCOMPARE(e.Edit1->text(), QStringLiteral("Петров П.П."));
            QVERIFY(QTest::qWaitForWindowActive(&e));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.Button3));
            press(Qt::Key_Tab);
            whenModalOpens([&](QWidget* list) {
                QVERIFY(QTest::qWaitForWindowActive(list));
                typeHere("СТ");
                press(Qt::Key_Down);   // "Покраска" comes first, "Сборка" next
                press(Qt::Key_Return);
            });
            press(Qt::Key_Return);
            QCOMPARE(e.Edit2->text(), QStringLiteral("СТ-100; Сборка; Готовая продукция"));
            QVERIFY(QTest::qWaitForWindowActive(&e));
            press(Qt::Key_Tab);
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.Edit3));
            typeHere("10");
            press(Qt::Key_Tab);
            typeHere("8");
            press(Qt::Key_Tab);   // the colour field is closed for assembly: on to the date
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.DTimeP));
            QCOMPARE(e.Edit8->text(), QStringLiteral("7"));
            QCOMPARE(e.Edit7->text(), QStringLiteral("7"));
            QCOMPARE(e.Edit9->text(), QStringLiteral("70"));
            press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.Edit4));
            press(Qt::Key_Backspace);
            typeHere("2");
            press(Qt::Key_Return);
            saved = !e.isVisible();
            if (e.isVisible())
                e.reject();
        });
        press(Qt::Key_Space);
        QVERIFY(saved);
        QVERIFY(program.messages.shown().isEmpty());
        Dataset& journal = DataModule6->Smena2;
        QCOMPARE(journal.recordCount(), 1);
        QCOMPARE(journal.value("fio").toString().trimmed(), QStringLiteral("Петров П.П."));
        QCOMPARE(journal.value("summa").toString().toDouble(), 56.0);
        QCOMPARE(dayCell(program.db, floor.petrov, 2, Form1->DateT->date()).toInt(), 8);
    }

    // "Отмена" and Esc write nothing and empty nothing.
    void cancelKeepsEverything() {
        ProgramFixture program;
        Floor floor(program.db);
        showJournal(1);
        addInEditor([&](TForm11& e) {
            chooseWorker(floor.ivanov, "Иванов И.И.");
            typeInto(e.Edit3, "10");
            QTest::mouseClick(e.Button2, Qt::LeftButton);
            QVERIFY(!e.isVisible());
        });
        QCOMPARE(editor().Edit1->text(), QStringLiteral("Иванов И.И."));
        QCOMPARE(editor().Edit3->text(), QStringLiteral("10"));
        QCOMPARE(editor().WorkerId, floor.ivanov);
        QCOMPARE(recordCount(program.db), 0);
    }
};

QTEST_MAIN(RecordEditorTest)
#include "tst_record_editor.moc"

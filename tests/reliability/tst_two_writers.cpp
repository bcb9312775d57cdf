/*
 * Plays one collision between two writers for each row of a data table, covering five editors and
 * two kinds of foreign write. scene() inserts the row, shows the window that lists it and returns
 * a Scene holding SQL texts and callbacks, so the test body needs no knowledge of which editor it
 * drives. The test registers a callback for the editor, clicks to open it, and inside that
 * callback runs the other client's SQL before making and saving the person's change. The program's
 * windows are shared globals, so a scope guard closes them after each row.
 */
#include "core/data_module.h"
#include "core/save_messages.h"
#include "windows/forms.h"
#include "fault_support.h"
#include "floor_rows.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reference/operation_editor.h"
#include "reference/operation_list.h"
#include "reference/operation_type_list.h"
#include "reference/product_list.h"
#include "reference/worker_list.h"
#include "../reference/list_openers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace testing;
using namespace reliability;

namespace {

const QDate kDay(2024, 3, 12);   // a Tuesday

// The windows whose "Изменить" changes one row.
enum class Editor { Record, Worker, Product, OperationType, Operation };
// What another client does to the row while the editor is open.
enum class Meanwhile { Changes, Deletes };

// One row, the window showing it, and what happens to it.
struct Scene {
    QVariant id;
    // May hold several statements separated by semicolons. The test splits on that character, so
    // no statement may contain a semicolon inside a literal.
    QString otherWrite;    // the other client's statement, :id bound
    QString readBack;      // the row as one text, :id bound
    QString expected;      // that text after the other's write, whatever the editor did
    std::function<void()> openEditor;             // the click that opens the editor
    std::function<void(QDialog&)> changeOneField; // the person's change, then "Записать"
};

// Clearing first makes the typed text replace the loaded value: typing 6 over a shown 8 gives 6,
// not 86.
void retype(QLineEdit* edit, const QString& text) {
    edit->clear();
    list_openers::typeText(edit, text);
}

void clickSave(QDialog& editor) {
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
}

// Puts the row in place and shows the window that lists it.
Scene scene(Editor editor, Meanwhile meanwhile, TestDatabase& db) {
    // The Record case ignores this flag and always updates, so the data table pairs Record only
    // with Meanwhile::Changes.
    const bool deletes = meanwhile == Meanwhile::Deletes;
    Scene s;
    switch (editor) {
    case Editor::Record: {
        const Floor floor(db, 1, 1);
        s.id = addRecord(db, floor, 0, 0, kDay, 1, 8);
        // The quantity, the defects and the mark, as the warehouse and another
        // administrator would change them; the editor changes only the hours.
        s.otherWrite = QStringLiteral("update accounts_dep.smena set kol_vo = 20, brak = 2, ok = 'ok' where id = :id");
        // concat_ws skips nulls together with their separator, so a column left null would shorten
        // the text and fail the comparison.
        s.readBack = QStringLiteral("select concat_ws('/', kol_vo, brak, ok, time) from accounts_dep.smena where id = :id");
        // The first three values come from the other client and the 8 is the hours stored at the
        // start. A result of 20/2/ok/6 would mean the editor's hours had been saved as well.
        s.expected = QStringLiteral("20/2/ok/8");
        // Pins the journal's current day to the date the record was stored under, so the result
        // does not depend on when the test runs.
        Form1->today = [] { return kDay; };
        Form1->show();
        Form1->CBox1->setChecked(false);
        QTest::mouseClick(Form1->RadioButton1, Qt::LeftButton);
        s.openEditor = [] { QTest::mouseClick(Form1->Button2, Qt::LeftButton); };
        s.changeOneField = [](QDialog& window) {
            // The cast is unchecked and relies on Button2 of the journal having opened the record
            // editor.
            auto& form = static_cast<TForm11&>(window);
            retype(form.Edit6, QStringLiteral("6"));
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        };
        return s;
    }
    case Editor::Worker:
        s.id = list_openers::addWorker(db, QStringLiteral("Иванов"), QStringLiteral("Слесарь"));
        s.otherWrite = deletes ? QStringLiteral("delete from accounts_dep.person where id = :id")
                               : QStringLiteral("update accounts_dep.person set s_staffpos_hl = 'Токарь' where id = :id");
        // Deletion shows here as a filled d_end on a row that stays in cmn_contractor.person, so
        // no fallback text for a missing row is needed. PostgreSQL writes the boolean as t or f.
        s.readBack = QStringLiteral(
            "select concat_ws('/', s_caption, s_staffpos_hl, d_end is not null) from cmn_contractor.person where id = :id");
        s.expected = deletes ? QStringLiteral("Иванов/Слесарь/t") : QStringLiteral("Иванов/Токарь/f");
        list_openers::openFromMenu(Form5);
        s.openEditor = [] { list_openers::doubleClickRow(Form5, 0); };
        s.changeOneField = [](QDialog& window) {
            retype(window.findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("Иванов И."));
            clickSave(window);
        };
        return s;
    case Editor::Product:
        s.id = list_openers::addProduct(db, QStringLiteral("СТ-1"), QStringLiteral("1.5"));
        s.otherWrite = deletes ? QStringLiteral("delete from cmn_gds_and_srv.gds_and_srv where id = :id")
                               : QStringLiteral("update cmn_gds_and_srv.gds_and_srv set massa = 2.5 where id = :id");
        // The outer coalesce turns a missing row into a text that can be compared. The float8 cast
        // drops trailing zeros, so the mass reads 2.5 whatever scale the column keeps.
        s.readBack = QStringLiteral(
            "select coalesce((select concat_ws('/', s_caption, massa::float8) from cmn_gds_and_srv.gds_and_srv"
            " where id = :id), 'нет')");
        s.expected = deletes ? QStringLiteral("нет") : QStringLiteral("СТ-1/2.5");
        list_openers::openFromMenu(Form3);
        s.openEditor = [] { list_openers::doubleClickRow(Form3, 0); };
        s.changeOneField = [](QDialog& window) {
            retype(window.findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("СТ-2"));
            clickSave(window);
        };
        return s;
    case Editor::OperationType:
        s.id = list_openers::addOperationType(db, QStringLiteral("Сварка"));
        s.otherWrite = deletes ? QStringLiteral("delete from accounts_dep.vid_oper where id = :id")
                               : QStringLiteral("update accounts_dep.vid_oper set vid = 'Пайка' where id = :id");
        s.readBack = QStringLiteral(
            "select coalesce((select vid from accounts_dep.vid_oper where id = :id), 'нет')");
        // Finding the editor's longer name here would mean the later save had overwritten the
        // other client's.
        s.expected = deletes ? QStringLiteral("нет") : QStringLiteral("Пайка");
        list_openers::openFromMenu(Form8);
        s.openEditor = [] { list_openers::doubleClickRow(Form8, 0); };
        s.changeOneField = [](QDialog& window) {
            retype(window.findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("Сварка точечная"));
            clickSave(window);
        };
        return s;
    case Editor::Operation: {
        // The floor must hold at least two operation types, because operationTypes.at(1) supplies
        // the other client's value.
        const Floor floor(db, 1, 2);
        s.id = floor.operations.at(0);
        // Another administrator gives the operation the second type; the editor
        // changes only the product kind.
        s.otherWrite = deletes ? QStringLiteral("delete from accounts_dep.norm where o_id = :id;"
                                                " delete from accounts_dep.oper where id = :id")
                               : QStringLiteral("update accounts_dep.oper set vid = %1 where id = :id")
                                     .arg(floor.operationTypes.at(1));
        s.readBack = QStringLiteral(
            "select coalesce((select concat_ws('/', vid, naimen) from accounts_dep.oper where id = :id), 'нет')");
        // With a second type whose id is 2 the text is 2/0. Anything but 0 after the slash would
        // mean the editor's product kind had been stored.
        s.expected = deletes ? QStringLiteral("нет") : QStringLiteral("%1/0").arg(floor.operationTypes.at(1));
        list_openers::openFromMenu(Form4);
        // Button2 works on the current row, so the operation is selected by id instead of by its
        // position in the list.
        Form4->dataset().locate(QStringLiteral("id"), s.id);
        s.openEditor = [] { QTest::mouseClick(Form4->Button2, Qt::LeftButton); };
        s.changeOneField = [](QDialog& window) {
            auto& form = static_cast<TForm10&>(window);
            form.ComboBox1->setCurrentIndex(1);
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        };
        return s;
    }
    }
    // Each enumerator returns from its own case, so this is reached only by a value outside the
    // enum.
    return s;
}

// Closes all four lists whichever one the row opened. The casts give the list one element type.
void closeWindows() {
    for (ReferenceList* list : {static_cast<ReferenceList*>(Form5), static_cast<ReferenceList*>(Form3),
                                static_cast<ReferenceList*>(Form8), static_cast<ReferenceList*>(Form4)})
        list_openers::closeAfter(list);
    Form1->hide();
}

}  // namespace

// QTest::addColumn and QFETCH need these types known to the meta-type system, and the macro has to
// stand outside the namespace.
Q_DECLARE_METATYPE(Editor)
Q_DECLARE_METATYPE(Meanwhile)

// Two writers, one row: an editor opened on a row saves only while the row is still
// the one its window read. Once another client has written or deleted it, the save
// writes nothing, says so, closes the editor and the window reads its rows again.
class TwoWritersTest : public QObject {
    Q_OBJECT
private slots:
    void writeOfAnotherIsKept_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::addColumn<QString>("message");
        const QString changed = save_messages::kChangedMeanwhile;
        const QString deleted = save_messages::kDeletedMeanwhile;
        QTest::newRow("record changed") << Editor::Record << Meanwhile::Changes << changed;
        QTest::newRow("worker changed") << Editor::Worker << Meanwhile::Changes << changed;
        QTest::newRow("worker deleted") << Editor::Worker << Meanwhile::Deletes << deleted;
        QTest::newRow("product changed") << Editor::Product << Meanwhile::Changes << changed;
        QTest::newRow("product deleted") << Editor::Product << Meanwhile::Deletes << deleted;
        QTest::newRow("operation type changed") << Editor::OperationType << Meanwhile::Changes << changed;
        QTest::newRow("operation type deleted") << Editor::OperationType << Meanwhile::Deletes << deleted;
        QTest::newRow("operation changed") << Editor::Operation << Meanwhile::Changes << changed;
        QTest::newRow("operation deleted") << Editor::Operation << Meanwhile::Deletes << deleted;
    }
    void writeOfAnotherIsKept() {
        QFETCH(Editor, editor);
        QFETCH(Meanwhile, meanwhile);
        QFETCH(QString, message);
        ProgramFixture program;
        // Declared after the fixture, so it runs first on leaving: the windows close while the
        // database and program still exist.
        const auto closing = qScopeGuard(closeWindows);
        const Scene s = scene(editor, meanwhile, program.db);
        // A check that fails inside a helper returns only from that helper, so the test has to
        // stop itself here.
        QVERIFY(!QTest::currentTestFailed());

        // Starts as true so that an editor that never opened cannot pass for one that closed.
        bool openedAfterSave = true;
        bool opened = false;
        // Registered before the click because the callback must run while openEditor() is still in
        // progress; the locals it captures by reference are read right after that call returns.
        list_openers::onEditor([&](QDialog* window) {
            opened = true;
            // Each part gets its own :id binding. Deleting an operation yields two statements, the
            // other cases one.
            for (const QString& statement : s.otherWrite.split(u';'))
                program.db.exec(statement, {{QStringLiteral("id"), s.id}});
            s.changeOneField(*window);
            // Read straight after the save click, since the editor may be closed later for other
            // reasons.
            openedAfterSave = window->isVisible();
        });
        s.openEditor();

        QVERIFY(opened);
        // Comparing the whole list also fails on a second message or on none.
        QCOMPARE(program.messages.texts(), QStringList{message});
        QVERIFY2(!openedAfterSave, "the editor stays open for the same save again");
        QCOMPARE(program.db.scalar(s.readBack, {{QStringLiteral("id"), s.id}}).toString(), s.expected);
    }
};

QTEST_MAIN(TwoWritersTest)
#include "tst_two_writers.moc"

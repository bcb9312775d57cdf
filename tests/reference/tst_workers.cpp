/*
 * Drives the worker list (Form5) and the worker editor (Form2) with simulated keys, clicks and
 * wheel turns, then checks the stored rows, the rows shown and the messages. Each test creates its
 * own ProgramFixture, adds its rows and then opens the list. Steps inside the editor are given to
 * onEditor before the click that opens it, and the checks after that click rely on them having
 * run. Picked workers are handed over through the fields of the record editor, Form11.
 */
#include "core/data_module.h"
#include "windows/forms.h"
#include "journal/record_editor.h"
#include "list_openers.h"
#include "program_fixture.h"
#include "reference/lookup_combo.h"
#include "reference/worker_editor.h"
#include "reference/worker_list.h"

#include <QComboBox>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QtTest>

using namespace testing;
using namespace list_openers;
using namespace Qt::StringLiterals;

namespace {

void addDepartment(TestDatabase& db, const QString& caption) {
    db.exec(u"insert into cmn_department.department (s_caption) values (:c)"_s, {{"c", caption}});
}

// Three departments, positions and roles for the editor's lookups.
void addLookupRows(TestDatabase& db) {
    // Each group is inserted in alphabetical order, so row order is the same by insertion and by
    // caption. The tests count on this: one Down reaches "Цех 1", two reach "Цех 2".
    for (const QString& c : {u"Цех 1"_s, u"Цех 2"_s, u"Цех 3"_s})
        addDepartment(db, c);
    for (const QString& c : {u"Маляр"_s, u"Сварщик"_s, u"Слесарь"_s})
        db.exec(u"insert into hrms_staffpos.staffpos (s_caption) values (:c)"_s, {{"c", c}});
    for (const QString& c : {u"Мастер"_s, u"Рабочий"_s, u"Склад"_s})
        db.exec(u"insert into adm_role.roles (s_name, s_caption) values (:c, :c)"_s, {{"c", c}});
}

// A null position and an empty one both come back as an empty string, so comparing with QString()
// accepts either.
QString positionOf(TestDatabase& db, int id) {
    return db.scalar(u"select s_staffpos_hl from accounts_dep.person where id = :id"_s, {{"id", id}}).toString();
}

int workerCount(TestDatabase& db) { return db.scalar(u"select count(*) from accounts_dep.person"_s).toInt(); }

// One step is 120 units of angle, the standard notch of a wheel; positive turns up, negative turns
// down. Several steps go out as a single event with a larger angle, so -2 sends -240 at once.
void turnWheel(QWidget* over, int steps) {
    const QPoint at = over->rect().center();
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As from the mouse: an event of the window system travels up to the parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // The delivery is synchronous: the lookup has moved by the time this returns, and the event on
    // the stack outlives its handling.
    qApp->notify(over, &wheel);
}

}  // namespace

// The worker list and the worker editor: adding, changing and deleting workers, the
// department lookups, and the pick of a worker for the record editor.
class WorkersTest : public QObject {
    Q_OBJECT
private slots:
    // "Записать" stores the trimmed name and, as the position, the caption the
    // department lookup shows; the list starts again at its first row.
    void add_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("departmentSteps");  // Down keys in the department lookup
        QTest::addColumn<QString>("fio");
        QTest::addColumn<QString>("position");
        QTest::newRow("trimmed, first department") << u"  Сидоров С.С.  "_s << 1 << u"Сидоров С.С."_s << u"Цех 1"_s;
        QTest::newRow("second department") << u"Борисов"_s << 2 << u"Борисов"_s << u"Цех 2"_s;
        QTest::newRow("no department") << u"Борисов"_s << 0 << u"Борисов"_s << QString();
        // The text has to arrive in the table letter for letter. Had its delete been executed, the
        // count of three workers in add() would fail.
        QTest::newRow("quotes and a statement are a name")
            << u"O'Brien'); delete from accounts_dep.person; --"_s << 0
            << u"O'Brien'); delete from accounts_dep.person; --"_s << QString();
        // The longest name that is accepted; refusedName() tries 255 characters, one more.
        QTest::newRow("254 characters") << QString(254, u'Ж') << 0 << QString(254, u'Ж') << QString();
    }
    void add() {
        QFETCH(QString, typed);
        QFETCH(int, departmentSteps);
        QFETCH(QString, fio);
        QFETCH(QString, position);
        ProgramFixture program;
        addLookupRows(program.db);
        addWorker(program.db, u"Петров"_s);
        addWorker(program.db, u"Яковлев"_s);
        openFromMenu(Form5, true);
        // Moves off the first row beforehand. Otherwise the final check for row 1 would also pass
        // if the list had just stayed where it was.
        Form5->dataset().last();

        onEditor([&](QDialog* editor) {
            QCOMPARE(editor, static_cast<QDialog*>(Form2));
            QCOMPARE(Form2->windowTitle(), u"Заведение данных нового работника"_s);
            QCOMPARE(Form2->Tag, 1);
            QCOMPARE(Form2->Edit1->text(), QString());
            QCOMPARE(Form2->LCB_department->count(), 3);
            // The 254-character row goes in through a paste, the shorter ones key by key.
            if (typed.size() > 100)
                pasteText(Form2->Edit1, typed);
            else
                typeText(Form2->Edit1, typed);
            // The lookup starts with nothing chosen, so the first Down selects its first row and
            // zero steps leave it without a choice, which is stored as an empty position.
            for (int i = 0; i < departmentSteps; ++i)
                QTest::keyClick(Form2->LCB_department, Qt::Key_Down);
            QTest::mouseClick(Form2->Button1, Qt::LeftButton);
            QVERIFY(!Form2->isVisible());
        });
        QTest::mouseClick(Form5->Button1, Qt::LeftButton);

        QCOMPARE(program.messages.shown().size(), 0);
        QCOMPARE(workerCount(program.db), 3);
        // Looking the worker up by the expected name also checks the trimming, since a name stored
        // with its blanks would not be found.
        const QVariant id = program.db.scalar(u"select id from accounts_dep.person where fio = :fio"_s, {{"fio", fio}});
        QVERIFY(id.isValid());
        QCOMPARE(positionOf(program.db, id.toInt()), position);
        QCOMPARE(Form5->dataset().recordCount(), 3);
        QCOMPARE(Form5->dataset().recNo(), 1);
    }

    // A refused name shows its message, writes nothing and leaves the editor open.
    void refusedName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QString() << u"ФИО нужно заполнить!"_s;
        QTest::newRow("blanks only") << u"   "_s << u"ФИО нужно заполнить!"_s;
        QTest::newRow("longer than the column") << QString(255, u'Ж') << u"ФИО не может быть длиннее 254 символов!"_s;
        QTest::newRow("10,000 characters") << QString(10000, u'x') << u"ФИО не может быть длиннее 254 символов!"_s;
        // The NUL sits in the middle, and QString keeps what follows it. The refusal must
        // therefore look at the whole text, and the field must still hold all of it afterwards.
        QTest::newRow("NUL character") << u"Сидоров"_s + QChar(u'\0') + u" Пётр"_s
                                       << u"ФИО не может содержать управляющие символы!"_s;
    }
    void refusedName() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ProgramFixture program;
        const int petrov = addWorker(program.db, u"Петров"_s);
        openFromMenu(Form5, true);

        // The same name is refused once while adding and once while changing. The messages are
        // cleared each time so that the counts below apply to one round.
        for (const bool adding : {true, false}) {
            program.messages.clear();
            onEditor([&](QDialog*) {
                // When changing, the editor opens with the worker's name in the field, and the
                // paste would otherwise be added to it.
                Form2->Edit1->clear();
                pasteText(Form2->Edit1, typed);
                QTest::mouseClick(Form2->Button1, Qt::LeftButton);
                // Checked from within the steps, because the point is the state right after the
                // refusal, with the editor still open.
                QCOMPARE(program.messages.texts(), QStringList{message});
                QCOMPARE(program.messages.last().caption, u"Ошибка"_s);
                QCOMPARE(program.messages.last().icon, QMessageBox::Critical);
                QVERIFY(Form2->isVisible());
                QCOMPARE(Form2->Edit1->text(), typed);
                // The refusal leaves the editor open, so the steps have to close it themselves.
                // Button2 cancels without writing and without a further message, which the count
                // after the click confirms.
                QTest::mouseClick(Form2->Button2, Qt::LeftButton);
            });
            QTest::mouseClick(adding ? Form5->Button1 : Form5->Button2, Qt::LeftButton);
            QCOMPARE(program.messages.shown().size(), 1);
        }
        // One row with its old name shows that neither round wrote anything: adding would have
        // made it two, changing would have renamed it.
        QCOMPARE(workerCount(program.db), 1);
        QCOMPARE(program.db.scalar(u"select fio from accounts_dep.person where id = :id"_s, {{"id", petrov}}).toString(),
                 u"Петров"_s);
    }

    // Changing a worker returns the list to the same row number, whether the editor
    // saved or was cancelled; the changed worker may now stand elsewhere.
    void changeReturnsToRow_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }
    void changeReturnsToRow() {
        QFETCH(bool, save);
        ProgramFixture program;
        addLookupRows(program.db);
        // "Цех 9" is not among the lookup departments, so finding it later proves that the old
        // position was left alone and not written again from the lookup.
        for (const QString& n : {u"Борисов"_s, u"Галкин"_s, u"Дьяков"_s, u"Жуков"_s})
            addWorker(program.db, n, u"Цех 9"_s);
        openFromMenu(Form5, true);
        // clickRow counts from 0 and recNo from 1, so row 2 is record 3, "Дьяков".
        clickRow(Form5, 2);
        QCOMPARE(Form5->dataset().recNo(), 3);
        // Taken before the change, because afterwards the current row can belong to another
        // worker.
        const int dyakov = Form5->dataset().value("id").toInt();

        onEditor([&](QDialog*) {
            QCOMPARE(Form2->windowTitle(), u"Изменение данных работника"_s);
            QCOMPARE(Form2->Tag, 2);
            QCOMPARE(Form2->Edit1->text(), u"Дьяков"_s);
            QCOMPARE(Form2->PersonId, dyakov);
            Form2->Edit1->clear();
            // The new name sorts before all the others, so the worker moves from row 3 to row 1.
            // The list must still return to row 3, where "Галкин" now stands, and not follow the
            // worker.
            typeText(Form2->Edit1, u"Аксенов"_s);
            QTest::mouseClick(save ? Form2->Button1 : Form2->Button2, Qt::LeftButton);
        });
        QTest::mouseClick(Form5->Button2, Qt::LeftButton);

        // The dataset's record and the grid's current row are checked separately, as they have to
        // stay in step.
        QCOMPARE(Form5->dataset().recNo(), 3);
        QCOMPARE(Form5->DBGrid1->currentIndex().row(), 2);
        const QStringList order = shownValues(Form5->dataset(), "fio");
        QCOMPARE(order, save ? QStringList({u"Аксенов"_s, u"Борисов"_s, u"Галкин"_s, u"Жуков"_s})
                             : QStringList({u"Борисов"_s, u"Галкин"_s, u"Дьяков"_s, u"Жуков"_s}));
        QCOMPARE(workerCount(program.db), 4);
        // Nothing was chosen in the department lookup, so the position is emptied.
        QCOMPARE(positionOf(program.db, dyakov), save ? QString() : u"Цех 9"_s);
    }

    // The lookups keep their choice from one opening to the next, and nothing sets them
    // from the worker: changing another worker stores the department still shown. Each
    // opening reads the tables again.
    void lookupsKeepTheirChoice() {
        ProgramFixture program;
        addLookupRows(program.db);
        const int petrov = addWorker(program.db, u"Петров"_s);
        const int yakovlev = addWorker(program.db, u"Яковлев"_s);
        openFromMenu(Form5, true);

        // Two lookups get a choice, but the position stored is the department's caption "Цех 2",
        // not "Маляр" from the staff position lookup.
        onEditor([&](QDialog*) {
            QTest::keyClick(Form2->LCB_department, Qt::Key_Down);
            QTest::keyClick(Form2->LCB_department, Qt::Key_Down);
            QTest::keyClick(Form2->LCB_staffpos, Qt::Key_Down);
            QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(Form5->Button2, Qt::LeftButton);
        QCOMPARE(positionOf(program.db, petrov), u"Цех 2"_s);

        // The old caption no longer exists, so the choice cannot be found again by it. "Участок"
        // also sorts before "Цех", so in a list ordered by caption the row number would shift as
        // well.
        program.db.exec(u"update cmn_department.department set s_caption = 'Цех 2А' where s_caption = 'Цех 2'"_s);
        addDepartment(program.db, u"Участок"_s);
        clickRow(Form5, 1);
        onEditor([&](QDialog*) {
            // Four rows show that this opening read the table again.
            QCOMPARE(Form2->LCB_department->count(), 4);
            QCOMPARE(Form2->LCB_department->currentText(), u"Цех 2А"_s);
            QCOMPARE(Form2->LCB_staffpos->currentText(), u"Маляр"_s);
            QCOMPARE(Form2->Edit1->text(), u"Яковлев"_s);
            QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(Form5->Button2, Qt::LeftButton);
        QCOMPARE(positionOf(program.db, yakovlev), u"Цех 2А"_s);

        // A department gone from the server leaves the lookup showing nothing.
        program.db.exec(u"delete from cmn_department.department where s_caption = 'Цех 2А'"_s);
        // The save returned the list to its second row, so this opens "Яковлев" again without
        // another click. Saving with nothing chosen then empties the position "Цех 2А" stored a
        // moment ago.
        onEditor([&](QDialog*) {
            QCOMPARE(Form2->LCB_department->currentIndex(), -1);
            QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(Form5->Button2, Qt::LeftButton);
        QCOMPARE(positionOf(program.db, yakovlev), QString());
    }

    // The wheel moves the lookup that has the focus one row per step, wherever the
    // pointer is; it moves nothing while the name field has the focus.
    void wheel_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("over");
        QTest::addColumn<int>("steps");  // negative: turned down
        QTest::addColumn<int>("index");  // of the focused lookup, from the second row
        QTest::newRow("department, down") << "LCB_department" << "LCB_department" << -1 << 2;
        // Two steps down from row 1 would lead to 3, but three departments end at index 2, so the
        // lookup stops there. The pointer is over the group box, not over the lookup itself.
        QTest::newRow("department, two down") << "LCB_department" << "GroupBox1" << -2 << 2;
        QTest::newRow("department, up") << "LCB_department" << "LCB_department" << 1 << 0;
        QTest::newRow("position, over another lookup") << "LCB_staffpos" << "LCB_roles" << -1 << 2;
        QTest::newRow("role, over the name") << "LCB_roles" << "Edit1" << 1 << 0;
        // With the name field focused no lookup may move, not even the one under the pointer; -1
        // stands for that.
        QTest::newRow("name field") << "Edit1" << "LCB_department" << -1 << -1;
    }
    void wheel() {
        QFETCH(QString, focused);
        QFETCH(QString, over);
        QFETCH(int, steps);
        QFETCH(int, index);
        ProgramFixture program;
        addLookupRows(program.db);
        addWorker(program.db, u"Петров"_s);
        openFromMenu(Form5, true);
        onEditor([&](QDialog*) {
            const QList<QComboBox*> lookups = {Form2->LCB_department, Form2->LCB_staffpos, Form2->LCB_roles};
            // The middle of three rows leaves room for a move in both directions and makes an
            // unwanted move of any lookup visible.
            for (QComboBox* lookup : lookups)
                lookup->setCurrentIndex(1);
            Form2->findChild<QWidget*>(focused)->setFocus();
            turnWheel(Form2->findChild<QWidget*>(over), steps);
            for (QComboBox* lookup : lookups) {
                // In the row "position, over another lookup" the focused LCB_staffpos goes from 1
                // to 2, while LCB_roles under the pointer and LCB_department must stay at 1. With
                // Edit1 focused no lookup has the matching name, so all three are expected at 1.
                const int expected = lookup->objectName() == focused ? index : 1;
                QCOMPARE(lookup->currentIndex(), expected == -1 ? 1 : expected);
            }
        });
        QTest::mouseClick(Form5->Button2, Qt::LeftButton);
    }

    // "Удалить" asks first; Yes takes the worker off the list and returns to the same
    // row number, or to the new last row.
    void remove_data() {
        // Rows count from 1 here, like recNo, and are lowered by one for clickRow.
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("recNo");
        const QStringList all = {u"Борисов"_s, u"Галкин"_s, u"Дьяков"_s};
        QTest::newRow("middle row") << 2 << true << QStringList{u"Борисов"_s, u"Дьяков"_s} << 2;
        // Record 3 no longer exists after the delete, so the list settles on record 2, its new
        // last row.
        QTest::newRow("last row") << 3 << true << QStringList{u"Борисов"_s, u"Галкин"_s} << 2;
        QTest::newRow("first row") << 1 << true << QStringList{u"Галкин"_s, u"Дьяков"_s} << 1;
        QTest::newRow("answered No") << 2 << false << all << 2;
    }
    void remove() {
        QFETCH(int, row);
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        QFETCH(int, recNo);
        ProgramFixture program;
        for (const QString& n : {u"Борисов"_s, u"Галкин"_s, u"Дьяков"_s})
            addWorker(program.db, n);
        openFromMenu(Form5, true);
        clickRow(Form5, row - 1);
        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled.
        program.messages.answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(Form5->Button3, Qt::LeftButton);

        QCOMPARE(program.messages.shown().size(), 1);
        const msg::Shown& question = program.messages.last();
        QCOMPARE(question.caption, u"Удаление"_s);
        QCOMPARE(question.text, u"Удалить работника?"_s);
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(shownValues(Form5->dataset(), "fio"), left);
        QCOMPARE(Form5->dataset().recNo(), recNo);
        QStringList stored;
        // Reads the table apart from the list, so a row that was merely hidden, or deleted but
        // still shown, would be noticed. The names are tried in alphabetical order to match the
        // order of the expected list.
        for (const QString& n : {u"Борисов"_s, u"Галкин"_s, u"Дьяков"_s})
            if (program.db.scalar(u"select count(*) from accounts_dep.person where fio = :f"_s, {{"f", n}}).toInt())
                stored.append(n);
        QCOMPARE(stored, left);
    }

    // Deleting the only worker leaves an empty list; a further delete asks nothing.
    void removeLastWorker() {
        ProgramFixture program;
        addWorker(program.db, u"Борисов"_s);
        openFromMenu(Form5, true);
        // No answer is queued here, so the test counts on the fixture answering Yes by default.
        QTest::mouseClick(Form5->Button3, Qt::LeftButton);
        QCOMPARE(Form5->dataset().recordCount(), 0);
        QTest::mouseClick(Form5->Button3, Qt::LeftButton);
        QTest::mouseClick(Form5->Button2, Qt::LeftButton);
        // The single message is the question of the first delete. The second delete and the
        // attempt to change a worker on the empty list add none.
        QCOMPARE(program.messages.shown().size(), 1);
        QCOMPARE(workerCount(program.db), 0);
    }

    // The pick hands the chosen worker to the record editor and closes the list;
    // "Выход" and an empty list hand nothing back.
    void pick_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("name");  // empty: nothing handed back
        // The worker is stored as "Галкин" with three blanks behind it, and the record editor must
        // receive the name without them.
        QTest::newRow("double click, trailing blanks dropped") << "double click" << QString() << u"Галкин"_s;
        QTest::newRow("Enter picks the first match") << "Enter" << u"як"_s << u"Яковлев"_s;
        QTest::newRow("Выбрать") << "Выбрать" << u"Б"_s << u"Борисов"_s;
        QTest::newRow("Выход") << "Выход" << QString() << QString();
        QTest::newRow("Esc") << "Esc" << QString() << QString();
        // The search leaves no row to pick. The button still closes the list, and the record
        // editor keeps what it had.
        QTest::newRow("no row matches") << "Выбрать" << u"Щ"_s << QString();
    }
    void pick() {
        QFETCH(QString, how);
        QFETCH(QString, search);
        QFETCH(QString, name);
        ProgramFixture program;
        addWorker(program.db, u"Борисов"_s);
        const int galkin = addWorker(program.db, u"Галкин   "_s);
        addWorker(program.db, u"Яковлев"_s);
        // Both fields get marker values first. Exits that hand nothing back must leave them
        // untouched, which could not be told from writing empty values if the fields started
        // empty.
        Form11->Edit1->setText(u"прежний"_s);
        Form11->WorkerId = -7;
        // The list is opened in browse mode and left before the pick, so the pick has to change
        // the buttons of a window that was already set up for browsing.
        openFromMenu(Form5, true);
        Form5->Button4->click();
        openForPick(Form5, true);
        QVERIFY(!Form5->Button1->isVisible());
        QVERIFY(!Form5->Button3->isVisible());
        // The default button is what Enter in the search field triggers, so the "Enter" row
        // depends on this.
        QVERIFY(Form5->Button2->isDefault());
        QCOMPARE(Form5->Button2->text(), u"Выбрать"_s);

        typeText(Form5->Edit1, search);
        if (how == "double click")
            doubleClickRow(Form5, 1);
        else if (how == "Enter")
            QTest::keyClick(Form5->Edit1, Qt::Key_Return);
        else if (how == "Выбрать")
            QTest::mouseClick(Form5->Button2, Qt::LeftButton);
        else if (how == "Выход")
            QTest::mouseClick(Form5->Button4, Qt::LeftButton);
        else
            QTest::keyClick(Form5->Edit1, Qt::Key_Escape);

        QVERIFY(!Form5->isVisible());
        // The dialog result is Rejected after a successful pick too. A caller cannot learn from it
        // whether a worker was chosen; the fields of Form11 tell.
        QCOMPARE(Form5->result(), int(QDialog::Rejected));
        if (name.isEmpty()) {
            QCOMPARE(Form11->Edit1->text(), u"прежний"_s);
            QCOMPARE(Form11->WorkerId, -7);
        } else {
            QCOMPARE(Form11->Edit1->text(), name);
            // The stored name can carry trailing blanks, so it is trimmed in the query before it
            // is compared with the name handed over.
            const int id = program.db.scalar(u"select id from accounts_dep.person where trim(fio) = :f"_s, {{"f", name}}).toInt();
            QCOMPARE(Form11->WorkerId, id);
            // The double click on row 1 has a known target, so the id is also compared with the
            // one addWorker returned, independent of any name.
            if (how == "double click")
                QCOMPARE(Form11->WorkerId, galkin);
        }
        QCOMPARE(program.messages.shown().size(), 0);
    }

    // Back in browse mode after a pick: "Изменить" again, add and delete shown, and Enter
    // in the search field acts on "Добавить".
    void browseAfterPick() {
        ProgramFixture program;
        addWorker(program.db, u"Борисов"_s);
        // Pick mode renames Button2, hides add and delete and moves the default button. Opening
        // from the menu afterwards has to undo each of these.
        openForPick(Form5, true);
        doubleClickRow(Form5, 0);
        closeAfter(Form5);
        openFromMenu(Form5, true);
        QCOMPARE(Form5->Button2->text(), u"Изменить"_s);
        QVERIFY(Form5->Button1->isVisible());
        QVERIFY(Form5->Button3->isVisible());
        QVERIFY(Form5->Edit1->isVisible());
        QVERIFY(Form5->Button1->isDefault());
        QVERIFY(!Form5->Button2->isDefault());
        // The checks inside the steps run just when an editor opens. Without this flag the test
        // would pass even if Enter did nothing.
        bool opened = false;
        onEditor([&](QDialog*) {
            opened = true;
            // Tag 1 is the editor's mode for a new worker and 2 the one for a change, so Enter
            // must have gone to "Добавить".
            QCOMPARE(Form2->Tag, 1);
        });
        QTest::keyClick(Form5->Edit1, Qt::Key_Return);
        QVERIFY(opened);
        QCOMPARE(program.messages.shown().size(), 0);
    }
};

// Creates a full QApplication, which the forms, being widgets, need before they can be built.
QTEST_MAIN(WorkersTest)
#include "tst_workers.moc"

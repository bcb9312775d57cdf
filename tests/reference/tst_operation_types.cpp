/*
 * Drives the operation types list (Form8) and its editor (Form9) with simulated clicks and typing,
 * then checks the result both in accounts_dep.vid_oper and in the list's own dataset. A slot
 * ending in _data fills a table, and Qt Test runs the slot named without that suffix once per row.
 * What to do in the editor, or how to answer a question, is registered before the click that
 * brings it up. The pick test also reads Form10, the operation editor that receives the chosen
 * type.
 */
#include "core/data_module.h"
#include "windows/forms.h"
#include "list_openers.h"
#include "program_fixture.h"
#include "reference/operation_editor.h"
#include "reference/operation_type_editor.h"
#include "reference/operation_type_list.h"

#include <QtTest>

using namespace testing;
using namespace list_openers;
using namespace Qt::StringLiterals;

namespace {

// Reads the table past the list form, so a test can tell what was saved from what the grid merely
// shows. The sort order matters, because callers compare the whole list with names written in
// sorted order.
QStringList storedTypes(TestDatabase& db) {
    QStringList names;
    QSqlQuery q = db.sql().exec(u"select vid from accounts_dep.vid_oper order by vid"_s, {}, u"types"_s);
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

// "Покраска", "Резка", "Сварка" in the list's order.
void addTypes(TestDatabase& db) {
    // The insertion order differs from the sorted one, so a list that showed the rows as inserted
    // would fail the tests.
    for (const QString& n : {u"Сварка"_s, u"Покраска"_s, u"Резка"_s})
        addOperationType(db, n);
}

}  // namespace

// The operation types list and its editor: adding, renaming and deleting types, the
// duplicate check, and the pick of a type for the operation editor.
class OperationTypesTest : public QObject {
    Q_OBJECT
private slots:
    // The search field is shown only in pick mode.
    void searchOnlyInPickMode() {
        ProgramFixture program;
        addTypes(program.db);
        openFromMenu(Form8, true);
        QVERIFY(!Form8->Edit1->isVisible());
        QVERIFY(Form8->Button1->isVisible() && Form8->Button2->isVisible() && Form8->Button3->isVisible());
        closeAfter(Form8);
        openForPick(Form8, true);
        QVERIFY(Form8->Edit1->isVisible());
        typeText(Form8->Edit1, u"с"_s);
        // "Покраска" also contains an "с", so the single row left shows that the search matches
        // the start of a name, without regard to letter case.
        QCOMPARE(shownValues(Form8->dataset(), "vid"), QStringList{u"Сварка"_s});
    }

    // "Записать" stores the trimmed name, in add mode as a new type and in change mode
    // over the type the editor was opened on; the list starts again at its first row.
    void save_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("add, trimmed") << true << u"  Гибка  "_s
                                      << QStringList{u"Гибка"_s, u"Покраска"_s, u"Резка"_s, u"Сварка"_s};
        // Fifty characters are still accepted; refused_data() has the other side of the limit with
        // 51. "Я" is the last letter of the alphabet, so this name goes to the end.
        QTest::newRow("add, 50 characters") << true << QString(50, u'Я')
                                            << QStringList{u"Покраска"_s, u"Резка"_s, u"Сварка"_s, QString(50, u'Я')};
        // The statement must end up as plain text in the column. Had it run, the three added types
        // would be gone. The Latin "x" sorts ahead of the Cyrillic names.
        QTest::newRow("add, quotes and a statement")
            << true << u"x'); delete from accounts_dep.vid_oper; --"_s
            << QStringList{u"x'); delete from accounts_dep.vid_oper; --"_s, u"Покраска"_s, u"Резка"_s, u"Сварка"_s};
        QTest::newRow("rename") << false << u"Абразивная резка"_s
                                << QStringList{u"Абразивная резка"_s, u"Покраска"_s, u"Сварка"_s};
        // The new name equals the stored one apart from case, so the duplicate check has to leave
        // out the type being renamed, or this save would be refused as taken.
        QTest::newRow("rename to own name in other case")
            << false << u"РЕЗКА"_s << QStringList{u"Покраска"_s, u"РЕЗКА"_s, u"Сварка"_s};
    }
    void save() {
        QFETCH(bool, adding);
        QFETCH(QString, typed);
        QFETCH(QStringList, stored);
        ProgramFixture program;
        addTypes(program.db);
        openFromMenu(Form8, true);
        // Rows count from 0 here while recNo() counts from 1: row 1 is "Резка", record 2. A rename
        // works on it; when adding, the click only moves the list off its first row, which gives
        // the final recNo() check its meaning.
        clickRow(Form8, 1);

        // The handler is set first because the editor does its work while the click below is
        // handled. A failed QCOMPARE or QVERIFY inside returns from the lambda only, not from
        // save().
        onEditor([&](QDialog* editor) {
            QCOMPARE(editor, static_cast<QDialog*>(Form9));
            QCOMPARE(Form9->Tag, adding ? 1 : 2);
            QCOMPARE(Form9->windowTitle(),
                     adding ? u"Заведение нового вида операций"_s : u"Изменение данных вида операции"_s);
            QCOMPARE(Form9->Edit1->text(), adding ? QString() : u"Резка"_s);
            Form9->Edit1->clear();
            typeText(Form9->Edit1, typed);
            QTest::mouseClick(Form9->Button1, Qt::LeftButton);
            QVERIFY(!Form9->isVisible());
        });
        QTest::mouseClick(adding ? Form8->Button1 : Form8->Button2, Qt::LeftButton);

        QCOMPARE(program.messages.shown().size(), 0);
        QCOMPARE(storedTypes(program.db), stored);
        QCOMPARE(shownValues(Form8->dataset(), "vid"), stored);
        QCOMPARE(Form8->dataset().recNo(), 1);
    }

    // A name that is empty, taken by another type in any letter case, too long for the
    // column or holding a character the column cannot keep (a pasted NUL, which would
    // cut the name short) is refused: the message, the editor still open, nothing written.
    void refused_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString taken = u"Такая операция уже заведена!"_s;
        const QString tooLong = u"Название операции не может быть длиннее 50 символов!"_s;
        QTest::newRow("add, empty") << true << QString() << u"Все поля должны быть заполнены!"_s;
        QTest::newRow("add, blanks") << true << u"   "_s << u"Все поля должны быть заполнены!"_s;
        QTest::newRow("add, other letter case") << true << u"сВАРКА"_s << taken;
        QTest::newRow("add, with blanks") << true << u"  Сварка "_s << taken;
        QTest::newRow("rename to another type") << false << u"покраска"_s << taken;
        QTest::newRow("rename, empty") << false << QString() << u"Все поля должны быть заполнены!"_s;
        QTest::newRow("add, 51 characters") << true << QString(51, u'Я') << tooLong;
        QTest::newRow("add, 10,000 characters") << true << QString(10000, u'_') << tooLong;
        // Up to the NUL the text is "Сварка", a taken name, yet the expected message is the one
        // about control characters: the whole text has to be examined, not just the part before
        // the NUL.
        QTest::newRow("add, NUL character") << true << u"Сварка"_s + QChar(u'\0') + u"2"_s
                                            << u"Название операции не может содержать управляющие символы!"_s;
        QTest::newRow("rename, NUL character") << false << QChar(u'\0') + u"Резка"_s
                                               << u"Название операции не может содержать управляющие символы!"_s;
    }
    void refused() {
        QFETCH(bool, adding);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ProgramFixture program;
        addTypes(program.db);
        openFromMenu(Form8, true);
        clickRow(Form8, 1);
        onEditor([&](QDialog*) {
            Form9->Edit1->clear();
            pasteText(Form9->Edit1, typed);
            QTest::mouseClick(Form9->Button1, Qt::LeftButton);
            QCOMPARE(program.messages.texts(), QStringList{message});
            QCOMPARE(program.messages.last().caption, u"Ошибка"_s);
            QVERIFY(Form9->isVisible());
            // The refused text must stay exactly as entered, blanks and excess characters
            // included, so the user can correct it.
            QCOMPARE(Form9->Edit1->text(), typed);
            QTest::mouseClick(Form9->Button2, Qt::LeftButton);
        });
        QTest::mouseClick(adding ? Form8->Button1 : Form8->Button2, Qt::LeftButton);
        QCOMPARE(program.messages.shown().size(), 1);
        // The inner parentheses keep the commas between the names from being read as separate
        // QCOMPARE arguments.
        QCOMPARE(storedTypes(program.db), (QStringList{u"Покраска"_s, u"Резка"_s, u"Сварка"_s}));
        // A cancelled editor reloads nothing: the list stays on its row.
        QCOMPARE(Form8->dataset().recNo(), 2);
    }

    // "Удалить" asks first; Yes deletes the type, leaves its operations alone and starts
    // the list again at its first row.
    void remove_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Yes") << true << QStringList{u"Покраска"_s, u"Сварка"_s};
        QTest::newRow("No") << false << QStringList{u"Покраска"_s, u"Резка"_s, u"Сварка"_s};
    }
    void remove() {
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        ProgramFixture program;
        addTypes(program.db);
        const int product = addProduct(program.db, u"ПЛ-1"_s);
        // The id is fetched while the type still exists: after a deletion the name no longer leads
        // to it, and the last check needs it to find the operation.
        const int cut = program.db.scalar(u"select id from accounts_dep.vid_oper where vid = 'Резка'"_s).toInt();
        program.db.exec(u"insert into accounts_dep.oper (vid, naimen, i_id) values (:v, 0, :p)"_s, {{"v", cut}, {"p", product}});
        openFromMenu(Form8, true);
        clickRow(Form8, 1);
        program.messages.answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(Form8->Button3, Qt::LeftButton);

        QCOMPARE(program.messages.shown().size(), 1);
        QCOMPARE(program.messages.last().caption, u"Удаление"_s);
        QCOMPARE(program.messages.last().text, u"Удалить вид операции?"_s);
        QCOMPARE(program.messages.last().icon, QMessageBox::Question);
        QCOMPARE(program.messages.last().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(storedTypes(program.db), left);
        QCOMPARE(shownValues(Form8->dataset(), "vid"), left);
        QCOMPARE(Form8->dataset().recNo(), yes ? 1 : 2);
        // The operation keeps the id of its type even when that type is gone, so the count is 1
        // for both answers.
        QCOMPARE(program.db.scalar(u"select count(*) from accounts_dep.oper where vid = :v"_s, {{"v", cut}}).toInt(), 1);
    }

    // In pick mode the chosen type goes to the operation editor; "Выход" and an empty
    // list hand nothing back.
    void pick_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("name");
        QTest::newRow("Enter picks the first match") << "Enter" << u"р"_s << u"Резка"_s;
        QTest::newRow("double click, blanks dropped") << "double click" << QString() << u"Окраска"_s;
        QTest::newRow("Выбрать") << "Выбрать" << u"св"_s << u"Сварка"_s;
        QTest::newRow("Выход") << "Выход" << QString() << QString();
        QTest::newRow("no row matches") << "Enter" << u"Щ"_s << QString();
    }
    void pick() {
        QFETCH(QString, how);
        QFETCH(QString, search);
        QFETCH(QString, name);
        ProgramFixture program;
        addTypes(program.db);
        addOperationType(program.db, u"  Окраска  "_s);
        // Marker values put in beforehand show whether the pick wrote to the operation editor:
        // when nothing is handed back, both must still be there.
        Form10->Edit2->setText(u"прежний"_s);
        Form10->OperTypeId = -5;
        openForPick(Form8, true);
        // Button2 changes a type when the list is opened from the menu, but is the pick button in
        // this mode. Being the default is what lets Enter in the search field choose a type.
        QVERIFY(Form8->Button2->isDefault());
        QVERIFY(!Form8->Button1->isVisible());
        typeText(Form8->Edit1, search);
        if (how == "Enter")
            QTest::keyClick(Form8->Edit1, Qt::Key_Return);
        else if (how == "double click")
            doubleClickRow(Form8, 0);
        else if (how == "Выбрать")
            QTest::mouseClick(Form8->Button2, Qt::LeftButton);
        else
            QTest::mouseClick(Form8->Button4, Qt::LeftButton);

        QVERIFY(!Form8->isVisible());
        if (name.isEmpty()) {
            QCOMPARE(Form10->Edit2->text(), u"прежний"_s);
            QCOMPARE(Form10->OperTypeId, -5);
        } else {
            QCOMPARE(Form10->Edit2->text(), name);
            // The stored name still has its outer blanks, "  Окраска  ", while the name handed
            // over is trimmed, so the lookup trims the column to find the same type.
            QCOMPARE(Form10->OperTypeId,
                     program.db.scalar(u"select id from accounts_dep.vid_oper where trim(vid) = :v"_s, {{"v", name}}).toInt());
        }
        QCOMPARE(program.messages.shown().size(), 0);
    }
};

// Supplies main() with an application object and runs the test slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(OperationTypesTest)
#include "tst_operation_types.moc"

/*
 * Runs the program's own openers against a filled test database and checks both what a list shows
 * while it is open and what is left behind after it closes. Each test first hands whenModalOpens a
 * handler and then triggers the opener. The handler works inside the modal list and closes it, and
 * control comes back to the test for the checks on the editor's fields. The handlers report
 * through local flags, so a list that was not opened fails the test too.
 */
#include "core/data_module.h"
#include "windows/forms.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "list_openers.h"
#include "program_fixture.h"
#include "reference/operation_editor.h"
#include "reference/operation_type_list.h"
#include "reference/product_list.h"
#include "reference/worker_list.h"

#include <QtTest>

using namespace testing;
using namespace list_openers;
using namespace Qt::StringLiterals;

// The lists as their real openers show them: the journal's menu in browse mode, and
// the record editor and the operation editor in pick mode, where the chosen row lands
// in the editor's own fields.
class ListOpenersTest : public QObject {
    Q_OBJECT
private slots:
    void pickFromEditor_data() {
        QTest::addColumn<QString>("picker");
        QTest::newRow("record editor: worker") << "worker";
        QTest::newRow("operation editor: product") << "product";
        QTest::newRow("operation editor: operation type") << "type";
    }
    void pickFromEditor() {
        QFETCH(QString, picker);
        ProgramFixture program;
        // The names are stored with blanks around them, while the editors must show them without:
        // "  Галкин  " comes back as "Галкин".
        const int worker = addWorker(program.db, u"  Галкин  "_s);
        const int product = addProduct(program.db, u"ПЛ-1 "_s);
        const int type = addOperationType(program.db, u"Сварка "_s);

        // The three windows are of different classes, so each branch is cast to the common base to
        // give the conditional one type.
        ReferenceList* list = picker == "worker" ? static_cast<ReferenceList*>(Form5)
                            : picker == "product" ? static_cast<ReferenceList*>(Form3)
                                                  : static_cast<ReferenceList*>(Form8);
        bool shown = false;
        // Must be set before the click below, which returns only when the list has closed.
        whenModalOpens([&](QWidget* window) {
            shown = window == list;
            QCOMPARE(list->Tag, 1);
            QVERIFY(list->Edit1->isVisible());
            QCOMPARE(list->dataset().recordCount(), 1);
            if (picker == "product")
                doubleClickRow(list, 0);  // the products list has no "Выбрать"
            else
                QTest::keyClick(list->Edit1, Qt::Key_Return);
            // Closes a list that the pick left open, so that the click can return and the checks
            // after it can fail.
            if (list->isVisible())
                list->reject();
        });
        if (picker == "worker")
            Form11->Button3->click();
        else if (picker == "product")
            Form10->Button3->click();
        else
            Form10->Button4->click();

        QVERIFY(shown);
        QVERIFY(!list->isVisible());
        // The opener, not the list, has to close the dataset after the pick.
        QVERIFY(!list->dataset().isOpen());
        if (picker == "worker") {
            QCOMPARE(Form11->Edit1->text(), u"Галкин"_s);
            QCOMPARE(Form11->WorkerId, worker);
        } else if (picker == "product") {
            QCOMPARE(Form10->Edit1->text(), u"ПЛ-1"_s);
            QCOMPARE(Form10->ProductId, product);
        } else {
            QCOMPARE(Form10->Edit2->text(), u"Сварка"_s);
            QCOMPARE(Form10->OperTypeId, type);
        }
        QCOMPARE(program.messages.shown().size(), 0);
    }

    // After a pick, the journal's menu opens the list in browse mode again.
    void menuAfterPick() {
        ProgramFixture program;
        addWorker(program.db, u"Галкин"_s);
        whenModalOpens([](QWidget*) { QTest::keyClick(Form5->Edit1, Qt::Key_Return); });
        Form11->Button3->click();

        bool checked = false;
        whenModalOpens([&](QWidget* window) {
            QCOMPARE(window, static_cast<QWidget*>(Form5));
            // The pick before this left the list with Tag 1 and the button text "Выбрать"; browse
            // mode has to undo both and bring back the hidden buttons.
            QCOMPARE(Form5->Tag, 0);
            QCOMPARE(Form5->Button2->text(), u"Изменить"_s);
            QVERIFY(Form5->Button1->isVisible());
            QVERIFY(Form5->Button3->isVisible());
            QVERIFY(Form5->Button1->isDefault());
            QCOMPARE(Form5->dataset().recordCount(), 1);
            checked = true;
            QTest::mouseClick(Form5->Button4, Qt::LeftButton);
        });
        Form1->N1Click();
        QVERIFY(checked);
        QVERIFY(!DataModule6->Workers.isOpen());
    }
};

QTEST_MAIN(ListOpenersTest)
#include "tst_list_openers.moc"

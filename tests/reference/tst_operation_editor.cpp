/*
 * Drives the operation editor, Form10, against a real database and checks both what the windows
 * show and what rows end up in the tables. Each test builds a ProgramFixture first, which supplies
 * the database and records the messages shown, then reaches the editor through the list Form4 or
 * through showForAdding. A modal window holds up the click that opens it, so the steps to take
 * inside are registered with whenModalOpens before that click. The forms and DataModule6 are
 * shared globals, so the tests dismiss their windows at the end.
 */
#include "core/data_module.h"
#include "windows/forms.h"
#include "list_openers.h"
#include "test_floor.h"
#include "program_fixture.h"
#include "reference/operation_editor.h"
#include "reference/operation_list.h"
#include "reference/operation_type_list.h"
#include "reference/product_list.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace testing;
using namespace list_openers;
using namespace test_floor;

namespace {

// The editor in add mode, shown without blocking, its fields filled as the pickers
// and the list's "Добавить" fill them.
void showForAdding(const QString& mark, int product, const QString& type, int operationType) {
    // Tag 1 puts the editor in add mode; the list sets 2 when it opens the editor for a change.
    Form10->Tag = 1;
    Form10->setWindowTitle(QStringLiteral("Заведение новой цены за операцию"));
    Form10->Edit1->setText(mark);
    // The id travels beside the visible name. The two are set separately, so a test can blank a
    // name while its id stays valid.
    Form10->ProductId = product;
    Form10->Edit2->setText(type);
    Form10->OperTypeId = operationType;
    Form10->ComboBox1->setCurrentIndex(0);
    Form10->Edit3->clear();
    // Plain show() returns at once, so the caller can type and click in the editor without a modal
    // handler.
    Form10->show();
}

// Matches on product, type and kind together, the combination that must stay unique. Returning the
// count rather than a yes or no lets a test tell a missing row (0) from a duplicate (2).
int operationsOf(TestDatabase& db, int product, int type, int kind) {
    return db.scalar(QStringLiteral("select count(*) from accounts_dep.oper where i_id = :i and vid = :v and naimen = :k"),
                     {{"i", product}, {"v", type}, {"k", kind}})
        .toInt();
}

}  // namespace

// The operation editor over a real database: adding through the real pickers with the
// first norm, the checks before a write and their refusals, the duplicate check in both
// modes, the change that leaves the operation's own price alone, and the add that
// writes the operation and its norm together or not at all.
class TestOperationEditor : public QObject {
    Q_OBJECT
private slots:
    void addThroughThePickersWithTheFirstNorm();
    // Qt Test calls refusals_data() first and then runs refusals() once for each row it made,
    // pairing the two by the _data suffix. Renaming one without the other breaks the pair.
    void refusals_data();
    void refusals();
    void duplicateCheck_data();
    void duplicateCheck();
    void changeKeepsTheOperationsOwnPrice();
    void operationAndFirstNormGoInTogether();
};

// Three modal windows nest here: the list opens the editor, and the editor opens each picker.
// Every handler is registered right before the click that needs it, so the product handler runs
// before the type handler exists.
void TestOperationEditor::addThroughThePickersWithTheFirstNorm() {
    ProgramFixture program;
    addPricedOperation(program.db, QStringLiteral("А-1"), QStringLiteral("Резка"), {2.0});
    // ПЛ-7 has no operation yet, so the later look-up by i_id alone can find just the one added
    // here.
    const int product = productId(program.db, QStringLiteral("ПЛ-7"));
    const int type = operationTypeId(program.db, QStringLiteral("Гибка"));
    openFromMenu(Form4);

    bool priceAsked = false;
    QString title;
    whenModalOpens([&](QWidget*) {
        title = Form10->windowTitle();
        // Visibility has to be captured while the editor is open; once it closes, isVisible() is
        // false for its fields whatever was shown.
        priceAsked = Form10->Edit3->isVisible() && Form10->Label4->isVisible();
        // The products list picks by a double click only.
        whenModalOpens([&](QWidget* list) {
            QCOMPARE(list, static_cast<QWidget*>(Form3));
            QVERIFY(DataModule6->Izdel.locate(QStringLiteral("id"), product));
            // recNo counts from 1 and grid rows from 0, so record 2 is clicked as row 1.
            doubleClickRow(Form3, DataModule6->Izdel.recNo() - 1);
        });
        QTest::mouseClick(Form10->Button3, Qt::LeftButton);
        // The operation types list: typed search, then Enter chooses.
        whenModalOpens([&](QWidget* list) {
            QCOMPARE(list, static_cast<QWidget*>(Form8));
            typeText(Form8->Edit1, QStringLiteral("Гиб"));
            QTest::keyClick(Form8->Edit1, Qt::Key_Return);
        });
        QTest::mouseClick(Form10->Button4, Qt::LeftButton);
        // One step down leaves the box at index 1, which is the kind the count below looks for.
        QTest::keyClick(Form10->ComboBox1, Qt::Key_Down);
        // The price is typed with a decimal comma and must reach the database as 4.5.
        typeText(Form10->Edit3, QStringLiteral("4,5"));
        QTest::mouseClick(Form10->Button1, Qt::LeftButton);
    });
    // This click returns after the editor has closed, so everything below sees the finished state.
    QTest::mouseClick(Form4->Button1, Qt::LeftButton);

    QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
    QCOMPARE(title, QStringLiteral("Заведение новой цены за операцию"));
    QVERIFY(priceAsked);
    QVERIFY(!Form10->isVisible());
    // The closed editor still holds its texts, which shows that each picker wrote its name back
    // into the right field.
    QCOMPARE(Form10->Edit1->text(), QStringLiteral("ПЛ-7"));
    QCOMPARE(Form10->Edit2->text(), QStringLiteral("Гибка"));
    QCOMPARE(operationsOf(program.db, product, type, 1), 1);
    const int operation = program.db.scalar(QStringLiteral("select id from accounts_dep.oper where i_id = :i"),
                                            {{"i", product}})
                              .toInt();
    // The typed price belongs to the norm. The operation's own cena_new stays 0, and the 4.5 is
    // looked for in the norm table next.
    QCOMPARE(program.db.scalar(QStringLiteral("select cena_new from accounts_dep.oper where id = :id"), {{"id", operation}})
                 .toDouble(),
             0.0);
    QCOMPARE(program.db.scalar(QStringLiteral("select price from accounts_dep.norm where o_id = :id"), {{"id", operation}})
                 .toDouble(),
             4.5);

    // The list shows the new operation at once, priced by its first norm.
    QVERIFY(DataModule6->Oper.locate(QStringLiteral("id"), operation));
    QCOMPARE(DataModule6->Oper.value(QStringLiteral("norma")).toInt(), 1);
    QCOMPARE(DataModule6->Oper.value(QStringLiteral("cena")).toDouble(), 4.5);
    // Two records: the operation of А-1 added at the start and the new one.
    QCOMPARE(DataModule6->Oper.recordCount(), 2);
    // The pickers leave their lists as the editor wants them afterwards.
    QVERIFY(!Form3->Edit1->isVisibleTo(Form3));
    QVERIFY(!Form8->Button2->isDefault());
    QVERIFY(!DataModule6->Izdel.isOpen());
    QVERIFY(!DataModule6->Vid_oper.isOpen());
    closeAfter(Form4);
}

// Each row spoils one input and leaves the others good, so the expected message can be put down to
// that one field. The price column is text because most of the cases are not valid numbers.
void TestOperationEditor::refusals_data() {
    QTest::addColumn<bool>("withProduct");
    QTest::addColumn<bool>("withType");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");  // the beginning of it
    const QString allFields = QStringLiteral("Все поля должны быть заполнены!");
    const QString badPrice = QStringLiteral("Значение «");
    QTest::newRow("no product") << false << true << "4" << allFields;
    QTest::newRow("no type") << true << false << "4" << allFields;
    QTest::newRow("no price") << true << true << "" << allFields;
    // Blanks alone count as an empty field, so this gets the message about unfilled fields and not
    // the one about a bad value.
    QTest::newRow("blank price") << true << true << "   " << allFields;
    QTest::newRow("letters for a price") << true << true << "цена" << badPrice;
    QTest::newRow("negative price") << true << true << "-1" << badPrice;
    // The text begins with a valid digit, so reading just the leading number would accept it. The
    // whole text has to be a number.
    QTest::newRow("statement for a price") << true << true << "1); delete from accounts_dep.oper; --" << badPrice;
    QTest::newRow("pasted block for a price") << true << true << QString(5000, u'9') << badPrice;
}

void TestOperationEditor::refusals() {
    QFETCH(bool, withProduct);
    QFETCH(bool, withType);
    QFETCH(QString, price);
    QFETCH(QString, message);
    ProgramFixture program;
    const int product = productId(program.db, QStringLiteral("ПЛ-7"));
    const int type = operationTypeId(program.db, QStringLiteral("Гибка"));
    // Both ids are valid in every row, even where the name is left empty, so the refusal has to
    // come from the empty text.
    showForAdding(withProduct ? QStringLiteral("ПЛ-7") : QString(), product, withType ? QStringLiteral("Гибка") : QString(),
                  type);
    // The 5000 nines go in as one paste instead of 5000 key presses. The other rows are far
    // shorter than 100 characters and are typed.
    if (price.size() > 100)
        pasteText(Form10->Edit3, price);
    else
        typeText(Form10->Edit3, price);

    QTest::mouseClick(Form10->Button1, Qt::LeftButton);
    QCOMPARE(program.messages.shown().size(), 1);
    QVERIFY2(program.messages.last().text.startsWith(message), qPrintable(program.messages.last().text));
    QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка"));
    QCOMPARE(program.messages.last().icon, QMessageBox::Critical);
    // A refusal keeps the editor open, so the entered values can be corrected.
    QVERIFY(Form10->isVisible());
    // No operation was added before the click, so a count of 0 in both tables means that nothing
    // was written.
    QCOMPARE(count(program.db, QStringLiteral("accounts_dep.oper")), 0);
    QCOMPARE(count(program.db, QStringLiteral("accounts_dep.norm")), 0);
    // A message about a bad value must also name the field it concerns.
    if (message == u"Значение «")
        QVERIFY(program.messages.last().text.contains(QStringLiteral("«min Цена»")));
    Form10->reject();
}

// The rows are read against two operations of КР-1 that duplicateCheck() creates: Сварка with kind
// 0 and Резка with kind 1. Adding Резка with kind 0 is therefore allowed, because neither existing
// operation has both values.
void TestOperationEditor::duplicateCheck_data() {
    QTest::addColumn<bool>("change");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("refused");
    QTest::newRow("add: the same product, type and kind") << false << "Сварка" << 0 << true;
    QTest::newRow("add: another kind") << false << "Сварка" << 1 << false;
    QTest::newRow("add: another type") << false << "Резка" << 0 << false;
    // The check must leave out the row being edited; otherwise saving an operation unchanged would
    // be refused as a duplicate of itself.
    QTest::newRow("change: to its own values") << true << "Сварка" << 0 << false;
    QTest::newRow("change: to another operation's values") << true << "Резка" << 1 << true;
    QTest::newRow("change: to new values") << true << "Резка" << 0 << false;
}

void TestOperationEditor::duplicateCheck() {
    QFETCH(bool, change);
    QFETCH(QString, type);
    QFETCH(int, kind);
    QFETCH(bool, refused);
    ProgramFixture program;
    // With no kind given the operation gets kind 0, as the count of Сварка with kind 0 further
    // down relies on.
    const int welding = addPricedOperation(program.db, QStringLiteral("КР-1"), QStringLiteral("Сварка"), {3.0});
    addPricedOperation(program.db, QStringLiteral("КР-1"), QStringLiteral("Резка"), {2.0}, 1);
    const int product = productId(program.db, QStringLiteral("КР-1"));
    const int typeId = operationTypeId(program.db, type);
    const int before = count(program.db, QStringLiteral("accounts_dep.oper"));
    // Only the editor's own check may refuse a taken combination here.
    program.db.dropUniqueGuard(QStringLiteral("accounts_dep.oper"), QStringLiteral("oper_type_kind_product_key"));
    openFromMenu(Form4);
    // A change acts on the list's current record. Резка sorts before Сварка, so without this step
    // the editor would open on the wrong operation.
    QVERIFY(DataModule6->Oper.locate(QStringLiteral("id"), welding));

    // Taken inside the handler, because the handler may close the editor itself, and after that
    // its visibility no longer tells a save from a refusal.
    bool closedBySave = false;
    whenModalOpens([&](QWidget*) {
        if (!change) {
            // "Добавить" empties the names; the pickers write them back with their ids.
            Form10->Edit1->setText(QStringLiteral("КР-1"));
            Form10->ProductId = product;
            typeText(Form10->Edit3, QStringLiteral("1"));
        }
        // The name and its id must change together, as a pick would change them.
        Form10->Edit2->setText(type);
        Form10->OperTypeId = typeId;
        Form10->ComboBox1->setCurrentIndex(kind);
        QTest::mouseClick(Form10->Button1, Qt::LeftButton);
        closedBySave = !Form10->isVisible();
        // After a refusal the editor is still open and modal. Without reject() the click that
        // opened it would not return.
        if (!closedBySave)
            Form10->reject();
    });
    QTest::mouseClick(change ? Form4->Button2 : Form4->Button1, Qt::LeftButton);

    // A save closes the editor and a refusal does not, so the two flags are opposites.
    QCOMPARE(closedBySave, !refused);
    if (refused) {
        QCOMPARE(program.messages.texts(), QStringList{QStringLiteral("Операция с такими параметрами уже заведена!")});
        QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка"));
        QCOMPARE(count(program.db, QStringLiteral("accounts_dep.oper")), before);
        // Exactly one row catches both failures: an add that slipped through would make 2, and a
        // change that went through would make 0.
        QCOMPARE(operationsOf(program.db, product, operationTypeId(program.db, QStringLiteral("Сварка")), 0), 1);
    } else {
        QVERIFY(program.messages.shown().isEmpty());
        // An add takes the count from 2 to 3, while a change leaves it at 2.
        QCOMPARE(count(program.db, QStringLiteral("accounts_dep.oper")), before + (change ? 0 : 1));
        QCOMPARE(operationsOf(program.db, product, typeId, kind), 1);
        // Looking the row up by its old id shows that the change updated it in place and did not
        // replace it with a new row.
        if (change)
            QCOMPARE(program.db.scalar(QStringLiteral("select vid from accounts_dep.oper where id = :id"), {{"id", welding}})
                         .toInt(),
                     typeId);
        // The list starts again at its first row.
        QCOMPARE(DataModule6->Oper.recNo(), 1);
    }
    closeAfter(Form4);
}

void TestOperationEditor::changeKeepsTheOperationsOwnPrice() {
    ProgramFixture program;
    const int operation = addPricedOperation(program.db, QStringLiteral("КР-1"), QStringLiteral("Сварка"), {3.0, 2.5});
    // 9.5 matches neither norm (3.0 and 2.5), so overwriting the column with a norm price would
    // show up below.
    program.db.exec(QStringLiteral("update accounts_dep.oper set cena_new = 9.5 where id = :id"), {{"id", operation}});
    openFromMenu(Form4);

    // Starts as true, so the check after the click fails as well if the handler did not run.
    bool priceAsked = true;
    whenModalOpens([&](QWidget*) {
        priceAsked = Form10->Edit3->isVisible();
        QCOMPARE(Form10->Edit1->text(), QStringLiteral("КР-1"));
        QCOMPARE(Form10->Edit2->text(), QStringLiteral("Сварка"));
        // Moves the kind from 0 to 1, the single value this change alters.
        QTest::keyClick(Form10->ComboBox1, Qt::Key_Down);
        QTest::keyClick(Form10, Qt::Key_Return);  // "Записать" is the default button
    });
    QTest::mouseClick(Form4->Button2, Qt::LeftButton);

    QVERIFY(!priceAsked);
    QVERIFY(!Form10->isVisible());
    QCOMPARE(program.db.scalar(QStringLiteral("select naimen from accounts_dep.oper where id = :id"), {{"id", operation}})
                 .toInt(),
             1);
    QCOMPARE(program.db.scalar(QStringLiteral("select cena_new from accounts_dep.oper where id = :id"), {{"id", operation}})
                 .toDouble(),
             9.5);
    // Its norms are not touched.
    QCOMPARE(program.db.scalar(QStringLiteral("select count(*) from accounts_dep.norm where o_id = :id"), {{"id", operation}})
                 .toInt(),
             2);
    // The list must already show the name of kind 1, which proves that it was read again after the
    // save.
    QCOMPARE(DataModule6->Oper.value(QStringLiteral("nmn")).toString(), QStringLiteral("Заготовки"));
    closeAfter(Form4);
}

void TestOperationEditor::operationAndFirstNormGoInTogether() {
    ProgramFixture program;
    const int product = productId(program.db, QStringLiteral("ПЛ-7"));
    const int type = operationTypeId(program.db, QStringLiteral("Гибка"));
    // The server refuses this one norm, after the operation's own row went in.
    program.db.exec(QStringLiteral(
        "create function public.refuse_price_13() returns trigger language plpgsql as $body$"
        " begin if new.price = 13 then raise exception 'цена 13 не принимается'; end if; return new; end $body$"));
    // A row trigger before the insert aborts the statement for price 13 and passes other prices on
    // unchanged, so the failure falls between the two writes.
    program.db.exec(QStringLiteral("create trigger refuse_price_13 before insert on accounts_dep.norm"
                                   " for each row execute function public.refuse_price_13()"));
    showForAdding(QStringLiteral("ПЛ-7"), product, QStringLiteral("Гибка"), type);
    typeText(Form10->Edit3, QStringLiteral("13"));

    QTest::mouseClick(Form10->Button1, Qt::LeftButton);
    QCOMPARE(program.messages.shown().size(), 1);
    QVERIFY2(program.messages.last().text.contains(QStringLiteral("цена 13 не принимается")),
             qPrintable(program.messages.last().text));
    QVERIFY(Form10->isVisible());
    // Zero operations here means that the first insert was rolled back along with the refused
    // norm; an operation without a norm must not remain.
    QCOMPARE(count(program.db, QStringLiteral("accounts_dep.oper")), 0);
    QCOMPARE(count(program.db, QStringLiteral("accounts_dep.norm")), 0);

    // The same editor, with a price the server takes, then writes both.
    Form10->Edit3->clear();
    typeText(Form10->Edit3, QStringLiteral("12"));
    QTest::mouseClick(Form10->Button1, Qt::LeftButton);
    // Success on the second try also shows that the failed transaction was ended. PostgreSQL
    // refuses further statements in an aborted transaction until it is rolled back.
    QVERIFY(!Form10->isVisible());
    QCOMPARE(operationsOf(program.db, product, type, 0), 1);
    QCOMPARE(count(program.db, QStringLiteral("accounts_dep.norm")), 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestOperationEditor)
#include "tst_operation_editor.moc"

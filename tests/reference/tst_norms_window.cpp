/*
 * Drives the norms window through its grid with real clicks and keys, then compares three things:
 * the cells shown, the rows stored in the database and the messages raised. A test makes a
 * ProgramFixture, adds its rows through Norms, and only then calls openNormsOf, because the window
 * reads its rows when its dataset opens. typeIntoCell leaves the cell editor open, so the test
 * itself chooses how the edit ends: Tab, Enter, Esc, a button or closing the window. The
 * operations list stays open beneath, and its current row decides whose norms are shown.
 */
#include "core/data_module.h"
#include "windows/forms.h"
#include "list_openers.h"
#include "test_floor.h"
#include "program_fixture.h"
#include "reference/norm_grid.h"
#include "reference/norms_window.h"
#include "reference/operation_list.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace testing;
using namespace list_openers;
using namespace test_floor;

namespace {

// The numbers are the grid's own column positions, so they serve for cells, for header texts and
// for working out where Tab goes next.
enum NormColumn { NormaColumn = 0, PriceColumn = 1, PrizeColumn = 2 };

// The operation under test has three norms, stored out of their order; another
// operation's norm must never show beside them.
struct Norms {
    int operation = 0;
    int other = 0;
    // Row ids, named after the "Норматив" value each row starts with. In the sorted grid norm10,
    // norm20 and norm30 begin at rows 0, 1 and 2.
    int norm10 = 0, norm20 = 0, norm30 = 0;

    // The rows go in as 30, 10, 20, so neither insertion order nor price order (4.80, 5.20, 6.00)
    // matches the order by norm. The other operation shares the product and has norm 15, which
    // would appear between 10 and 20 if the rows were not limited to one operation. The table
    // holds four norms in all, the figure the later counts start from.
    explicit Norms(TestDatabase& db) {
        const int product = productId(db, QStringLiteral("КР-100"));
        operation = addOperation(db, product, operationTypeId(db, QStringLiteral("Сварка")));
        other = addOperation(db, product, operationTypeId(db, QStringLiteral("Покраска")));
        norm30 = addNorm(db, operation, 5.20, 30, 3);
        norm10 = addNorm(db, operation, 4.80, 10, 1);
        norm20 = addNorm(db, operation, 6.00, 20, 2);
        addNorm(db, other, 1.0, 15);
    }
};

NormGrid* grid() { return Form22->DBGrid1; }

// The text as displayed, not the stored value: a price of 4.8 reads "4,80" here.
QString cell(int row, int column) { return grid()->model()->index(row, column).data().toString(); }

// Takes in the empty row kept for a new norm, which is why the expected lists end with "".
QStringList column(int column) {
    QStringList texts;
    for (int row = 0; row < grid()->model()->rowCount(); ++row)
        texts.append(cell(row, column));
    return texts;
}

// The operations list from the menu, on the operation's row, and the norms window
// opened over it as the list opens it, but without blocking.
void openNormsOf(int operation) {
    openFromMenu(Form4);
    // The norms are chosen by the current row of Oper, so the list has to be on the operation
    // before o_id is read from it.
    QVERIFY(DataModule6->Oper.locate(QStringLiteral("id"), operation));
    // Some tests open the window more than once; closing first makes the open below run with the
    // o_id set here and read the rows afresh.
    Form22->norm.close();
    Form22->norm.setParam(QStringLiteral("o_id"), DataModule6->Oper.value(QStringLiteral("id")));
    Form22->norm.open();
    Form22->show();
}

// visualRect gives viewport coordinates, so the click goes to the viewport and not to the grid
// widget itself.
void clickCell(int row, int column) {
    const QRect rect = grid()->visualRect(grid()->model()->index(row, column));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rect.center());
}

// The cell editor that is open now.
QLineEdit* openEditor() {
    // Editors are found by object name, and a hidden one is passed over, since only a visible one
    // is taking input. The result is null when no cell is being edited.
    for (QLineEdit* edit : grid()->findChildren<QLineEdit*>(QStringLiteral("InplaceEditor")))
        if (edit->isVisible())
            return edit;
    return nullptr;
}

// Goes to the cell (with a click, unless the grid is on it already: a click on the
// current cell starts editing after the double-click time), starts editing it with F2
// and replaces its text as typed (long texts pasted); the editor stays open.
QLineEdit* typeIntoCell(int row, int column, const QString& text) {
    if (grid()->currentIndex() != grid()->model()->index(row, column))
        clickCell(row, column);
    QTest::keyClick(grid(), Qt::Key_F2);
    // Null when F2 started no editing; callers check for this before they send any keys.
    QLineEdit* editor = openEditor();
    if (!editor)
        return nullptr;
    // With everything selected, the first key or the paste replaces the old text. An empty text
    // needs its own Backspace, because typeText would send no key at all and the old value would
    // stay.
    editor->selectAll();
    if (text.size() > 100)
        pasteText(editor, text);
    else if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    else
        typeText(editor, text);
    return editor;
}

// A column name cannot be bound as a parameter, so it is put into the statement text, while the id
// is bound. For a deleted row the result holds no value, which the delete test relies on.
QVariant normValue(TestDatabase& db, int id, const QString& field) {
    return db.scalar(QStringLiteral("select %1 from accounts_dep.norm where id = :id").arg(field), {{"id", id}});
}

}  // namespace

// The norms window over a real database: in-place editing, the rows stored as their
// cells are left, refusals of bad values, delete that keeps the last norm, and the save
// that refreshes the operations list.
class TestNormsWindow : public QObject {
    Q_OBJECT
private slots:

    void showsTheOperationsNormsInOrder();
    void doubleClickWithPricesTickedOpensNorms();
    void leavingACellStoresTheRow_data();
    void leavingACellStoresTheRow();
    void changedNormMovesToItsPlace();
    void badValuesAreRefused_data();
    void badValuesAreRefused();
    void rowTheServerRefusesStaysAsTyped();
    void appendedRowBelongsToTheOperation_data();
    void appendedRowBelongsToTheOperation();
    void saveRefreshesOperationsListOnTheSameRow();
    void deleteKeepsTheLastNorm();
    void closeBoxDropsThePendingChange();
};

void TestNormsWindow::showsTheOperationsNormsInOrder() {
    ProgramFixture program;
    Norms norms(program.db);
    openNormsOf(norms.operation);
    // Watches the model for the rest of the test and reports broken indexes or wrong row signals
    // as test failures.
    QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Sorted by "Норматив", prices with two or three decimals, then the row for a new norm.
    QCOMPARE(column(NormaColumn), (QStringList{"10", "20", "30", ""}));
    QCOMPARE(column(PriceColumn), (QStringList{"4,80", "6,00", "5,20", ""}));
    QCOMPARE(column(PrizeColumn), (QStringList{"1", "2", "3", ""}));
    QCOMPARE(grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Норматив"));
    QCOMPARE(grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Цена"));
    QCOMPARE(grid()->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Премия, %"));
    // Vertical header 3 belongs to the fourth row, the one for a new norm, which is marked "*" and
    // has no number.
    QCOMPARE(grid()->model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("*"));

    // Changed behind the window's back, so the new price can only show after a reopening. The
    // third decimal of 4.125 must be kept, while 4.8 is filled up to "4,80".
    program.db.exec(QStringLiteral("update accounts_dep.norm set price = 4.125 where id = :id"), {{"id", norms.norm20}});
    Form22->close();
    openNormsOf(norms.operation);
    QCOMPARE(cell(1, PriceColumn), QStringLiteral("4,125"));
}

void TestNormsWindow::doubleClickWithPricesTickedOpensNorms() {
    ProgramFixture program;
    Norms norms(program.db);
    openFromMenu(Form4);
    QVERIFY(DataModule6->Oper.locate(QStringLiteral("id"), norms.other));
    // recNo counts from 1 and the grid's rows from 0.
    const int row = DataModule6->Oper.recNo() - 1;
    // Aims near the left edge at half height, where the box itself is; the middle of a wide check
    // box may lie outside its clickable part.
    QTest::mouseClick(Form4->CheckBox1, Qt::LeftButton, {}, QPoint(4, Form4->CheckBox1->height() / 2));
    QVERIFY(Form4->CheckBox1->isChecked());

    QStringList shown;
    // Set before the double click, which does not return until the norms window closes. The column
    // is read inside the handler, while the window is open; if it never opens, the list stays
    // empty and the comparison below fails.
    whenModalOpens([&](QWidget* window) {
        shown = column(NormaColumn);
        QCOMPARE(window, static_cast<QWidget*>(Form22));
        QTest::mouseClick(Form22->Button1, Qt::LeftButton);
    });
    doubleClickRow(Form4, row);
    QCOMPARE(shown, (QStringList{"15", ""}));
    QVERIFY(!Form22->isVisible());
}

// The stored value and the shown text are separate columns because they differ: "7.5" is stored as
// 7.5 and shown as "7,50". Both comma and point are accepted when typing.
void TestNormsWindow::leavingACellStoresTheRow_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("price, comma") << int(PriceColumn) << "7,25" << "price" << QVariant(7.25) << "7,25";
    QTest::newRow("price, point") << int(PriceColumn) << "7.5" << "price" << QVariant(7.5) << "7,50";
    QTest::newRow("price, three decimals") << int(PriceColumn) << "4,125" << "price" << QVariant(4.125) << "4,125";
    QTest::newRow("bonus") << int(PrizeColumn) << "12" << "prize" << QVariant(12) << "12";
}

void TestNormsWindow::leavingACellStoresTheRow() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    ProgramFixture program;
    Norms norms(program.db);
    openNormsOf(norms.operation);

    // Row 1 is norm20, with price 6.00 and bonus 2, which gives the two old values expected below.
    QLineEdit* editor = typeIntoCell(1, column, typed);
    QVERIFY(editor);
    // Typed but not left: nothing is written yet.
    QCOMPARE(normValue(program.db, norms.norm20, field).toDouble(), column == PriceColumn ? 6.0 : 2.0);
    QTest::keyClick(editor, Qt::Key_Tab);

    // Both sides are compared as doubles, so one line serves the price and the whole-number bonus.
    QCOMPARE(normValue(program.db, norms.norm20, field).toDouble(), stored.toDouble());
    QCOMPARE(cell(1, column), shown);
    // Tab goes on to the next cell, from the last column to the next row.
    QCOMPARE(grid()->currentIndex().row(), column + 1 < 3 ? 1 : 2);
    // From the price in row 1, Tab goes to row 1, column 2; from the bonus, the last column, it
    // goes to row 2, column 0.
    QCOMPARE(grid()->currentIndex().column(), column + 1 < 3 ? column + 1 : 0);
    QVERIFY(program.messages.shown().isEmpty());
    // Nothing else changed.
    QCOMPARE(normValue(program.db, norms.norm10, QStringLiteral("price")).toDouble(), 4.8);
    QCOMPARE(normValue(program.db, norms.norm20, QStringLiteral("norma")).toInt(), 20);
}

void TestNormsWindow::changedNormMovesToItsPlace() {
    ProgramFixture program;
    Norms norms(program.db);
    openNormsOf(norms.operation);
    QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Turning 10 into 25 puts this norm between 20 and 30, so its row moves from 0 to 1 while the
    // edit is being finished.
    QLineEdit* editor = typeIntoCell(0, NormaColumn, QStringLiteral("25"));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(normValue(program.db, norms.norm10, QStringLiteral("norma")).toInt(), 25);
    QCOMPARE(column(NormaColumn), (QStringList{"20", "25", "30", ""}));
    // The grid went on with the norm to its place, into its next cell, still editing.
    QCOMPARE(grid()->currentIndex().row(), 1);
    QCOMPARE(grid()->currentIndex().column(), int(PriceColumn));
    QLineEdit* next = openEditor();
    QVERIFY(next);
    // The editor offers the price without the filled-up decimals, "4,8", where the cell shows
    // "4,80".
    QCOMPARE(next->text(), QStringLiteral("4,8"));
    // Nothing is selected here on purpose: the 9 replaces the old price only if the editor opened
    // with its text selected. Otherwise it would be added to "4,8" and the stored price would not
    // be 9.
    typeText(next, QStringLiteral("9"));
    QTest::keyClick(next, Qt::Key_Tab);
    QCOMPARE(normValue(program.db, norms.norm10, QStringLiteral("price")).toDouble(), 9.0);
}

// The cases cover text that is no number, a negative price, an emptied price, a fraction where a
// whole number is needed, and 99999999999, which does not fit a 32-bit integer.
void TestNormsWindow::badValuesAreRefused_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::newRow("price, letters") << int(PriceColumn) << "abc";
    QTest::newRow("price, negative") << int(PriceColumn) << "-3";
    QTest::newRow("price, emptied") << int(PriceColumn) << "";
    QTest::newRow("price, statement") << int(PriceColumn) << "0; delete from accounts_dep.norm";
    QTest::newRow("price, pasted block") << int(PriceColumn) << QString(3000, u'7');
    QTest::newRow("norm, fraction") << int(NormaColumn) << "2,5";
    QTest::newRow("norm, too large") << int(NormaColumn) << "99999999999";
    QTest::newRow("bonus, letters") << int(PrizeColumn) << "пять";
}

void TestNormsWindow::badValuesAreRefused() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    ProgramFixture program;
    Norms norms(program.db);
    openNormsOf(norms.operation);
    const QString before = cell(1, column);

    QLineEdit* editor = typeIntoCell(1, column, typed);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Tab);

    // Exactly one message for one bad value, and its text must name the column by its header.
    QCOMPARE(program.messages.shown().size(), 1);
    QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка"));
    QCOMPARE(program.messages.last().icon, QMessageBox::Critical);
    QVERIFY2(program.messages.last().text.contains(grid()->model()->headerData(column, Qt::Horizontal).toString()),
             qPrintable(program.messages.last().text));
    // A value refused by the window goes back to the old text, unlike one refused by the server,
    // which stays in the cell as typed.
    QCOMPARE(cell(1, column), before);
    QCOMPARE(normValue(program.db, norms.norm20, QStringLiteral("price")).toDouble(), 6.0);
    QCOMPARE(normValue(program.db, norms.norm20, QStringLiteral("norma")).toInt(), 20);
    QCOMPARE(normValue(program.db, norms.norm20, QStringLiteral("prize")).toInt(), 2);
    QCOMPARE(count(program.db, QStringLiteral("accounts_dep.norm")), 4);

    // "Сохранить" with the bad text still in its cell keeps the window open to correct it.
    program.messages.clear();
    // Clicking the button both leaves the cell and asks for a save, yet the bad value may be
    // reported only once.
    QVERIFY(typeIntoCell(1, column, typed));
    QTest::mouseClick(Form22->Button1, Qt::LeftButton);
    QCOMPARE(program.messages.shown().size(), 1);
    QVERIFY(Form22->isVisible());
    QCOMPARE(count(program.db, QStringLiteral("accounts_dep.norm")), 4);
}

void TestNormsWindow::rowTheServerRefusesStaysAsTyped() {
    ProgramFixture program;
    Norms norms(program.db);
    // Stands in for a refusal only the server can make: 13 is a valid price to the window, and the
    // trigger raises an error on it. It fires on updates alone and lets other prices through, so
    // 14 can be stored afterwards.
    program.db.exec(QStringLiteral(
        "create function public.refuse_price_13() returns trigger language plpgsql as $body$"
        " begin if new.price = 13 then raise exception 'цена 13 не принимается'; end if; return new; end $body$"));
    program.db.exec(QStringLiteral("create trigger refuse_price_13 before update on accounts_dep.norm"
                                   " for each row execute function public.refuse_price_13()"));
    openNormsOf(norms.operation);

    QLineEdit* editor = typeIntoCell(1, PriceColumn, QStringLiteral("13"));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(program.messages.shown().size(), 1);
    QVERIFY2(program.messages.last().text.contains(QStringLiteral("цена 13 не принимается")),
             qPrintable(program.messages.last().text));
    QCOMPARE(normValue(program.db, norms.norm20, QStringLiteral("price")).toDouble(), 6.0);
    // The grid is back on the refused cell, which still shows what was typed.
    QCOMPARE(grid()->currentIndex(), grid()->model()->index(1, PriceColumn));
    QCOMPARE(cell(1, PriceColumn), QStringLiteral("13,00"));

    editor = typeIntoCell(1, PriceColumn, QStringLiteral("14"));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    // The messages were not cleared, so a count still at 1 means the second attempt raised none.
    QCOMPARE(program.messages.shown().size(), 1);
    QCOMPARE(normValue(program.db, norms.norm20, QStringLiteral("price")).toDouble(), 14.0);
}

void TestNormsWindow::appendedRowBelongsToTheOperation_data() {
    QTest::addColumn<bool>("bySave");
    QTest::newRow("stored by leaving its last cell") << false;
    QTest::newRow("stored by Сохранить without leaving it") << true;
}

void TestNormsWindow::appendedRowBelongsToTheOperation() {
    QFETCH(bool, bySave);
    ProgramFixture program;
    Norms norms(program.db);
    openNormsOf(norms.operation);
    QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Row 3 is the empty row after the three norms. Its norm of 15 sorts between 10 and 20, so the
    // stored row ends up at row 1.
    QLineEdit* editor = typeIntoCell(3, NormaColumn, QStringLiteral("15"));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    // Leaving the first cell of the new row stores it already, with its other cells at 0.
    const QVariant id = program.db.scalar(
        QStringLiteral("select id from accounts_dep.norm where o_id = :o and norma = 15"), {{"o", norms.operation}});
    QVERIFY(id.isValid() && !id.isNull());
    QCOMPARE(column(NormaColumn), (QStringList{"10", "15", "20", "30", ""}));
    QCOMPARE(grid()->currentIndex().row(), 1);
    QCOMPARE(grid()->currentIndex().column(), int(PriceColumn));

    // Tab has already opened the price editor of the moved row, so typing goes on there without
    // another click or F2.
    editor = openEditor();
    QVERIFY(editor);
    editor->selectAll();
    typeText(editor, QStringLiteral("3,5"));
    if (bySave)
        QTest::mouseClick(Form22->Button1, Qt::LeftButton);
    else
        QTest::keyClick(editor, Qt::Key_Tab);

    // The user never enters o_id; the new row has to take it from the operation the window was
    // opened for.
    QCOMPARE(normValue(program.db, id.toInt(), QStringLiteral("o_id")).toInt(), norms.operation);
    QCOMPARE(normValue(program.db, id.toInt(), QStringLiteral("price")).toDouble(), 3.5);
    QCOMPARE(count(program.db, QStringLiteral("accounts_dep.norm")), 5);
    QVERIFY(program.messages.shown().isEmpty());
    if (bySave) {
        QVERIFY(!Form22->isVisible());
        // In the operations list, norma is the number of the operation's norms, now 3 + 1 = 4, and
        // cena is their lowest price: 3.5 out of 4.80, 3.50, 6.00 and 5.20.
        QCOMPARE(DataModule6->Oper.value(QStringLiteral("norma")).toInt(), 4);
        QCOMPARE(DataModule6->Oper.value(QStringLiteral("cena")).toDouble(), 3.5);
    } else {
        QCOMPARE(column(PriceColumn), (QStringList{"4,80", "3,50", "6,00", "5,20", ""}));
    }
}

void TestNormsWindow::saveRefreshesOperationsListOnTheSameRow() {
    ProgramFixture program;
    // Rows before and after the operation, so that "the same row" means something.
    addPricedOperation(program.db, QStringLiteral("АБ-1"), QStringLiteral("Резка"), {2.0});
    Norms norms(program.db);
    addPricedOperation(program.db, QStringLiteral("ЯЯ-9"), QStringLiteral("Резка"), {3.0});
    openNormsOf(norms.operation);
    const int row = DataModule6->Oper.recNo();
    QCOMPARE(row, 3);  // АБ-1, КР-100 Покраска, КР-100 Сварка, ЯЯ-9
    QCOMPARE(DataModule6->Oper.value(QStringLiteral("norma")).toInt(), 3);
    // Column 2 of the operations list shows the base price, the lowest of 4.80, 6.00 and 5.20.
    QCOMPARE(Form4->DBGrid1->model()->index(row - 1, 2).data().toString(), QStringLiteral("4,8"));

    // The lowest price goes: the next lowest becomes the base price.
    QLineEdit* editor = typeIntoCell(0, PriceColumn, QStringLiteral("6,5"));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::mouseClick(Form22->Button1, Qt::LeftButton);

    QVERIFY(!Form22->isVisible());
    QCOMPARE(DataModule6->Oper.recNo(), row);
    QCOMPARE(DataModule6->Oper.value(QStringLiteral("id")).toInt(), norms.operation);
    QCOMPARE(Form4->DBGrid1->currentIndex().row(), row - 1);
    // With 4.80 raised to 6.50, the lowest of 6.50, 6.00 and 5.20 is 5.20. Column 7, the number of
    // norms, stays at 3 because no row was added or removed.
    QCOMPARE(Form4->DBGrid1->model()->index(row - 1, 2).data().toString(), QStringLiteral("5,2"));
    QCOMPARE(Form4->DBGrid1->model()->index(row - 1, 7).data().toString(), QStringLiteral("3"));
}

void TestNormsWindow::deleteKeepsTheLastNorm() {
    ProgramFixture program;
    Norms norms(program.db);
    // Leaves two norms, so a single delete brings the operation down to its last one.
    program.db.exec(QStringLiteral("delete from accounts_dep.norm where id = :id"), {{"id", norms.norm30}});
    openNormsOf(norms.operation);
    QCOMPARE(column(NormaColumn), (QStringList{"10", "20", ""}));

    // Two norms: the current one goes at once, without a question.
    clickCell(0, PriceColumn);
    QTest::mouseClick(Form22->Button2, Qt::LeftButton);
    QVERIFY(program.messages.shown().isEmpty());
    QCOMPARE(column(NormaColumn), (QStringList{"20", ""}));
    // A query that finds no row may give an invalid or a null value; either one means the norm is
    // gone.
    QVERIFY(!normValue(program.db, norms.norm10, QStringLiteral("id")).isValid() ||
            normValue(program.db, norms.norm10, QStringLiteral("id")).isNull());

    // The last one stays, whatever row the grid is on.
    for (int row : {0, 1}) {
        clickCell(row, NormaColumn);
        QTest::mouseClick(Form22->Button2, Qt::LeftButton);
        QCOMPARE(column(NormaColumn), (QStringList{"20", ""}));
    }
    // Counted for this operation only, since the other operation's norm is still in the table.
    QCOMPARE(program.db.scalar(QStringLiteral("select count(*) from accounts_dep.norm where o_id = :o"),
                               {{"o", norms.operation}})
                 .toInt(),
             1);
    QVERIFY(program.messages.shown().isEmpty());

    // A pending change of the last norm is stored by the refresh that follows.
    QVERIFY(typeIntoCell(0, PrizeColumn, QStringLiteral("9")));
    QTest::mouseClick(Form22->Button2, Qt::LeftButton);
    QCOMPARE(normValue(program.db, norms.norm20, QStringLiteral("prize")).toInt(), 9);
    QCOMPARE(cell(0, PrizeColumn), QStringLiteral("9"));
}

void TestNormsWindow::closeBoxDropsThePendingChange() {
    ProgramFixture program;
    Norms norms(program.db);
    openNormsOf(norms.operation);
    const int operationsRow = DataModule6->Oper.recNo();

    // Row 2 is norm30 at 5.20. The typed 1 is still in the open editor when the window closes, so
    // it must not reach the database.
    QVERIFY(typeIntoCell(2, PriceColumn, QStringLiteral("1")));
    Form22->close();
    QCOMPARE(normValue(program.db, norms.norm30, QStringLiteral("price")).toDouble(), 5.2);
    QCOMPARE(DataModule6->Oper.recNo(), operationsRow);

    openNormsOf(norms.operation);
    QCOMPARE(column(PriceColumn), (QStringList{"4,80", "6,00", "5,20", ""}));
    // Enter in a cell ends its editing; the next Enter saves. So does Esc outside a cell editor.
    QVERIFY(typeIntoCell(2, PriceColumn, QStringLiteral("8")));
    // This Enter goes to the cell editor and the next to the grid, because the same key means
    // something different in each.
    QTest::keyClick(openEditor(), Qt::Key_Return);
    QVERIFY(Form22->isVisible());
    QVERIFY(!openEditor());
    QTest::keyClick(grid(), Qt::Key_Return);
    QVERIFY(!Form22->isVisible());
    QCOMPARE(normValue(program.db, norms.norm30, QStringLiteral("price")).toDouble(), 8.0);

    openNormsOf(norms.operation);
    QLineEdit* editor = typeIntoCell(2, PrizeColumn, QStringLiteral("4"));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Escape);  // leaves the cell editor as it was
    QVERIFY(Form22->isVisible());
    // The first Esc dropped the typed 4, so the save made by this one finds nothing changed and
    // the bonus stays 3.
    QTest::keyClick(grid(), Qt::Key_Escape);
    QVERIFY(!Form22->isVisible());
    QCOMPARE(normValue(program.db, norms.norm30, QStringLiteral("prize")).toInt(), 3);
}

QTEST_MAIN(TestNormsWindow)
#include "tst_norms_window.moc"

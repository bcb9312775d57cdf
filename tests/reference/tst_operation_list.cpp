/*
 * Exercises the operations list, Form4, from filling the database to what the grid, the pick
 * result, the messages and the exported workbook show. Each test adds its rows before the list is
 * opened, by openFromMenu for browsing or by openForPick for choosing an operation. The grid and
 * DataModule6->Oper present the same records, but grid rows count from 0 and record numbers from
 * 1. In pick mode the result is read from Form4->picked() after the window has closed. The forms
 * are shared between the tests, so each test ends with closeAfter.
 */
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/settings.h"
#include "rules/prices.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "list_openers.h"
#include "test_floor.h"
#include "program_fixture.h"
#include "reference/norm_grid.h"
#include "reference/norms_window.h"
#include "reference/operation_editor.h"
#include "reference/operation_list.h"
#include "reports/excel_export.h"
#include "xlsx_reader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace testing;
using namespace list_openers;
using namespace test_floor;

namespace {

// Finds the column by its dataset field, so the tests do not depend on the column order, and
// returns the text as displayed. An unknown field gives a text that names it, which then appears
// in the failed comparison.
QString shown(int row, const QString& field) {
    const auto* model = Form4->DBGrid1->datasetModel();
    for (int c = 0; c < model->columns().size(); ++c)
        if (model->columns()[c].field == field)
            return model->index(row, c).data().toString();
    return QStringLiteral("no column %1").arg(field);
}

// Hidden files are listed too, so a leftover hidden file in the export folder would spoil the
// expected count of one.
QStringList exportFiles() {
    return QDir(app::settings::exportFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// The operations list over a real database: which operations it shows and how, the
// search, the double click in each mode, the pick into the record editor with the
// price multipliers, the delete, and the price list written into a workbook.
class TestOperationList : public QObject {
    Q_OBJECT
private slots:
    void showsPricedOperationsWithLowestPriceAndCount();
    void columnsFitTheWindow();
    void searchesByTheBeginningOfTheMark();
    void doubleClick_data();
    void doubleClick();
    void pickHandsBackTheBasePrice_data();
    void pickHandsBackTheBasePrice();
    void pickFromAnEmptyListHandsBackNothing();
    void deleteAsksFirst();
    void priceListWorkbook();
    void priceListWhenTheSpreadsheetCannotStart();
};

// The operations are added out of order on purpose, so the order in the grid has to come from the
// list's own sorting.
void TestOperationList::showsPricedOperationsWithLowestPriceAndCount() {
    ProgramFixture program;
    addPricedOperation(program.db, QStringLiteral("Б-2"), QStringLiteral("Сварка"), {5.20, 4.80, 6.00});
    addPricedOperation(program.db, QStringLiteral("А-1"), QStringLiteral("Сварка"), {7.0}, 1);
    addPricedOperation(program.db, QStringLiteral("А-1"), QStringLiteral("Сварка"), {2.125});
    addPricedOperation(program.db, QStringLiteral("А-1"), QStringLiteral("Резка"), {3.0});
    // This operation gets no norm, and that alone must keep it out of the list.
    addOperation(program.db, productId(program.db, QStringLiteral("А-0")), operationTypeId(program.db, QStringLiteral("Резка")));

    openFromMenu(Form4);
    // The operation without norms is missing; the rest by mark, type and kind.
    QCOMPARE(Form4->DBGrid1->model()->rowCount(), 4);
    const QStringList marks{shown(0, "marka"), shown(1, "marka"), shown(2, "marka"), shown(3, "marka")};
    QCOMPARE(marks, (QStringList{"А-1", "А-1", "А-1", "Б-2"}));
    QCOMPARE(shown(0, "vid"), QStringLiteral("Резка"));
    // Rows 1 and 2 share mark and type, so the kind decides: kind 0 comes before kind 1 although
    // it was added later.
    QCOMPARE(shown(1, "nmn"), QStringLiteral("Готовая продукция"));
    QCOMPARE(shown(2, "nmn"), QStringLiteral("Заготовки"));
    QCOMPARE(shown(3, "norma"), QStringLiteral("3"));
    // The lowest of 5.20, 4.80 and 6.00, shown with a decimal comma and without the trailing zero.
    // The next two lines show that three decimals are kept and a whole number gets no comma.
    QCOMPARE(shown(3, "cena"), QStringLiteral("4,8"));
    QCOMPARE(shown(1, "cena"), QStringLiteral("2,125"));
    QCOMPARE(shown(2, "cena"), QStringLiteral("7"));
    const auto& header = *Form4->DBGrid1->model();
    QStringList titles;
    // The model also carries columns that the grid hides; just the visible titles are compared, in
    // model order.
    for (int c = 0; c < header.columnCount(); ++c)
        if (!Form4->DBGrid1->isColumnHidden(c))
            titles.append(header.headerData(c, Qt::Horizontal).toString());
    QCOMPARE(titles, (QStringList{"Марка", "Опреция", "Цена (min)", "Вид", "Нормы (шт.)"}));
    closeAfter(Form4);
}

// The columns take their widths (the mark the standard width of a 50-character field)
// and, at the window's own fixed size, show every title and every value whole with no
// horizontal scrolling.
void TestOperationList::columnsFitTheWindow() {
    ProgramFixture program;
    addPricedOperation(program.db, QStringLiteral("КЛ1304-120х60-ОЦ-Н2"), QStringLiteral("Гибка с зачисткой кромок"),
                       {1234.5678, 2.0}, 1);
    addPricedOperation(program.db, QStringLiteral("ПРД У-2"), QStringLiteral("Сварка"), {0.125});
    openFromMenu(Form4);
    // Equal minimum and maximum sizes fix the window, so the widths below have to work at this one
    // size.
    QCOMPARE(Form4->minimumSize(), QSize(865, 478));
    QCOMPARE(Form4->maximumSize(), QSize(865, 478));
    QCOMPARE(Form4->size(), QSize(865, 478));

    DataGrid* grid = Form4->DBGrid1;
    // The expected widths double as the list of visible columns. The mark's width is asked from
    // the grid because it is worked out by the grid and not written down as a number.
    const QMap<QString, int> widths{{"marka", grid->standardColumnWidth(50, QStringLiteral("Марка"))},
                                    {"vid", 243}, {"cena", 74}, {"nmn", 139}, {"norma", 76}};
    // sizeHintForColumn() is public in QAbstractItemView but protected in QTableView, so it is
    // called through the base class.
    const QAbstractItemView* view = grid;
    const auto& columns = grid->datasetModel()->columns();
    int total = 0;
    for (int c = 0; c < columns.size(); ++c) {
        const QString& field = columns[c].field;
        if (grid->isColumnHidden(c)) {
            // A hidden column must not be one of the expected ones.
            QVERIFY2(!widths.contains(field), qPrintable(field));
            continue;
        }
        // A visible column missing from the map would give an expected width of 0 and fail here,
        // so an extra column does not slip through.
        QCOMPARE(grid->columnWidth(c), widths.value(field));
        // The hints are the widths that the title and the widest value ask for. A column narrower
        // than either would cut its text.
        QVERIFY2(grid->horizontalHeader()->sectionSizeHint(c) <= grid->columnWidth(c), qPrintable(field));
        QVERIFY2(view->sizeHintForColumn(c) <= grid->columnWidth(c), qPrintable(field));
        total += grid->columnWidth(c);
    }
    // The mark's standard width: more than a short mark needs, about 50 digits.
    QVERIFY(widths.value("marka") >= 250);
    // The columns together must fit into the viewport, which is the grid without its frame and
    // headers. On failure the two numbers are printed.
    QVERIFY2(total <= grid->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(total).arg(grid->viewport()->width())));
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    closeAfter(Form4);
}

void TestOperationList::searchesByTheBeginningOfTheMark() {
    ProgramFixture program;
    addPricedOperation(program.db, QStringLiteral("КР-1"), QStringLiteral("Сварка"));
    addPricedOperation(program.db, QStringLiteral("кр-2"), QStringLiteral("Сварка"));
    addPricedOperation(program.db, QStringLiteral("ПЛ-1"), QStringLiteral("Крашение"));
    openFromMenu(Form4);

    typeText(Form4->Edit1, QStringLiteral("кр"));
    // The search text is in small letters and finds both КР-1 and кр-2, so case does not matter.
    QCOMPARE(shownValues(DataModule6->Oper, QStringLiteral("marka")), (QStringList{"КР-1", "кр-2"}));
    // The type's name is not searched, though "Крашение" begins with the text.
    QVERIFY(!shownValues(DataModule6->Oper, QStringLiteral("vid")).contains(QStringLiteral("Крашение")));
    // Blanks only count as no search text in this list.
    Form4->Edit1->clear();
    typeText(Form4->Edit1, QStringLiteral("  "));
    // All three operations are back, so two blanks were not taken as a mark to search for.
    QCOMPARE(DataModule6->Oper.recordCount(), 3);
    closeAfter(Form4);
}

// The Цены box matters in browse mode, where it chooses between norms and editor. In pick mode
// both settings lead to the pick.
void TestOperationList::doubleClick_data() {
    QTest::addColumn<bool>("pick");
    QTest::addColumn<bool>("prices");
    QTest::addColumn<QString>("opens");  // the window the double click leads to; empty = the pick
    QTest::newRow("browse, Цены ticked: the norms") << false << true << "Form22";
    QTest::newRow("browse, Цены unticked: the editor") << false << false << "Form10";
    QTest::newRow("pick, Цены ticked: the pick") << true << true << "";
    QTest::newRow("pick, Цены unticked: the pick") << true << false << "";
}

void TestOperationList::doubleClick() {
    QFETCH(bool, pick);
    QFETCH(bool, prices);
    QFETCH(QString, opens);
    ProgramFixture program;
    // Comes first in the list, so the double click on the second row shows that the clicked row is
    // used and not simply the first.
    addPricedOperation(program.db, QStringLiteral("А-1"), QStringLiteral("Резка"), {2.0});
    const int operation =
        addPricedOperation(program.db, QStringLiteral("Б-2"), QStringLiteral("Сварка"), {4.5, 3.5}, 1);
    if (pick)
        openForPick(Form4, true);
    else
        openFromMenu(Form4);
    Form4->CheckBox1->setChecked(prices);

    QString opened;
    QStringList norms;
    QString editorMark, editorTitle;
    int editorTag = 0, editorKind = -1;
    // A pick opens no further window, so a handler is registered just for the rows that expect
    // one.
    if (!opens.isEmpty()) {
        whenModalOpens([&](QWidget* window) {
            opened = window->objectName();
            if (window == Form22) {
                // Column 1 of the norms grid holds the price texts. They are copied now because
                // the window is closed before the comparison.
                for (int r = 0; r < Form22->DBGrid1->model()->rowCount(); ++r)
                    norms.append(Form22->DBGrid1->model()->index(r, 1).data().toString());
            } else if (window == Form10) {
                editorTitle = Form10->windowTitle();
                editorTag = Form10->Tag;
                editorMark = Form10->Edit1->text() + " / " + Form10->Edit2->text();
                editorKind = Form10->ComboBox1->currentIndex();
            }
            // Closing the window lets the double click below return.
            static_cast<QDialog*>(window)->reject();
        });
    }
    // Row 1 is the second row, Б-2, since the list sorts by mark.
    doubleClickRow(Form4, 1);

    QCOMPARE(opened, opens);
    if (opens == u"Form22") {
        // The norms window shows two decimals, unlike the list, and has one more row with an empty
        // price after the two norms.
        QCOMPARE(norms, (QStringList{"4,50", "3,50", ""}));
    } else if (opens == u"Form10") {
        QCOMPARE(editorTitle, QStringLiteral("Изменение данных о цене за операцию"));
        // Tag 2 is the editor's change mode.
        QCOMPARE(editorTag, 2);
        QCOMPARE(editorMark, QStringLiteral("Б-2 / Сварка"));
        QCOMPARE(editorKind, 1);
        // The ids must match the names shown, since a save would otherwise point the operation at
        // another product or type.
        QCOMPARE(Form10->ProductId, productId(program.db, QStringLiteral("Б-2")));
        QCOMPARE(Form10->OperTypeId, operationTypeId(program.db, QStringLiteral("Сварка")));
    } else {
        QVERIFY(!Form4->isVisible());
        // Checked before the result is read, because picked() is an optional and may be empty.
        QVERIFY(Form4->picked());
        QCOMPARE(Form4->picked()->operationId, operation);
        QCOMPARE(Form4->picked()->text, QStringLiteral("Б-2; Сварка; Заготовки"));
    }
    closeAfter(Form4);
}

// The expected prices start from the lowest norm, 7.0. A day off doubles it to 14.0, shift 3 gives
// 7.0 * 1.2 = 8.4, shift 4 gives 7.0 * 1.5 = 10.5, and shift 2 adds nothing. Day off and shift 3
// multiply together: 7.0 * 2 * 1.2 = 16.8.
void TestOperationList::pickHandsBackTheBasePrice_data() {
    QTest::addColumn<bool>("dayOff");
    QTest::addColumn<int>("shift");
    QTest::addColumn<double>("price");
    QTest::newRow("working day, shift 1") << false << 1 << 7.0;
    QTest::newRow("day off, shift 2") << true << 2 << 14.0;
    QTest::newRow("working day, shift 3") << false << 3 << 8.4;
    QTest::newRow("working day, overtime") << false << 4 << 10.5;
    QTest::newRow("day off, shift 3") << true << 3 << 16.8;
}

void TestOperationList::pickHandsBackTheBasePrice() {
    QFETCH(bool, dayOff);
    QFETCH(int, shift);
    QFETCH(double, price);
    ProgramFixture program;
    // The mark is stored with blanks around it. The picked text must come out trimmed, while the
    // product is still looked up by the mark as stored.
    const int operation = addPricedOperation(program.db, QStringLiteral("  ПЛ-7  "), QStringLiteral("Гибка"), {9.0, 7.0});
    // The journal gets the same day and shift as the data row. If the list applied them itself,
    // basePrice would differ from 7.0 in most rows.
    Form1->CBox1->setChecked(dayOff);
    Form1->ShiftNumber = shift;

    openForPick(Form4, true);
    QVERIFY(Form4->Button2->isDefault());
    // Enter in the search field reaches the default button, so an operation can be picked without
    // touching the grid.
    QTest::keyClick(Form4->Edit1, Qt::Key_Return);  // "Выбрать" for the first row

    QVERIFY(!Form4->isVisible());
    // The list hands back the lowest norm price whatever the journal shows; the record
    // editor applies the day and shift it was opened for.
    const std::optional<PickedOperation> picked = Form4->picked();
    // QVERIFY leaves the test on failure, so the lines below do not read an empty optional.
    QVERIFY(picked);
    QCOMPARE(picked->basePrice, 7.0);
    // The multipliers are applied here, outside the list, and exactly once; the result is rounded
    // to four decimals before it is compared.
    QCOMPARE(prices::round4(prices::finalPrice(picked->basePrice, dayOff, shift)), price);
    QCOMPARE(picked->operationId, operation);
    QCOMPARE(picked->productId, productId(program.db, QStringLiteral("  ПЛ-7  ")));
    QCOMPARE(picked->kind, 0);
    QCOMPARE(picked->text, QStringLiteral("ПЛ-7; Гибка; Готовая продукция"));
    closeAfter(Form4, true);
}

// Choosing with no operations in the list still closes the window, but leaves picked() empty. A
// caller has to test it before use.
void TestOperationList::pickFromAnEmptyListHandsBackNothing() {
    ProgramFixture program;
    openForPick(Form4, true);
    QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    QVERIFY(!Form4->isVisible());
    QVERIFY(!Form4->picked());
    closeAfter(Form4, true);
}

void TestOperationList::deleteAsksFirst() {
    ProgramFixture program;
    addPricedOperation(program.db, QStringLiteral("А-1"), QStringLiteral("Резка"));
    const int doomed = addPricedOperation(program.db, QStringLiteral("Б-2"), QStringLiteral("Резка"));
    openFromMenu(Form4);
    // Row 1 is Б-2, so the record to delete is not the one the list opens on.
    clickRow(Form4, 1);

    // The answer is set before the click because the question comes up during it. It holds for
    // this one question.
    program.messages.answerNext(QMessageBox::No);
    QTest::mouseClick(Form4->Button3, Qt::LeftButton);
    QCOMPARE(program.messages.last().text, QStringLiteral("Удалить операцию?"));
    QCOMPARE(program.messages.last().caption, QStringLiteral("Удаление"));
    QCOMPARE(count(program.db, QStringLiteral("accounts_dep.oper")), 2);
    // After a No the list stays on the same record; row 1 is record 2.
    QCOMPARE(DataModule6->Oper.recNo(), 2);

    // No answer is queued this time, and the deletion goes ahead.
    QTest::mouseClick(Form4->Button3, Qt::LeftButton);
    QCOMPARE(program.db.scalar(QStringLiteral("select count(*) from accounts_dep.oper where id = :id"), {{"id", doomed}})
                 .toInt(),
             0);
    QCOMPARE(DataModule6->Oper.recordCount(), 1);
    // One operation is left, and it becomes the current record.
    QCOMPARE(DataModule6->Oper.recNo(), 1);
    closeAfter(Form4);
}

void TestOperationList::priceListWorkbook() {
    ProgramFixture program;
    // The price of each row is the lowest of its norms, as the list shows it; the
    // operation's own column (set here to other values) is not the price.
    addPricedOperation(program.db, QStringLiteral("Б-2"), QStringLiteral("Сварка"), {5.0, 2.25});
    // Kind 1 with an own price of 12.5. The workbook must show 0.3333, the price of the norm added
    // next, and not this value.
    const int blanks = addOperation(program.db, productId(program.db, QStringLiteral("А-1")),
                                    operationTypeId(program.db, QStringLiteral("Сварка")), 1, QStringLiteral("12.5"));
    addNorm(program.db, blanks, 0.3333, 10);
    addOperation(program.db, productId(program.db, QStringLiteral("А-1")),
                 operationTypeId(program.db, QStringLiteral("Сварка")), 0);  // no norms: listed without a price
    // Has an own price of 7 but no norm, so its price cell must stay empty.
    addOperation(program.db, productId(program.db, QStringLiteral("А-1")),
                 operationTypeId(program.db, QStringLiteral("Резка")), 0, QStringLiteral("7"));
    openFromMenu(Form4);
    typeText(Form4->Edit1, QStringLiteral("Б"));  // the search does not narrow the price list
    // The search leaves one record in the list, yet the workbook below must hold all four
    // operations.
    QCOMPARE(DataModule6->Oper.recordCount(), 1);

    QTest::mouseClick(Form4->Button5, Qt::LeftButton);
    QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
    // The caption counts the operations written, including the two without norms.
    QCOMPARE(Form4->Button5->text(), QStringLiteral("Excel (4 из 4)"));
    // The workbook object must be closed and the wait cursor taken back once the export is done.
    QVERIFY(!Form4->XLS_Rep.isOpen());
    QVERIFY(!QApplication::overrideCursor());

    const QStringList files = exportFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(QStringLiteral("Прайс-лист ")), qPrintable(files.first()));
    const XlsxBook book(QDir(app::settings::exportFolder()).filePath(files.first()));
    QVERIFY2(book.ok(), qPrintable(book.error()));
    // One title row plus four operations make five rows.
    QCOMPARE(book.lastRow(1), 5);
    QCOMPARE(book.lastColumn(1), 4);
    QCOMPARE(book.row(1, 1, 4), (QStringList{"Марка", "Операция", "Цена", "Вид"}));
    // The rows follow the same order as the list: mark, then type, then kind. Резка precedes
    // Сварка, and kind 0 precedes kind 1.
    QCOMPARE(book.row(1, 2, 4), (QStringList{"А-1", "Резка", "", "Готовая продукция"}));
    QCOMPARE(book.row(1, 3, 4), (QStringList{"А-1", "Сварка", "", "Готовая продукция"}));
    QCOMPARE(book.row(1, 4, 4), (QStringList{"А-1", "Сварка", "0.3333", "Заготовки"}));
    QCOMPARE(book.row(1, 5, 4), (QStringList{"Б-2", "Сварка", "2.25", "Готовая продукция"}));
    // The prices must be stored as numbers, so that a spreadsheet can calculate with them.
    for (int row : {4, 5})
        QVERIFY(book.cell(1, row, 3).number);
    // An operation without a norm has no price cell at all, which is different from a 0 or an
    // empty text.
    for (int row : {2, 3})
        QVERIFY(!book.cell(1, row, 3).exists);
    for (int row = 2; row <= 5; ++row)
        QVERIFY(!book.cell(1, row, 1).number);

    // The list shows the same prices for the operations it holds.
    QTest::keyClick(Form4->Edit1, Qt::Key_Backspace);
    // Two of the four operations have norms; the other two appear in the workbook but not in the
    // list.
    QCOMPARE(DataModule6->Oper.recordCount(), 2);
    QCOMPARE(DataModule6->Oper.valueAt(0, QStringLiteral("cena")).toDouble(), 0.3333);
    QCOMPARE(DataModule6->Oper.valueAt(1, QStringLiteral("cena")).toDouble(), 2.25);
    closeAfter(Form4);
}

void TestOperationList::priceListWhenTheSpreadsheetCannotStart() {
    ProgramFixture program;
    addPricedOperation(program.db, QStringLiteral("А-1"), QStringLiteral("Резка"));
    // The export folder cannot be made: a file stands where it should be.
    const QString blocked = program.dir.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The export folder is set to a path below an ordinary file, so creating it must fail.
    app::settings::store().setValue(QStringLiteral("export/folder"), blocked + QStringLiteral("/exports"));
    openFromMenu(Form4);

    QTest::mouseClick(Form4->Button5, Qt::LeftButton);
    // Both messages are expected, in this order.
    QCOMPARE(program.messages.texts(), (QStringList{"Невозможно открыть Microsoft Excel.",
                                                     "Ошибка открытия файла Microsoft Excel."}));
    // The caption carries no counter, since nothing was exported.
    QCOMPARE(Form4->Button5->text(), QStringLiteral("Excel"));
    // A failed start must leave the same state behind as a finished export: no open workbook and
    // no wait cursor.
    QVERIFY(!Form4->XLS_Rep.isOpen());
    QVERIFY(!QApplication::overrideCursor());
    // The file in the way must not be replaced by a folder.
    QVERIFY(QFileInfo(blocked).isFile());
    QVERIFY(Form4->isVisible());
    closeAfter(Form4);
}

// As a separate test program, this file needs its own main(), and the moc include below for its
// Q_OBJECT class.
QTEST_MAIN(TestOperationList)
#include "tst_operation_list.moc"

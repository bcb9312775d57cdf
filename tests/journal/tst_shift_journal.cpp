/*
 * Drives the journal window with mouse and keyboard and checks what it shows, what the tables hold
 * afterwards and which messages came up. A test builds a ProgramFixture first, then a Floor on its
 * database where it needs workers and operations, and adds records before openJournal, because
 * rows inserted later appear only after a reload. A window opened modally blocks the click that
 * opens it, so whenModalOpens has to receive its callback beforehand; the callback reads the
 * window and closes it. Checks on the lists go through the shift datasets of DataModule6, Smena1
 * to Smena4, which the grid shows one at a time.
 */
#include "core/data_grid.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "rules/journal_rules.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "reports/reports_window.h"
#include "timesheet/timesheet_window.h"
#include "test_floor.h"
#include "program_fixture.h"
#include "reference/operation_list.h"
#include "reference/operation_type_list.h"
#include "reference/product_list.h"
#include "reference/reference_list.h"
#include "reference/worker_list.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace testing;
using namespace test_floor;

namespace {

// The distances matter to dateChange: three days from Wednesday to Saturday, two more to Monday,
// five back. December's 31 days also enter the month sums in deletion.
const QDate kWednesday(2026, 12, 16);
const QDate kSaturday(2026, 12, 19);
const QDate kMonday(2026, 12, 21);

const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

// The rows a dataset lists, as "field|field|..." per row.
QStringList rowsOf(const Dataset& ds, const QStringList& fields) {
    QStringList rows;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList values;
        for (const QString& f : fields)
            values.append(ds.valueAt(r, f).toString());
        rows.append(values.join(u'|'));
    }
    return rows;
}

// The position counts hidden columns too, as the model does. A field without a column gives -1.
int columnOf(const DatasetModel* model, const QString& field) {
    for (int c = 0; c < model->columns().size(); ++c)
        if (model->columns()[c].field == field)
            return c;
    return -1;
}

// Asks for the widget's own background role, since different kinds of widget paint their
// background from different palette roles. It reads the palette, not the pixels drawn.
QColor windowColour(QWidget* w) { return w->palette().color(w->backgroundRole()); }

// A small floor: three workers, two products, operation types with and without paint.
struct Floor {
    int ivanov = 0;
    int petrov = 0;
    int sidorov = 0;
    int boltA = 0;
    int boltB = 0;
    int weldA = 0;    // "Сварка" on product А-1, finished goods
    int weldB = 0;    // "Сварка" on product Б-2, finished goods
    int paintA = 0;   // "Покраска краска" on А-1, blanks

    explicit Floor(TestDatabase& db) {
        ivanov = addWorker(db, QStringLiteral("Иванов И.И."));
        petrov = addWorker(db, QStringLiteral("Петров П.П."));
        sidorov = addWorker(db, QStringLiteral("Сидоров С.С."));
        boltA = addProduct(db, QStringLiteral("А-1"));
        boltB = addProduct(db, QStringLiteral("Б-2"));
        // The number before the product is the operation's naimen: 0 is listed as "Готовая
        // продукция" and 1 as "Заготовки". The same type "Сварка" is used for both products, so
        // the two operations differ by product alone.
        weldA = addNormedOperation(db, QStringLiteral("Сварка"), 0, boltA);
        weldB = addNormedOperation(db, QStringLiteral("Сварка"), 0, boltB);
        paintA = addNormedOperation(db, QStringLiteral("Покраска Краской"), 1, boltA);
    }
    // The product follows from the operation: weldB belongs to boltB, the others to boltA. Another
    // operation on Б-2 has to be added to this choice, or its records would name the wrong
    // product.
    Record record(int worker, int operation, const QDate& date = kWednesday, int shift = 1) const {
        Record r;
        r.date = date;
        r.shift = shift;
        r.worker = worker;
        r.operation = operation;
        r.product = operation == weldB ? boltB : boltA;
        return r;
    }
};

// Opens the journal on `day` as the login does: shown, so it becomes active.
void openJournal(const QDate& day) {
    // Has to be set before show(), because activation reads it to set the date and load the lists.
    // The day is captured by value, so the function stays usable after this call returns.
    Form1->today = [day] { return day; };
    Form1->show();
}

// The popup calendar of the date picker, as a person opens it: a click on its arrow.
QCalendarWidget* openCalendar() {
    QDateEdit* picker = Form1->DateT;
    // Six pixels from the right edge lies on the drop-down arrow; a click further left would land
    // in the date text and open nothing.
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
    QCalendarWidget* calendar = picker->calendarWidget();
    // Gives null when the popup did not open. Callers check this themselves, since a failed
    // QVERIFY inside a helper would leave the helper but not the test.
    return calendar && calendar->isVisible() ? calendar : nullptr;
}

// Moves through the open calendar with the arrow keys (a day) or Page Up and Down
// (a month) and takes the day with Enter.
void chooseInCalendar(QCalendarWidget* calendar, int daysForward, int monthsForward = 0) {
    // The calendar's day grid is an internal table view without a public accessor, so it is found
    // by its type. The keys go to it because it handles the navigation.
    auto* view = calendar->findChild<QTableView*>();
    // The sign gives the direction and the absolute value the number of key presses: -1 presses
    // Left once, 3 presses Right three times. Days are moved before months.
    for (int i = 0; i < std::abs(daysForward); ++i)
        QTest::keyClick(view, daysForward > 0 ? Qt::Key_Right : Qt::Key_Left);
    for (int i = 0; i < std::abs(monthsForward); ++i)
        QTest::keyClick(view, monthsForward > 0 ? Qt::Key_PageDown : Qt::Key_PageUp);
    QTest::keyClick(view, Qt::Key_Return);
}

void doubleClickRow(int row) {
    DataGrid* grid = Form1->DBGrid2;
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    // The plain click makes the row current first, as the first half of a person's double click
    // does. Positions from visualRect are in viewport coordinates, so the events go to the
    // viewport and not to the grid.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Rows count from 0 here, while the dataset's recNo() counts from 1: row 1 is record number 2.
void selectRow(int row) {
    DataGrid* grid = Form1->DBGrid2;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
}

// Chooses a menu item as a person does: the menu bar entry, then the item.
void chooseMenu(QAction* top, QAction* item = nullptr) {
    QMenuBar* bar = Form1->MainMenu;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    if (!item)
        return;
    QMenu* menu = top->menu();
    // The item's position can be clicked only once the menu is on screen, so this keeps the event
    // loop running until it is. A failure here leaves this helper, and the calling test carries
    // on, already marked as failed.
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// The control that Tab moves to from `w` (its own inner parts skipped).
QWidget* nextTabStop(QWidget* w) {
    // Follows the focus chain round until it comes back to `w`, which gives null. It looks at the
    // focus policy alone, so a disabled or hidden control would count as a stop too.
    for (QWidget* next = w->nextInFocusChain(); next != w; next = next->nextInFocusChain())
        if (!w->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus))
            return next;
    return nullptr;
}

ReferenceList* referenceList(const QString& name) {
    // The casts bring the windows to their common base, because a braced list in a range loop
    // needs a single element type.
    for (ReferenceList* list : {static_cast<ReferenceList*>(Form5), static_cast<ReferenceList*>(Form3),
                                static_cast<ReferenceList*>(Form4), static_cast<ReferenceList*>(Form8)})
        if (list->objectName() == name)
            return list;
    return nullptr;
}

// Valid for a QDialog alone, as the cast is not checked. reject() ends the window's exec() the way
// Esc does.
void closeModal(QWidget* window) { static_cast<QDialog*>(window)->reject(); }

}  // namespace

// The shift journal as its users meet it, against the real server.
class ShiftJournalTest : public QObject {
    Q_OBJECT
private slots:
    void window() {
        ProgramFixture program;
        openJournal(kWednesday);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Табель"));
        QCOMPARE(Form1->findChild<QWidget*>("ClientArea")->size(), QSize(1281, 585));
        // Equal minimum and maximum mean that the window cannot be resized.
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        QCOMPARE(Form1->font().pointSize(), 8);
        QCOMPARE(Form1->RadioButton1->text(), QStringLiteral("Смена №1"));
        QCOMPARE(Form1->RadioButton4->text(), QStringLiteral("Переработка"));
        QVERIFY(Form1->RadioButton1->isChecked());
        QVERIFY(Form1->RadioButton1->font().bold());
        QCOMPARE(windowColour(Form1->RadioButton1), kGreen);
        QVERIFY(!Form1->RadioButton2->font().bold());
        QCOMPARE(Form1->CBox1->text(), QStringLiteral("Выходной"));
        // Enter in the date picker has a meaning of its own, so Tab is the way on by keyboard; it
        // must reach the "Выходной" box and not one of the picker's inner parts.
        QCOMPARE(nextTabStop(Form1->DateT), Form1->CBox1);
        QVERIFY(Form1->DateT->calendarPopup());
        const QStringList captions{Form1->Button1->text(), Form1->Button2->text(), Form1->Button3->text(),
                                   Form1->Button8->text(), Form1->Button4->text()};
        QCOMPARE(captions, (QStringList{"Добавить", "Изменить", "Удалить", "Обновить", "Выход"}));
        QCOMPARE(Form1->Timer1->interval(), 30000);
        QVERIFY(Form1->Timer1->isActive());

        QStringList menu;
        // Object name and caption are compared together, so two swapped captions fail the test
        // even though both texts still exist.
        for (QAction* item : {Form1->N2, Form1->N1, Form1->N3, Form1->N4, Form1->N6, Form1->N8, Form1->N11,
                              Form1->N7, Form1->N10, Form1->N5})
            menu.append(item->objectName() + u'=' + item->text());
        QCOMPARE(menu, (QStringList{"N2=Справочники", "N1=Рабочие", "N3=Изделия", "N4=Цены", "N6=Операции",
                                    "N8=Внеурочное", "N11=Табель по времени", "N7=Отчеты",
                                    "N10=Сводные отчеты", "N5=Выход"}));
        // Compares the actions in order, so an item added to the reference menu, or moved out of
        // it, has to be changed here too.
        QCOMPARE(Form1->N2->menu()->actions(),
                 (QList<QAction*>{Form1->N1, Form1->N3, Form1->N4, Form1->N6, Form1->N8}));

        int gateRuns = 0;
        Form1->versionGate = [&gateRuns] { ++gateRuns; };
        // Calls the timer's handler directly instead of waiting out its 30 seconds. The counting
        // function stands in for the version gate, so nothing else runs in its place.
        Form1->Timer1Timer();
        QCOMPARE(gateRuns, 1);
    }

    void gridColumns() {
        ProgramFixture program;
        openJournal(kWednesday);
        const DatasetModel* model = Form1->DBGrid2->datasetModel();
        QStringList columns;
        for (int c = 0; c < model->columnCount(); ++c) {
            const GridColumn& col = model->columns()[c];
            // Centre is tested first, then right; alignment flags with neither count as left.
            QString align = col.alignment & Qt::AlignHCenter ? "centre" : col.alignment & Qt::AlignRight ? "right" : "left";
            // The first call fills %1 and %2 together, and the later ones take %3 and then %4 and
            // %5. The header "Премия (%)" passes through unharmed because its percent sign is not
            // followed by a digit.
            columns.append(QStringLiteral("%1|%2|%3|%4|%5")
                               .arg(col.field, model->headerData(c, Qt::Horizontal).toString())
                               .arg(Form1->DBGrid2->isColumnHidden(c) ? 0 : Form1->DBGrid2->columnWidth(c))
                               .arg(align, Form1->DBGrid2->isColumnHidden(c) ? "hidden" : "shown"));
        }
        QCOMPARE(columns, (QStringList{
                              "fio|Фамилия И.О.|250|left|shown", "marka|Марка изделия|260|left|shown",
                              "vid|Операция|155|left|shown", "nmn|Вид|157|left|shown",
                              "color|Цвет|64|centre|shown", "time|Часы|64|right|shown",
                              "kol_vo|Кол-во|57|right|shown", "brak|Брак|49|right|shown",
                              "summa|Итого (р.)|78|right|shown", "prize|Премия (%)|0|right|hidden",
                              "ok|OK|37|centre|shown", "vvod|Заведен|72|centre|shown"}));
        QVERIFY(Form1->DBGrid2->horizontalHeader()->font().bold());
        QCOMPARE(Form1->DBGrid2->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // Each shift's dataset lists the records of the journal's date and shift, named by
    // the worker's id or number, in its order; NULL and "ta" marks are left out.
    void loadsRecordsOfTheDatePerShift() {
        ProgramFixture program;
        Floor f(program.db);
        // This person's number equals Петров's id, so a record that names its worker by that value
        // matches both people and is listed twice, once under each name.
        const int twin = addPerson(program.db, QStringLiteral("Двойник Д.Д."), QString::number(f.petrov));
        Q_UNUSED(twin);
        // Takes the record by value, so `r` can be altered and added again, as is done below with
        // colours 3 and 1.
        auto add = [&](Record r) { addRecord(program.db, r); };
        // The records go in out of order on purpose of the check below: Сидоров before Иванов, Б-2
        // before А-1, colour 3 before colour 1. Insertion order alone could therefore not produce
        // the expected list.
        Record r = f.record(f.sidorov, f.weldB);
        add(r);
        r = f.record(f.sidorov, f.weldA);
        add(r);
        r = f.record(f.sidorov, f.paintA);
        r.color = 3;
        add(r);
        r.color = 1;
        add(r);
        r = f.record(f.ivanov, f.weldA);
        r.quantity = 10;
        r.defects = 2;
        r.price = 1.5;
        add(r);
        r = f.record(f.petrov, f.weldA);   // matches Петров by id and Двойник by number
        add(r);
        r = f.record(f.ivanov, f.weldB);
        r.ok = QVariant();                   // no mark: never listed
        add(r);
        r = f.record(f.ivanov, f.paintA);
        r.ok = QStringLiteral("ta");
        add(r);
        r = f.record(987654, f.weldA);       // names nobody
        add(r);
        r = f.record(f.ivanov, f.weldA, kWednesday.addDays(-1));
        add(r);
        add(f.record(f.sidorov, f.weldA, kWednesday, 2));
        add(f.record(f.ivanov, f.weldA, kWednesday, 2));
        r = f.record(f.petrov, f.weldA, kWednesday, 3);
        r.quantity = 5;
        r.price = 2.5;
        add(r);
        add(f.record(f.ivanov, f.paintA, kWednesday, 4));

        openJournal(kWednesday);
        const QStringList fields{"fio", "marka", "vid", "naimen", "color"};
        // Ten records were added for shift 1 and seven rows are expected. Four drop out: the one
        // without a mark, the "ta" one, the unknown worker's and the previous day's. Of the six
        // left, Петров's appears twice. The order is by worker, product, operation and then
        // colour.
        QCOMPARE(rowsOf(DataModule6->Smena1, fields),
                 (QStringList{"Двойник Д.Д.|А-1|Сварка|0|0", "Иванов И.И.|А-1|Сварка|0|0",
                              "Петров П.П.|А-1|Сварка|0|0", "Сидоров С.С.|А-1|Покраска Краской|1|1",
                              "Сидоров С.С.|А-1|Покраска Краской|1|3", "Сидоров С.С.|А-1|Сварка|0|0",
                              "Сидоров С.С.|Б-2|Сварка|0|0"}));
        QCOMPARE(rowsOf(DataModule6->Smena2, {"fio"}), (QStringList{"Иванов И.И.", "Сидоров С.С."}));
        QCOMPARE(rowsOf(DataModule6->Smena3, {"fio"}), (QStringList{"Двойник Д.Д.", "Петров П.П."}));
        QCOMPARE(rowsOf(DataModule6->Smena4, {"fio", "nmn"}), (QStringList{"Иванов И.И.|Заготовки"}));

        // The sum is (quantity − defects) × price, shown as a plain number.
        const DatasetModel* model = Form1->DBGrid2->datasetModel();
        // Row 1 is Иванов's record: (10 − 2) × 1.5 = 12, shown without decimals.
        QCOMPARE(model->data(model->index(1, columnOf(model, "summa"))).toString(), QStringLiteral("12"));
        QCOMPARE(model->data(model->index(1, columnOf(model, "kol_vo"))).toString(), QStringLiteral("10"));
        QCOMPARE(model->data(model->index(1, columnOf(model, "nmn"))).toString(), QStringLiteral("Готовая продукция"));
        QTest::mouseClick(Form1->RadioButton3, Qt::LeftButton);
        // The grid now shows another shift's dataset, so the model is fetched again rather than
        // reused.
        model = Form1->DBGrid2->datasetModel();
        // 5 × 2.5 = 12.5, written with a decimal comma. Row 0 is Двойник's view of Петров's
        // record.
        QCOMPARE(model->data(model->index(0, columnOf(model, "summa"))).toString(), QStringLiteral("12,5"));
        QVERIFY(program.messages.shown().isEmpty());
    }

    void acceptanceMarkColours() {
        ProgramFixture program;
        Floor f(program.db);
        const QStringList marks{"ok", "да", "no", "", "проверено"};
        int worker = 0;
        for (const QString& mark : marks) {
            // The running number gives the workers different names, so each mark has a row of its
            // own.
            Record r = f.record(addWorker(program.db, QStringLiteral("Работник %1").arg(worker++)), f.weldA);
            r.ok = mark;
            addRecord(program.db, r);
        }
        openJournal(kWednesday);
        const DatasetModel* model = Form1->DBGrid2->datasetModel();
        // An empty mark is listed like the others; what keeps a record out is a NULL, not empty
        // text.
        QCOMPARE(model->rowCount(), marks.size());
        const int okColumn = columnOf(model, "ok");
        for (int row = 0; row < model->rowCount(); ++row) {
            // The mark is read back from the row instead of being taken from `marks`, so the check
            // does not depend on how the list is sorted.
            const QString mark = DataModule6->Smena1.valueAt(row, "ok").toString();
            const QModelIndex cell = model->index(row, okColumn);
            QVERIFY(model->data(cell, Qt::FontRole).value<QFont>().bold());
            // Just "ok" and "да" count as accepted. An empty mark and unknown text are red, the
            // same as "no".
            const QColor expected = mark == "ok" || mark == "да" ? kGreen : kRed;
            QCOMPARE(model->data(cell, Qt::ForegroundRole).value<QBrush>().color(), expected);
            QCOMPARE(model->data(cell).toString(), mark);
            const QModelIndex name = model->index(row, columnOf(model, "fio"));
            // An invalid value means that the model asks for no special font or colour, so the
            // bold and the colouring stay within the mark's column.
            QVERIFY(!model->data(name, Qt::FontRole).isValid());
            QVERIFY(!model->data(name, Qt::ForegroundRole).isValid());
        }
    }

    // The calendar's choice reloads and sets "Выходной" by the chosen day; Enter after
    // typing does the same; typing alone reloads nothing.
    void dateChange() {
        ProgramFixture program;
        Floor f(program.db);
        addRecord(program.db, f.record(f.ivanov, f.weldA, kWednesday));
        addRecord(program.db, f.record(f.petrov, f.weldA, kSaturday));
        addRecord(program.db, f.record(f.sidorov, f.weldA, kMonday));
        openJournal(kWednesday);
        QCOMPARE(rowsOf(DataModule6->Smena1, {"fio"}), QStringList{"Иванов И.И."});
        QVERIFY(!Form1->CBox1->isChecked());

        QCalendarWidget* calendar = openCalendar();
        QVERIFY(calendar);
        // Three days on from the 16th is Saturday the 19th.
        chooseInCalendar(calendar, 3);
        QVERIFY(!calendar->isVisible());
        QCOMPARE(Form1->DateT->date(), kSaturday);
        QCOMPARE(rowsOf(DataModule6->Smena1, {"fio"}), QStringList{"Петров П.П."});
        // Shift 4 is not the one on screen; its parameter shows that a date change reaches the
        // hidden shifts as well.
        QCOMPARE(DataModule6->Smena4.param("data").toDate(), kSaturday);
        QVERIFY(Form1->CBox1->isChecked());
        QVERIFY(Form1->CBox1->font().bold());
        QCOMPARE(windowColour(Form1->CBox1), kRed);
        QCOMPARE(Form1->focusWidget(), Form1->DBGrid2);

        calendar = openCalendar();
        QVERIFY(calendar);
        chooseInCalendar(calendar, 2);
        QCOMPARE(rowsOf(DataModule6->Smena1, {"fio"}), QStringList{"Сидоров С.С."});
        QVERIFY(!Form1->CBox1->isChecked());
        QVERIFY(!Form1->CBox1->font().bold());
        QCOMPARE(windowColour(Form1->CBox1), QApplication::palette().color(QPalette::Button));

        // Stepping the day back to the 16th reloads nothing until Enter.
        Form1->DateT->setFocus();
        // Down changes whichever section of the date is current, so the day has to be selected
        // first. Otherwise the five presses could step the month or the year.
        Form1->DateT->setCurrentSection(QDateTimeEdit::DaySection);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(Form1->DateT, Qt::Key_Down);
        QCOMPARE(Form1->DateT->date(), kWednesday);
        QCOMPARE(rowsOf(DataModule6->Smena1, {"fio"}), QStringList{"Сидоров С.С."});
        QTest::keyClick(Form1->DateT, Qt::Key_Return);
        QCOMPARE(rowsOf(DataModule6->Smena1, {"fio"}), QStringList{"Иванов И.И."});
        QVERIFY(!Form1->CBox1->isChecked());
        QVERIFY(program.messages.shown().isEmpty());
    }

    // Activation sets the date to today, ticks "Выходной" on Saturdays and Sundays and
    // leaves it alone on other days; it runs when a window opened from the journal closes.
    void activation_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("ticked");     // the box before the window opened
        QTest::addColumn<bool>("expected");
        QTest::newRow("weekday keeps a ticked box") << kWednesday << true << true;
        QTest::newRow("weekday keeps a clear box") << kWednesday << false << false;
        QTest::newRow("Saturday ticks") << kSaturday << false << true;
        // The 20th, a Sunday. Its previous day is a Saturday, so the step back in the test leaves
        // the box ticked and a click has to clear it.
        QTest::newRow("Sunday ticks") << kSaturday.addDays(1) << false << true;
    }
    void activation() {
        QFETCH(QDate, today);
        QFETCH(bool, ticked);
        QFETCH(bool, expected);
        ProgramFixture program;
        Floor f(program.db);
        addRecord(program.db, f.record(f.ivanov, f.weldA, today));
        openJournal(today);
        QCOMPARE(Form1->CBox1->isChecked(), journal::isWeekend(today));
        QCOMPARE(Form1->DateT->date(), today);

        // Another date, chosen in the calendar, and the box as the test wants it.
        QCalendarWidget* calendar = openCalendar();
        QVERIFY(calendar);
        chooseInCalendar(calendar, -1);
        // No record exists on the day before, so an empty list proves that the journal has moved
        // off today and that the rows seen at the end come from a new load.
        QCOMPARE(DataModule6->Smena1.recordCount(), 0);
        // The calendar's choice has just set the box by the day before, so a click is needed only
        // where that differs. For Wednesday it is clear after Tuesday, and the first case clicks
        // it on; the Saturday case needs no click after Friday.
        if (Form1->CBox1->isChecked() != ticked)
            QTest::mouseClick(Form1->CBox1, Qt::LeftButton);
        QCOMPARE(Form1->CBox1->isChecked(), ticked);

        // Added after the list was read, so Петров can appear at the end only if activation loads
        // the records again.
        addRecord(program.db, f.record(f.petrov, f.weldA, today));
        whenModalOpens(closeModal);
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QCOMPARE(Form1->DateT->date(), today);
        QCOMPARE(Form1->CBox1->isChecked(), expected);
        QCOMPARE(rowsOf(DataModule6->Smena1, {"fio"}), (QStringList{"Иванов И.И.", "Петров П.П."}));
    }

    // Switching shifts shows the datasets already read: with the records table gone,
    // every shift still shows, and nothing reports an error.
    void shiftButtonsNeverQuery() {
        ProgramFixture program;
        Floor f(program.db);
        // Shift n gets n records, so the row count alone tells which shift is shown. The fourth
        // record uses another operation because Сидоров already has the first one on that shift.
        for (int shift = 1; shift <= 4; ++shift)
            for (int i = 0; i < shift; ++i)
                addRecord(program.db, f.record(i == 0 ? f.ivanov : i == 1 ? f.petrov : f.sidorov, i == 3 ? f.weldB : f.weldA,
                                               kWednesday, shift));
        openJournal(kWednesday);
        program.db.exec(QStringLiteral("drop table accounts_dep.smena"));

        QRadioButton* buttons[] = {Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3, Form1->RadioButton4};
        // Begins with 2 because shift 1 is selected when the journal opens. Each click is thus a
        // real change, and the last one comes back to the first shift.
        for (int shift : {2, 4, 3, 1}) {
            QTest::mouseClick(buttons[shift - 1], Qt::LeftButton);
            QCOMPARE(Form1->ShiftNumber, shift);
            QCOMPARE(Form1->DBGrid2->dataset(), &DataModule6->shiftDataset(shift));
            QCOMPARE(Form1->DBGrid2->model()->rowCount(), shift);
            // Checks the other three buttons as well, so a button left highlighted after the
            // switch is noticed.
            for (int b = 0; b < 4; ++b) {
                QCOMPARE(buttons[b]->font().bold(), b == shift - 1);
                QCOMPARE(windowColour(buttons[b]),
                         b == shift - 1 ? kGreen : QApplication::palette().color(QPalette::Button));
            }
        }
        QVERIFY(program.messages.shown().isEmpty());
    }

    void refresh() {
        ProgramFixture program;
        Floor f(program.db);
        openJournal(kWednesday);
        QCOMPARE(DataModule6->Smena2.recordCount(), 0);
        // The record goes into shift 2 while shift 1 is on screen, so the refresh has to reload
        // more than the visible list.
        addRecord(program.db, f.record(f.ivanov, f.weldA, kWednesday, 2));
        QTest::mouseClick(Form1->Button8, Qt::LeftButton);
        QCOMPARE(DataModule6->Smena2.recordCount(), 1);
        QCOMPARE(DataModule6->Smena2.param("data").toDate(), kWednesday);
    }

    // A double click turns an accepted mark into "no" and any other into "ok", and the
    // selection stays on the same row number. A double click on the grid's empty space
    // below the rows toggles the current row just the same.
    void acceptanceToggle_data() {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("foreman");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("belowTheRows");
        QTest::newRow("ok") << "ok" << false << "no" << false;
        QTest::newRow("да") << "да" << false << "no" << false;
        QTest::newRow("no") << "no" << false << "ok" << false;
        QTest::newRow("empty") << "" << false << "ok" << false;
        QTest::newRow("other text") << "брак" << false << "ok" << false;
        QTest::newRow("foreman changes nothing") << "no" << true << "no" << false;
        QTest::newRow("below the rows, no") << "no" << false << "ok" << true;
        QTest::newRow("below the rows, ok") << "ok" << false << "no" << true;
        QTest::newRow("below the rows, foreman") << "no" << true << "no" << true;
    }
    void acceptanceToggle() {
        QFETCH(QString, mark);
        QFETCH(bool, foreman);
        QFETCH(QString, after);
        QFETCH(bool, belowTheRows);
        ProgramFixture program;
        Floor f(program.db);
        addRecord(program.db, f.record(f.ivanov, f.weldA));
        // Петров sorts between Иванов and Сидоров, which puts the record under test in row 1 with
        // a neighbour on either side.
        Record r = f.record(f.petrov, f.weldA);
        r.ok = mark;
        const int id = addRecord(program.db, r);
        addRecord(program.db, f.record(f.sidorov, f.weldA));
        // Set before the journal opens, so the role already applies when the list appears.
        Form1->setForemanRole(foreman);
        openJournal(kWednesday);

        if (belowTheRows) {
            selectRow(1);
            DataGrid* grid = Form1->DBGrid2;
            const QRect last = grid->visualRect(grid->model()->index(2, 0));
            // Three row heights under the last row. The two checks that follow confirm that the
            // point is still inside the viewport and hits no cell; without them the click might
            // test an ordinary row or nothing.
            const QPoint below(last.center().x(), last.bottom() + 3 * last.height());
            QVERIFY(grid->viewport()->rect().contains(below));
            QVERIFY(!grid->indexAt(below).isValid());
            // No plain click comes first here, so the current row is still the one selectRow
            // chose.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, below);
        } else {
            doubleClickRow(1);
        }
        QCOMPARE(program.db.scalar("select ok from accounts_dep.smena where id = :id", {{"id", id}}).toString(), after);
        // The table and the reloaded list are checked separately: the mark must be stored and also
        // shown.
        QCOMPARE(DataModule6->Smena1.valueAt(1, "ok").toString(), after);
        QCOMPARE(DataModule6->Smena1.recNo(), 2);
        QCOMPARE(Form1->DBGrid2->currentIndex().row(), 1);
        // Both neighbours carry "no" already. The total is therefore 3 when Петров's mark ends as
        // "no" and 2 otherwise, and toggling a wrong row would change it.
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.smena where ok = 'no'").toInt(),
                 after == "no" ? 3 : 2);
        if (!foreman)
            QCOMPARE(Form1->CurrentShiftDataset, &DataModule6->Smena1);
    }

    // Deleting asks first; a deletion sets the worker's day cell of the record's shift
    // to the hours left on that date and leaves every other cell alone.
    void deletion_data() {
        QTest::addColumn<QList<int>>("hours");   // the worker's records of the day and shift; the first is deleted
        QTest::addColumn<bool>("timeSheetRow");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("cell");           // -1: no time sheet row
        QTest::newRow("only record") << QList<int>{8} << true << true << 0;
        QTest::newRow("one of two") << QList<int>{8, 3} << true << true << 3;
        // The two records add up to 11 hours but the cell holds 5, so a recomputation after "No"
        // would show.
        QTest::newRow("answer No") << QList<int>{8, 3} << true << false << 5;
        QTest::newRow("no time sheet row") << QList<int>{8} << false << true << -1;
    }
    void deletion() {
        QFETCH(QList<int>, hours);
        QFETCH(bool, timeSheetRow);
        QFETCH(bool, yes);
        QFETCH(int, cell);
        ProgramFixture program;
        Floor f(program.db);
        const int shift = 2;
        QList<int> ids;
        for (int i = 0; i < hours.size(); ++i) {
            // The record to delete uses another operation than the rest, which also puts it first
            // among Иванов's rows: А-1 sorts before Б-2.
            Record r = f.record(f.ivanov, i == 0 ? f.weldA : f.weldB, kWednesday, shift);
            r.time = hours[i];
            ids.append(addRecord(program.db, r));
        }
        // Another worker's record on the same shift and the same worker's record on another shift:
        // neither may enter the recomputed hours.
        addRecord(program.db, f.record(f.petrov, f.weldA, kWednesday, shift));
        Record otherShift = f.record(f.ivanov, f.weldA, kWednesday, 1);
        otherShift.time = 7;
        addRecord(program.db, otherShift);
        if (timeSheetRow) {
            // Fills each day of the month with 5 hours, so a change to a wrong day shows up in the
            // month's total.
            addTimeSheetRow(program.db, f.ivanov, shift, kWednesday, 5);
            addTimeSheetRow(program.db, f.ivanov, 1, kWednesday, 5);
        }
        openJournal(kWednesday);
        QTest::mouseClick(Form1->RadioButton2, Qt::LeftButton);
        // locate makes the record current and recNo() then gives its place, from which selectRow
        // needs one subtracted. The click afterwards selects it through the grid, as a person
        // would.
        QVERIFY(DataModule6->Smena2.locate("id", ids[0]));
        selectRow(DataModule6->Smena2.recNo() - 1);
        QCOMPARE(DataModule6->Smena2.value("id").toInt(), ids[0]);

        // Needed for "No" alone: a question without a prepared answer is taken as Yes.
        if (!yes)
            program.messages.answerNext(QMessageBox::No);
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);

        QCOMPARE(program.messages.shown().size(), 1);
        const msg::Shown& question = program.messages.last();
        QCOMPARE(question.text, QStringLiteral("Удалить позицию из списка?"));
        QCOMPARE(question.caption, QStringLiteral("Удаление"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);

        const int left = program.db.scalar("select count(*) from accounts_dep.smena where id = :id", {{"id", ids[0]}}).toInt();
        QCOMPARE(left, yes ? 0 : 1);
        // Иванов's records plus Петров's one, less the deleted one: for {8, 3} that is 2 + 1 − 1 =
        // 2.
        QCOMPARE(DataModule6->Smena2.recordCount(), hours.size() + 1 - (yes ? 1 : 0));
        QCOMPARE(DataModule6->Smena2.recNo(), 1);
        QCOMPARE(dayCell(program.db, f.ivanov, shift, kWednesday), cell);
        if (timeSheetRow) {
            // December has 31 days, so 30 cells keep their 5 hours and one holds the result: 150 +
            // 3 = 153 for "one of two". Shift 1 stays at 155.
            QCOMPARE(monthHours(program.db, f.ivanov, shift, kWednesday), 5 * 30 + cell);
            QCOMPARE(monthHours(program.db, f.ivanov, 1, kWednesday), 5 * 31);
        }
        // Deleting must not create a time sheet row where there was none.
        QCOMPARE(timeSheetRows(program.db), timeSheetRow ? 2 : 0);
    }

    // The cell recomputed is the deleted record's own, also when another date has been
    // typed into the picker without Enter (the list still shows the old date).
    void deletionFollowsTheRecordsOwnDate() {
        ProgramFixture program;
        Floor f(program.db);
        addRecord(program.db, f.record(f.ivanov, f.weldA));
        addTimeSheetRow(program.db, f.ivanov, 1, kWednesday, 5);
        openJournal(kWednesday);
        Form1->DateT->setFocus();
        Form1->DateT->setCurrentSection(QDateTimeEdit::DaySection);
        // One press steps the picker back to the 15th without loading that day.
        QTest::keyClick(Form1->DateT, Qt::Key_Down);
        QCOMPARE(Form1->DateT->date(), kWednesday.addDays(-1));
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.smena").toInt(), 0);
        // The cell of the 16th, the record's date, drops to 0, while the 15th shown in the picker
        // keeps its 5 hours.
        QCOMPARE(dayCell(program.db, f.ivanov, 1, kWednesday), 0);
        QCOMPARE(dayCell(program.db, f.ivanov, 1, kWednesday.addDays(-1)), 5);
    }

    // The deletion and the day cell commit together: when writing the cell fails, the
    // record is still there and the time sheet as it was.
    void failedRecomputationKeepsTheRecord() {
        ProgramFixture program;
        Floor f(program.db);
        Record r = f.record(f.ivanov, f.weldA);
        const int id = addRecord(program.db, r);
        addTimeSheetRow(program.db, f.ivanov, 1, kWednesday, 8);
        program.db.exec(QStringLiteral(
            "create function accounts_dep.refuse() returns trigger language plpgsql as"
            " $$ begin raise exception 'time sheet closed'; end $$"));
        // Refuses updates of the time sheet but not the deletion of the record, so the record can
        // survive only if its deletion is rolled back.
        program.db.exec(QStringLiteral("create trigger refuse before update on accounts_dep.h_tabel"
                                       " for each row execute function accounts_dep.refuse()"));
        openJournal(kWednesday);
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);

        // The first message is the question before deleting, the second the error from the server.
        QCOMPARE(program.messages.shown().size(), 2);
        QVERIFY(program.messages.last().text.contains("time sheet closed"));
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.smena where id = :id", {{"id", id}}).toInt(), 1);
        QCOMPARE(dayCell(program.db, f.ivanov, 1, kWednesday), 8);
        QCOMPARE(DataModule6->Smena1.recordCount(), 1);

        // The journal goes on: the next action works.
        program.db.exec(QStringLiteral("drop trigger refuse on accounts_dep.h_tabel"));
        // Repeating the same deletion shows that the failed one left no broken transaction behind
        // and that the record is still selected.
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.smena").toInt(), 0);
        QCOMPARE(dayCell(program.db, f.ivanov, 1, kWednesday), 0);
    }

    // Without a row "Изменить", "Удалить" and the double click do nothing and say nothing.
    void emptyShiftDoesNothing() {
        ProgramFixture program;
        Floor f(program.db);
        addTimeSheetRow(program.db, f.ivanov, 1, kWednesday, 8);
        openJournal(kWednesday);
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        // With no rows, this point lies on the grid's empty space. Unlike the click below the rows
        // in acceptanceToggle, there is no current record to toggle.
        QTest::mouseDClick(Form1->DBGrid2->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(program.messages.shown().isEmpty());
        // The worker has no records here, so a recomputation would have changed the 8 to 0.
        QCOMPARE(dayCell(program.db, f.ivanov, 1, kWednesday), 8);
        QVERIFY(Form11->isHidden());
    }

    // "Добавить" opens the editor in add mode on the journal's date.
    void addOpensTheEditor() {
        ProgramFixture program;
        openJournal(kWednesday);
        QTest::mouseClick(Form1->RadioButton3, Qt::LeftButton);
        QCalendarWidget* calendar = openCalendar();
        QVERIFY(calendar);
        chooseInCalendar(calendar, 1);
        // Leftovers from an earlier use of the editor. The checks below show which of them add
        // mode clears and which it keeps.
        Form11->Edit1->setText("старое");
        Form11->Edit3->setText("5");
        Form11->Edit7->setText("1,5");
        Form11->Edit5->setEnabled(false);
        Form11->WorkerId = 42;

        QString title, fields;
        int tag = 0;
        QDate date;
        bool colourEnabled = true;
        // The callback copies values out and the comparisons follow after the window has closed. A
        // failing QCOMPARE in here would return before closeModal and leave the modal window open.
        whenModalOpens([&](QWidget* editor) {
            title = editor->windowTitle();
            tag = Form11->Tag;
            date = Form11->DTimeP->date();
            fields = QStringList{Form11->Edit1->text(), Form11->Edit2->text(), Form11->Edit3->text(),
                                 Form11->Edit4->text(), Form11->Edit5->text(), Form11->Edit6->text(),
                                 Form11->Edit7->text()}.join(u'|');
            colourEnabled = Form11->Edit5->isEnabled();
            closeModal(editor);
        });
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Заведение новой позиции"));
        QCOMPARE(tag, 1);
        QCOMPARE(date, kWednesday.addDays(1));
        // Name, operation, quantity and colour are emptied, and the fourth and sixth fields become
        // 0. The price 1,5, the disabled colour field and the worker's id stay as they were.
        QCOMPARE(fields, QStringLiteral("|||0||0|1,5"));
        QVERIFY(!colourEnabled);
        QCOMPARE(Form11->WorkerId, 42);
        QCOMPARE(Form1->CurrentShiftDataset, &DataModule6->Smena3);
    }

    // "Изменить" fills the editor from the current record, leaves the operations
    // dataset closed and unfiltered, and returns to the row afterwards.
    void changeOpensTheEditor_data() {
        QTest::addColumn<bool>("paint");
        QTest::newRow("paint operation") << true;
        QTest::newRow("other operation") << false;
    }
    void changeOpensTheEditor() {
        QFETCH(bool, paint);
        ProgramFixture program;
        Floor f(program.db);
        addRecord(program.db, f.record(f.ivanov, f.weldA, kMonday));
        Record r = f.record(f.petrov, paint ? f.paintA : f.weldB, kMonday);
        r.quantity = 7;
        r.defects = 1;
        r.time = 6;
        // More decimals than the editor shows, so that the rounded text and the stored price can
        // be told apart below.
        r.price = 1.23456;
        r.color = paint ? 9010 : 0;
        addRecord(program.db, r);
        addRecord(program.db, f.record(f.sidorov, f.weldA, kMonday));
        openJournal(kMonday);
        selectRow(1);
        // Stale text that has to give way: to 9010 for paint, and to an empty field for an
        // operation without colour.
        Form11->Edit5->setText("старый цвет");

        QString title, fields;
        int tag = 0;
        QDate date;
        // Start as the opposite of what is expected, so the test fails if the callback does not
        // run.
        bool colourEnabled = !paint, labelEnabled = !paint;
        whenModalOpens([&](QWidget* editor) {
            title = editor->windowTitle();
            tag = Form11->Tag;
            date = Form11->DTimeP->date();
            fields = QStringList{Form11->Edit1->text(), Form11->Edit2->text(), Form11->Edit3->text(),
                                 Form11->Edit4->text(), Form11->Edit5->text(), Form11->Edit6->text(),
                                 Form11->Edit7->text(), Form11->Edit9->text()}.join(u'|');
            colourEnabled = Form11->Edit5->isEnabled();
            labelEnabled = Form11->Label6->isEnabled();
            closeModal(editor);
        });
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);

        QCOMPARE(title, QStringLiteral("Изменение данных о позиции"));
        QCOMPARE(tag, 2);
        QCOMPARE(date, kMonday);
        const QString operation = paint ? "А-1; Покраска Краской; Заготовки" : "Б-2; Сварка; Готовая продукция";
        // The price 1.23456 is shown with four decimals as 1,2346. The last field is 7 × 1.23456 =
        // 8.64192, shown as 8,6419: it uses the full price and does not subtract the defect.
        QCOMPARE(fields, QStringLiteral("Петров П.П.|%1|7|1|%2|6|1,2346|8,6419").arg(operation, paint ? "9010" : ""));
        QCOMPARE(colourEnabled, paint);
        QCOMPARE(labelEnabled, paint);
        QCOMPARE(Form11->WorkerId, f.petrov);
        QCOMPARE(Form11->ProductId, paint ? f.boltA : f.boltB);
        QCOMPARE(Form11->OperationId, r.operation);
        // The editor keeps the unrounded price next to the rounded text.
        QCOMPARE(Form11->FinalPrice, 1.23456);
        QVERIFY(!DataModule6->Oper.isOpen());
        QVERIFY(!DataModule6->Oper.filtered());
        QCOMPARE(DataModule6->Smena1.recNo(), 2);
        QCOMPARE(Form1->CurrentShiftDataset, &DataModule6->Smena1);
    }

    // The reference lists open from the menu in browse mode with their dataset open,
    // which is closed again when the list closes.
    void referenceMenu_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<bool>("addAndDelete");
        QTest::newRow("Рабочие") << "N1" << "Form5" << "Workers" << true;
        // Products are the exception: their list offers neither adding nor deleting, even though
        // both buttons are hidden beforehand in all cases.
        QTest::newRow("Изделия") << "N3" << "Form3" << "Izdel" << false;
        QTest::newRow("Цены") << "N4" << "Form4" << "Oper" << true;
        QTest::newRow("Операции") << "N6" << "Form8" << "Vid_oper" << true;
    }
    void referenceMenu() {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, dataset);
        QFETCH(bool, addAndDelete);
        ProgramFixture program;
        openJournal(kWednesday);
        ReferenceList* list = referenceList(window);
        QVERIFY(list);
        QCOMPARE(list->dataset().objectName(), dataset);
        // As a pick from an editor leaves the list.
        list->Tag = 1;
        list->Button1->hide();
        list->Button3->hide();
        list->Button2->setText(QStringLiteral("Выбрать"));
        list->Button2->setDefault(true);

        bool openWhileShown = false;
        // Neither 0 nor the 1 set above, so a callback that did not run cannot pass for browse
        // mode.
        int tag = -1;
        QString shownWindow, change;
        bool changeDefault = true, addShown = false, deleteShown = false;
        whenModalOpens([&](QWidget* shown) {
            shownWindow = shown->objectName();
            tag = list->Tag;
            openWhileShown = list->dataset().isOpen();
            change = list->Button2->text();
            changeDefault = list->Button2->isDefault();
            // isHidden() asks for the button's own state, whether or not its window is on screen
            // yet.
            addShown = !list->Button1->isHidden();
            deleteShown = !list->Button3->isHidden();
            closeModal(shown);
        });
        // Moves the date away from today in code, so that its return after the list closes can be
        // seen.
        Form1->DateT->setDate(kWednesday.addDays(-3));
        chooseMenu(Form1->N2, Form1->findChild<QAction*>(item));
        QCOMPARE(shownWindow, window);
        QCOMPARE(tag, 0);
        QVERIFY(openWhileShown);
        QVERIFY(!list->dataset().isOpen());
        QCOMPARE(Form1->DateT->date(), kWednesday);   // the journal was active again
        QCOMPARE(change, QStringLiteral("Изменить"));
        QVERIFY(!changeDefault);
        QCOMPARE(addShown, addAndDelete);
        QCOMPARE(deleteShown, addAndDelete);
    }

    // "Табель по времени" opens the time sheet on the month and year of the journal's
    // date, or on the nearest year its list holds.
    void timeSheetMenu_data() {
        QTest::addColumn<int>("yearsBack");
        QTest::newRow("listed year") << 0;
        QTest::newRow("year before the list") << 40;
    }
    void timeSheetMenu() {
        QFETCH(int, yearsBack);
        ProgramFixture program;
        openJournal(kWednesday);
        QCalendarWidget* calendar = openCalendar();
        QVERIFY(calendar);
        chooseInCalendar(calendar, 0, -1);   // a month back: November
        // With the year as the current section, 40 presses of Down lead from 2026 to 1986.
        Form1->DateT->setCurrentSection(QDateTimeEdit::YearSection);
        for (int i = 0; i < yearsBack; ++i)
            QTest::keyClick(Form1->DateT, Qt::Key_Down);
        const int wantedYear = 2026 - yearsBack;
        QCOMPARE(Form1->DateT->date(), QDate(wantedYear, 11, 16));

        int month = -1;
        QString year;
        bool loaded = false;
        whenModalOpens([&](QWidget* sheet) {
            // The month box counts from 0, so November is 10 here, while the dataset's parameter
            // below counts from 1 and is 11.
            month = Form19->ComboBox1->currentIndex();
            year = Form19->ComboBox2->currentText();
            loaded = DataModule6->H_Tabel_1.isOpen() && DataModule6->H_Tabel_3.isOpen();
            closeModal(sheet);
        });
        chooseMenu(Form1->N11);
        QCOMPARE(month, 10);
        // Whether the year is listed is looked up at run time, so the test does not depend on
        // which years the box holds. A year before the list has to end on the first entry.
        const int listed = Form19->ComboBox2->findText(QString::number(wantedYear));
        QCOMPARE(year, listed >= 0 ? QString::number(wantedYear) : Form19->ComboBox2->itemText(0));
        QVERIFY(loaded);
        QCOMPARE(DataModule6->H_Tabel_1.param("mnth").toInt(), 11);
        QVERIFY(!DataModule6->H_Tabel_1.isOpen());
        QVERIFY(!DataModule6->H_Tabel_2.isOpen());
        QVERIFY(!DataModule6->H_Tabel_3.isOpen());
    }

    // "Сводные отчеты" opens the reports on the whole previous month of today.
    void reportsMenu_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("December") << kWednesday << QDate(2026, 11, 1) << QDate(2026, 12, 1);
        // The previous month lies in another year: from 12 January 2027 the range starts on 1
        // December 2026. The end is the first day of the current month, not the last day of the
        // previous one.
        QTest::newRow("January") << QDate(2027, 1, 12) << QDate(2026, 12, 1) << QDate(2027, 1, 1);
    }
    void reportsMenu() {
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        ProgramFixture program;
        openJournal(today);
        QDateEdit* fromPicker = Form18->DTPicker1;
        QDateEdit* toPicker = Form18->DTPicker2;
        // Dates far from both expected ones, so the pickers can be right only if opening the
        // reports sets them.
        fromPicker->setDate(QDate(2000, 1, 1));
        toPicker->setDate(QDate(2000, 1, 1));
        QDate shownFrom, shownTo;
        whenModalOpens([&](QWidget* reports) {
            shownFrom = fromPicker->date();
            shownTo = toPicker->date();
            closeModal(reports);
        });
        chooseMenu(Form1->N7, Form1->N10);
        QCOMPARE(shownFrom, from);
        QCOMPARE(shownTo, to);
    }

    void closing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "Button4";
        QTest::newRow("menu") << "N5";
        QTest::newRow("Esc") << "Esc";
    }
    void closing() {
        QFETCH(QString, how);
        ProgramFixture program;
        int result = -1;
        // Here the journal itself is the modal window: exec() below blocks until one of the three
        // ways closes it from inside this callback.
        whenModalOpens([&](QWidget*) {
            if (how == "Button4")
                QTest::mouseClick(Form1->Button4, Qt::LeftButton);
            else if (how == "N5")
                chooseMenu(Form1->N5);
            else
                QTest::keyClick(Form1, Qt::Key_Escape);
        });
        // openJournal is not used because it calls show(); exec() shows the window itself and
        // needs the date beforehand.
        Form1->today = [] { return kWednesday; };
        result = Form1->exec();
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(Form1->isHidden());
    }
};

QTEST_MAIN(ShiftJournalTest)
#include "tst_shift_journal.moc"

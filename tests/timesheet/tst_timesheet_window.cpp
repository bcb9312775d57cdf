/*
 * Drives the monthly time sheet window through its real buttons and boxes against a database and
 * compares what the grids, the table and the exported workbook then hold. The helpers put persons,
 * sheet rows and work records straight into the database, and openMonth brings the window to a
 * month. Others read the result back, either from the table as text or from the grid model by
 * role. Data has to be in place before the month is opened or rebuilt. Tests share the global
 * Form19 and DataModule6, so each sets up its own ProgramFixture before using them.
 */
#include "core/data_grid.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "program_fixture.h"
#include "reports/excel_export.h"
#include "timesheet/timesheet_print.h"
#include "timesheet/timesheet_window.h"
#include "xlsx_reader.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Hours of some days of one time sheet row: {day, hours}.
using Days = QList<QPair<int, int>>;

// Sheet rows and records refer to a person by code, not by the id returned here. In yearList code
// 501 goes in as w_id, and the sheet then shows that person's name.
int addPerson(testing::ProgramFixture& program, const QString& name, int code) {
    return program.db
        .scalar("insert into cmn_contractor.person (s_caption, s_code) values (:n, :c) returning id",
                {{"n", name}, {"c", QString::number(code)}})
        .toInt();
}

// Inserts one row with just the named days, so {{2, 8}} adds column d2 with value 8. Days left out
// get the table's own value, which the comparisons with sheetRow expect to be 0. Naming a day
// twice would repeat a column, and PostgreSQL refuses that.
void addSheetRow(testing::ProgramFixture& program, int worker, int shift, int month, int year, const Days& days) {
    QStringList columns{"w_id", "smena", "month", "year"};
    QStringList values{QString::number(worker), QString::number(shift), QString::number(month), QString::number(year)};
    // Names and values are appended in pairs, since the statement matches them by position. Column
    // names cannot be bound as parameters, so the whole statement is put together as text.
    for (const auto& [day, hours] : days) {
        columns.append(QStringLiteral("d%1").arg(day));
        values.append(QString::number(hours));
    }
    program.db.exec(QStringLiteral("insert into accounts_dep.h_tabel (%1) values (%2)")
                        .arg(columns.join(", "), values.join(", ")));
}

void addRecord(testing::ProgramFixture& program, const QDate& date, int shift, int worker, int hours) {
    // Counts on through the whole run, so no two records share an o_id, even when day, shift and
    // worker are equal.
    static int operation = 0;
    program.db.exec("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time)"
                    " values (:d, :s, :w, 1, :o, 10, :t)",
                    {{"d", date}, {"s", shift}, {"w", worker}, {"o", ++operation}, {"t", hours}});
}

// The month's rows as "worker/shift: d1,…,d31", ordered by worker and shift.
QStringList sheetOf(testing::ProgramFixture& program, int month, int year) {
    QStringList days;
    for (int day = 1; day <= 31; ++day)
        days.append(QStringLiteral("d%1").arg(day));
    // Only %1 is filled in by arg(); the %s marks pass through to the server's format(). concat_ws
    // leaves out nulls, so a day that is null would shorten the list and fail the comparison.
    const QString text =
        program.db
            .scalar(QStringLiteral("select string_agg(format('%s/%s: %s', w_id, smena, concat_ws(',', %1)), ';'"
                                   " order by w_id, smena) from accounts_dep.h_tabel where month = :m and year = :y")
                        .arg(days.join(", ")),
                    {{"m", month}, {"y", year}})
            .toString();
    // With no rows string_agg gives null, which arrives as empty text. Splitting that would yield
    // a list of one empty string, so it is turned into an empty list first.
    return text.isEmpty() ? QStringList() : text.split(u';');
}

// Expected text in the form sheetOf returns: 31 values with 0 for each day not given. sheetRow(11,
// 3, {{3, 4}}) starts "11/3: 0,0,4,0".
QString sheetRow(int worker, int shift, const Days& days) {
    QStringList values(31, QStringLiteral("0"));
    for (const auto& [day, hours] : days)
        values[day - 1] = QString::number(hours);
    return QStringLiteral("%1/%2: %3").arg(worker).arg(shift).arg(values.join(u','));
}

// Opens the time sheet as the journal's menu does, shown (not modal) so it can be clicked.
void openMonth(int month, int year) {
    // The list starts with January at index 0, so April, month 4, is index 3. Month and year are
    // both set before ComboBox1Change is called, so that it sees the final pair.
    Form19->ComboBox1->setCurrentIndex(month - 1);
    Form19->selectYear(year);
    Form19->ComboBox1Change();
    Form19->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form19));
}

// Finds a column by field name, or gives -1. The helpers below use the number with grid->model(),
// so that model and datasetModel() must count columns alike.
int columnOf(const DataGrid* grid, const QString& field) {
    const auto& columns = grid->datasetModel()->columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field == field)
            return i;
    return -1;
}

// Rows count from 0 here, while recNo() of the dataset counts from 1: record 1 is row 0.
QVariant cellRole(const DataGrid* grid, int row, const QString& field, int role) {
    return grid->model()->data(grid->model()->index(row, columnOf(grid, field)), role);
}

// Without a value for the role the result is an invalid QColor, which equals none of the real
// colours the tests compare with.
QColor cellColor(const DataGrid* grid, int row, const QString& field, int role) {
    const QVariant v = cellRole(grid, row, field, role);
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

// A cell without a font of its own counts as not bold.
bool cellBold(const DataGrid* grid, int row, const QString& field) {
    const QVariant v = cellRole(grid, row, field, Qt::FontRole);
    return v.isValid() && v.value<QFont>().bold();
}

// Reads the heading of a day, not its cells. As in cellColor, a heading without its own colour
// gives an invalid QColor.
QColor titleColor(const DataGrid* grid, int day) {
    const QVariant v = grid->model()->headerData(columnOf(grid, QStringLiteral("d%1").arg(day)), Qt::Horizontal,
                                                 Qt::ForegroundRole);
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

const QColor kRed(Qt::red);
const QColor kSilver(192, 192, 192);

}  // namespace

// Qt Test runs the private slots in the order declared here. The slot ending in _data is not a
// test itself: it supplies the rows for which the slot of the same name is run.
class TestTimesheetWindow : public QObject {
    Q_OBJECT
private slots:
    void controls();
    void yearList();
    void dayColumnsFollowTheMonth_data();
    void dayColumnsFollowTheMonth();
    void cellLooks();
    void rebuildMatchesTheRecords();
    void failedRebuildLeavesTheMonth();
    void excelWritesTheMonth();
    void excelOfAnEmptyMonth();
};

// Looks at the window before any month has been opened, so these are its starting values, with
// January chosen and no year yet.
void TestTimesheetWindow::controls() {
    testing::ProgramFixture program;
    QCOMPARE(Form19->windowTitle(), QStringLiteral("Табель по времени"));
    QCOMPARE(Form19->PageControl1->count(), 3);
    QCOMPARE(Form19->PageControl1->tabText(0), QStringLiteral("Смена №1"));
    QCOMPARE(Form19->PageControl1->tabText(2), QStringLiteral("Смена №3"));
    QCOMPARE(Form19->PageControl1->currentIndex(), 0);
    QCOMPARE(Form19->ComboBox1->count(), 12);
    QCOMPARE(Form19->ComboBox1->currentText(), QStringLiteral("Январь"));
    QCOMPARE(Form19->ComboBox2->currentIndex(), -1);
    QCOMPARE(Form19->Button1->text(), QStringLiteral("Перестроить"));
    QCOMPARE(Form19->Button2->text(), QStringLiteral("Excel"));
    QCOMPARE(Form19->Button5->text(), QStringLiteral("Обновить"));
    QCOMPARE(Form19->Button6->text(), QStringLiteral("Печать"));
    QCOMPARE(Form19->Button4->text(), QStringLiteral("Выход"));
    QVERIFY(Form19->TabSheet1->isAncestorOf(Form19->Button1));
    QVERIFY(Form19->TabSheet1->isAncestorOf(Form19->PB));
    QVERIFY(Form19->TabSheet1->isAncestorOf(Form19->Button2));
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false here in
    // any case, because the window has not been shown.
    QVERIFY(Form19->PB->isHidden());

    // One name column, 31 days and the total make 33. The name is column 0, so a day's number is
    // also its column index: columns[31] is day 31.
    const auto& columns = Form19->DBGrid2->datasetModel()->columns();
    QCOMPARE(columns.size(), 33);
    QCOMPARE(columns.first().title, QStringLiteral("Фамилия И. О."));
    QCOMPARE(columns.first().width, 208);
    QCOMPARE(columns[31].title, QStringLiteral("31"));
    QCOMPARE(columns[31].width, 20);
    QCOMPARE(columns.last().title, QStringLiteral("Итого"));
    QCOMPARE(columns.last().width, 47);
    QCOMPARE(Form19->DBGrid3->dataset(), &DataModule6->H_Tabel_3);

    // Esc closes the window with the cancel result.
    testing::whenModalOpens([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // exec() returns only when the dialog closes, so the key press has to be arranged before this
    // call.
    QCOMPARE(Form19->exec(), int(QDialog::Rejected));
}

void TestTimesheetWindow::yearList() {
    testing::ProgramFixture program;
    // The list ends with next year, so its expected end is worked out from today's date instead of
    // being fixed.
    const int thisYear = QDate::currentDate().year();
    QCOMPARE(Form19->ComboBox2->itemText(0), QStringLiteral("2007"));
    QCOMPARE(Form19->ComboBox2->itemText(Form19->ComboBox2->count() - 1), QString::number(thisYear + 1));

    // selectYear returns the year it really chose. A year in the list comes back unchanged and
    // without a message, which makes the count of 1 further down belong to 2003 alone.
    QCOMPARE(Form19->selectYear(thisYear), thisYear);
    QVERIFY(program.messages.shown().isEmpty());

    // A year before the list: the nearest one, and the user is told.
    QCOMPARE(Form19->selectYear(2003), 2007);
    QCOMPARE(Form19->ComboBox2->currentText(), QStringLiteral("2007"));
    QCOMPARE(program.messages.shown().size(), 1);
    QVERIFY(program.messages.last().text.contains("2007"));
    QCOMPARE(program.messages.last().icon, QMessageBox::Information);

    // Choosing a year in the list as a person does loads that year.
    addPerson(program, "Иванов И. И.", 501);
    addSheetRow(program, 501, 1, 1, 2008, {{2, 8}});
    Form19->ComboBox1->setCurrentIndex(0);
    Form19->ComboBox1Change();
    Form19->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form19));
    // 2007 is still chosen from the step above, so the row of January 2008 must not appear yet.
    QCOMPARE(DataModule6->H_Tabel_1.recordCount(), 0);
    Form19->ComboBox2->setFocus();
    // 2007 is the first entry, so one step down is 2008. ComboBox1Change is not called afterwards:
    // the box itself has to bring about the loading.
    QTest::keyClick(Form19->ComboBox2, Qt::Key_Down);
    QCOMPARE(Form19->year(), 2008);
    QCOMPARE(DataModule6->H_Tabel_1.recordCount(), 1);
    QCOMPARE(DataModule6->H_Tabel_1.value("fio").toString(), QStringLiteral("Иванов И. И."));
}

// Weekends and month ends are written out as fixed values, so the expectations do not rest on any
// date calculation.
void TestTimesheetWindow::dayColumnsFollowTheMonth_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QList<int>>("weekends");
    QTest::addColumn<int>("lastDay");
    // The month begins and ends on a weekend, and only day 31 lies past its end.
    QTest::newRow("starts on a Saturday") << 4 << 2023 << QList<int>{1, 2, 8, 9, 15, 16, 22, 23, 29, 30} << 30;
    // Day 29 exists and must stay editable, while 30 and 31 lie past the end.
    QTest::newRow("leap February") << 2 << 2024 << QList<int>{3, 4, 10, 11, 17, 18, 24, 25} << 29;
}

void TestTimesheetWindow::dayColumnsFollowTheMonth() {
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QList<int>, weekends);
    QFETCH(int, lastDay);
    testing::ProgramFixture program;
    // The names are added against the alphabet, so the order checked at the end cannot come from
    // the order of insertion.
    addPerson(program, "Петров П. П.", 7);
    addPerson(program, "Аверин А. А.", 8);
    // Both rows are in shift 2, the one DBGrid2 shows.
    addSheetRow(program, 7, 2, month, year, {{1, 4}, {3, 8}});
    addSheetRow(program, 8, 2, month, year, {{1, 2}});
    // A month shown before leaves nothing behind.
    openMonth(1, 2023);
    // January 2023 has 31 days and weekends on other dates, so colours or read-only columns left
    // over from it would fail the loop below.
    openMonth(month, year);

    const DataGrid* grid = Form19->DBGrid2;
    QCOMPARE(grid->model()->rowCount(), 2);
    for (int day = 1; day <= 31; ++day) {
        const QString field = QStringLiteral("d%1").arg(day);
        if (day > lastDay) {
            QVERIFY(Form19->isDayColumnReadOnly(day));
            // The cell check after this one reads row 1 because row 0 is the selected row, which
            // cellLooks shows to be drawn plainly.
            QCOMPARE(titleColor(grid, day), kSilver);
            // Values after the month's end take the grid's background: invisible.
            QCOMPARE(cellColor(grid, 1, field, Qt::ForegroundRole), grid->palette().color(QPalette::Base));
        } else if (weekends.contains(day)) {
            QVERIFY(!Form19->isDayColumnReadOnly(day));
            QCOMPARE(titleColor(grid, day), kRed);
        } else {
            QVERIFY(!Form19->isDayColumnReadOnly(day));
            // A weekday only has to differ from the two special colours; having no colour of its
            // own passes too.
            QVERIFY2(titleColor(grid, day) != kRed && titleColor(grid, day) != kSilver, qPrintable(field));
        }
    }
    // Names in order, the total of the row.
    QCOMPARE(cellRole(grid, 0, "fio", Qt::DisplayRole).toString(), QStringLiteral("Аверин А. А."));
    // Row 1 is the person with 4 hours on the 1st and 8 on the 3rd, so the total is 12.
    QCOMPARE(cellRole(grid, 1, "summ", Qt::DisplayRole).toString(), QStringLiteral("12"));
}

void TestTimesheetWindow::cellLooks() {
    testing::ProgramFixture program;
    addPerson(program, "Акимов А. А.", 1);
    addPerson(program, "Борисов Б. Б.", 2);
    // April 2023: the 1st and 8th are Saturdays, the 3rd to 6th weekdays.
    const Days days{{1, 0}, {3, 0}, {4, 8}, {8, 8}, {5, 9}, {9, 12}, {6, 5}};
    // Both rows hold the same hours, so the same checks fit either row once the selection moves.
    addSheetRow(program, 1, 1, 4, 2023, days);
    addSheetRow(program, 2, 1, 4, 2023, days);
    openMonth(4, 2023);
    const DataGrid* grid = Form19->DBGrid1;
    const QColor text = grid->palette().color(QPalette::Text);

    // Looks expected of a row that is not selected. The day sets the colour of the text and the
    // hours set the weight and background, and the two combine: the 9th, a Sunday with 12 hours,
    // is red, on green. Of the hours used, 8 is bold without a background, 9 and 12 have the green
    // one, and 5 has neither.
    auto checkLooks = [&](int row) {
        QCOMPARE(cellColor(grid, row, "d3", Qt::ForegroundRole), kSilver);   // 0 on a weekday
        QVERIFY(!cellBold(grid, row, "d3"));
        QCOMPARE(cellColor(grid, row, "d1", Qt::ForegroundRole), kRed);      // 0 on a Saturday
        QCOMPARE(cellColor(grid, row, "d4", Qt::ForegroundRole), text);      // 8: bold, window text
        QVERIFY(cellBold(grid, row, "d4"));
        QVERIFY(!cellRole(grid, row, "d4", Qt::BackgroundRole).isValid());
        QCOMPARE(cellColor(grid, row, "d8", Qt::ForegroundRole), kRed);      // 8 on a Saturday stays red
        QVERIFY(cellBold(grid, row, "d8"));
        QVERIFY(cellBold(grid, row, "d5"));                                  // 9: bold on money green
        QCOMPARE(cellColor(grid, row, "d5", Qt::BackgroundRole), QColor(192, 220, 192));
        QCOMPARE(cellColor(grid, row, "d9", Qt::BackgroundRole), QColor(192, 220, 192));
        QCOMPARE(cellColor(grid, row, "d9", Qt::ForegroundRole), kRed);
        QVERIFY(!cellBold(grid, row, "d6"));                                 // 5: as the column
        QVERIFY(!cellRole(grid, row, "d6", Qt::BackgroundRole).isValid());
        // April has 30 days, so the 31st is past the end and its text takes the background colour.
        QCOMPARE(cellColor(grid, row, "d31", Qt::ForegroundRole), grid->palette().color(QPalette::Base));
    };
    // Plain means that the model gives no colour at all for these cells, not that it gives the
    // default one.
    auto checkPlain = [&](int row) {
        for (const char* field : {"d1", "d3", "d4", "d5", "d8", "d9"}) {
            QVERIFY2(!cellBold(grid, row, field), field);
            QVERIFY2(!cellRole(grid, row, field, Qt::BackgroundRole).isValid(), field);
            QVERIFY2(!cellRole(grid, row, field, Qt::ForegroundRole).isValid(), field);
        }
    };
    // The selected (current) row is drawn plainly, the other with the looks.
    QCOMPARE(DataModule6->H_Tabel_1.recNo(), 1);
    checkPlain(0);
    checkLooks(1);

    // Clicking the second row moves the selection there.
    const QModelIndex second = grid->model()->index(1, columnOf(grid, "fio"));
    // Item views receive mouse events on their viewport, and visualRect() is in viewport
    // coordinates, so the click has to go there.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(second).center());
    QCOMPARE(DataModule6->H_Tabel_1.recNo(), 2);
    checkPlain(1);
    checkLooks(0);

    // The total column: bold on its own blue, in every row.
    for (int row = 0; row < 2; ++row) {
        // Unlike the day cells, the total keeps its looks in the selected row too. The hours add
        // up to 0 + 0 + 8 + 8 + 9 + 12 + 5 = 42.
        QVERIFY(cellBold(grid, row, "summ"));
        QCOMPARE(cellColor(grid, row, "summ", Qt::BackgroundRole), QColor(225, 228, 255));
        QCOMPARE(cellRole(grid, row, "summ", Qt::DisplayRole).toString(), QStringLiteral("42"));
    }
}

// Builds a month from work records and compares the table row by row. The records cover adding up,
// separate shifts, overtime, and the days just inside and just outside the month.
void TestTimesheetWindow::rebuildMatchesTheRecords() {
    testing::ProgramFixture program;
    addPerson(program, "Иванов И. И.", 11);
    addPerson(program, "Петров П. П.", 12);
    addPerson(program, "Сидоров С. С.", 13);
    const auto april = [](int day) { return QDate(2023, 4, day); };
    // Worker 11: two records on the 3rd in shift 1, and shift 3 on the same day.
    addRecord(program, april(3), 1, 11, 5);
    addRecord(program, april(3), 1, 11, 3);
    addRecord(program, april(3), 3, 11, 4);
    addRecord(program, april(4), 1, 11, 9);
    // Worker 12: overtime (shift 4), the last day of the month, a record without hours.
    addRecord(program, april(10), 4, 12, 2);
    addRecord(program, april(30), 2, 12, 7);
    // Worker 12 has a row in shift 2 through the 30th anyway; the record with 0 hours must leave
    // the 1st at 0.
    addRecord(program, april(1), 2, 12, 0);
    // Outside the month: not counted.
    addRecord(program, QDate(2023, 3, 31), 1, 13, 8);
    // Worker 13 has records only on the days next to April, so a rebuild that took in either
    // neighbour would give this worker an April row.
    addRecord(program, QDate(2023, 5, 1), 1, 13, 8);
    // The month's old rows, of a shift without records too, go; other months stay.
    addSheetRow(program, 11, 1, 4, 2023, {{3, 1}, {20, 6}});
    // Worker 13 has no April records, so this row and the one in shift 4 have to vanish, not
    // merely be overwritten.
    addSheetRow(program, 13, 2, 4, 2023, {{5, 8}});
    addSheetRow(program, 13, 4, 4, 2023, {{6, 8}});
    addSheetRow(program, 13, 1, 3, 2023, {{31, 8}});
    openMonth(4, 2023);

    QTest::mouseClick(Form19->Button1, Qt::LeftButton);

    QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
    // The two records of the 3rd add up to 5 + 3 = 8, without the 1 from the old row, and the old
    // 6 hours on the 20th are gone. Each pair of worker and shift has its own row, so the 4 hours
    // in shift 3 stay apart.
    QCOMPARE(sheetOf(program, 4, 2023), QStringList({
                                            sheetRow(11, 1, {{3, 8}, {4, 9}}),
                                            sheetRow(11, 3, {{3, 4}}),
                                            sheetRow(12, 2, {{1, 0}, {30, 7}}),
                                            sheetRow(12, 4, {{10, 2}}),
                                        }));
    QCOMPARE(sheetOf(program, 3, 2023), QStringList({sheetRow(13, 1, {{31, 8}})}));

    // The window shows the rebuilt month; the bar has gone.
    QVERIFY(Form19->PB->isHidden());
    QCOMPARE(Form19->PB->maximum(), 30);
    QCOMPARE(DataModule6->H_Tabel_1.recordCount(), 1);
    // Worker 11 in shift 1 has 8 hours on the 3rd and 9 on the 4th, 17 in all.
    QCOMPARE(DataModule6->H_Tabel_1.value("summ").toInt(), 17);
    QCOMPARE(DataModule6->H_Tabel_2.recordCount(), 1);
    // The month has four rows but the three tabs show one each: the overtime row in shift 4 is on
    // none of them.
    QCOMPARE(DataModule6->H_Tabel_3.recordCount(), 1);
    // The pointer is null only when each override cursor set during the rebuild has been restored.
    QVERIFY(!QApplication::overrideCursor());

    // Rebuilding again gives the same month.
    const QStringList once = sheetOf(program, 4, 2023);
    QTest::mouseClick(Form19->Button1, Qt::LeftButton);
    // If the rebuild added to the rows already there, the second click would double the hours.
    QCOMPARE(sheetOf(program, 4, 2023), once);
}

// A rebuild that fails half-way must leave the table as it was, tell the user once, and leave the
// window ready for another try.
void TestTimesheetWindow::failedRebuildLeavesTheMonth() {
    testing::ProgramFixture program;
    addPerson(program, "Иванов И. И.", 21);
    // The 20th gets shift 1 + 20 % 3 = 3 and 20 % 9 = 2 hours. It must not be 0, or the trigger
    // below would let the day through. The records spread over shifts 1 to 3.
    for (int day = 1; day <= 28; ++day)
        addRecord(program, QDate(2024, 2, day), 1 + day % 3, 21, day % 9);
    addSheetRow(program, 21, 1, 2, 2024, {{1, 8}, {2, 8}});
    // No record is in shift 4, so a successful rebuild removes this row and a failed one must keep
    // it.
    addSheetRow(program, 21, 4, 2, 2024, {{29, 3}});
    const QStringList before = sheetOf(program, 2, 2024);
    // The server refuses the write of the 20th, after the delete and 19 days written.
    program.db.exec("create function refuse_day() returns trigger language plpgsql as $$"
                    " begin raise exception 'день 20 не записан'; end $$");
    // Rows whose d20 is 0 pass, so the earlier days can be written. The trigger covers insert and
    // update, so it works whichever of them writes the 20th.
    program.db.exec("create trigger refuse_day before insert or update on accounts_dep.h_tabel"
                    " for each row when (new.d20 <> 0) execute function refuse_day()");
    openMonth(2, 2024);
    QCOMPARE(DataModule6->H_Tabel_1.recordCount(), 1);

    QTest::mouseClick(Form19->Button1, Qt::LeftButton);

    QCOMPARE(program.messages.shown().size(), 1);
    // The message has to carry the server's own text, not only say that the rebuild failed.
    QVERIFY2(program.messages.last().text.contains("день 20 не записан"), qPrintable(program.messages.last().text));
    // Equality with the earlier copy shows that both the delete and the days already written were
    // rolled back.
    QCOMPARE(sheetOf(program, 2, 2024), before);
    QVERIFY(Form19->PB->isHidden());
    QVERIFY(!QApplication::overrideCursor());
    // The window still shows the month as it is.
    QVERIFY(DataModule6->H_Tabel_1.isOpen());
    QCOMPARE(DataModule6->H_Tabel_1.recordCount(), 1);
    // This is the old row of shift 1 with 8 + 8 hours, not a partly rebuilt one.
    QCOMPARE(DataModule6->H_Tabel_1.value("summ").toInt(), 16);

    // Without the obstacle the next rebuild completes the month.
    program.db.exec("drop trigger refuse_day on accounts_dep.h_tabel");
    QTest::mouseClick(Form19->Button1, Qt::LeftButton);
    // The list still holds the message of the failed attempt, so a count of 1 means that this
    // rebuild added none.
    QCOMPARE(program.messages.shown().size(), 1);
    // One row for each of the shifts 1 to 3. The old row of shift 4 would make it four.
    QCOMPARE(sheetOf(program, 2, 2024).size(), 3);
}

void TestTimesheetWindow::excelWritesTheMonth() {
    testing::ProgramFixture program;
    // The visible state and the saved file are reached through free functions, not through the
    // fixture, so a release before and after keeps the tests apart.
    excel::release();
    addPerson(program, "Яковлев Я. Я.", 31);
    addPerson(program, "Борисов Б. Б.", 32);
    addPerson(program, "Власов В. В.", 33);
    // One person over two shifts, overtime included: one line, the days added up.
    addSheetRow(program, 31, 1, 4, 2023, {{1, 8}, {2, 4}});
    addSheetRow(program, 31, 4, 4, 2023, {{2, 3}, {30, 2}});
    addSheetRow(program, 32, 2, 4, 2023, {{15, 11}});
    // A person with no hours at all still has to get a line in the workbook.
    addSheetRow(program, 33, 3, 4, 2023, {});
    addSheetRow(program, 33, 1, 5, 2023, {{1, 8}});   // another month
    openMonth(4, 2023);

    // Events are processed between rows: a pending one sees the caption mid-way,
    // and the operations that would disturb the export held back.
    QString captionMidway;
    // Starts as true so that the check after the click also fails if the timer never fires during
    // the export.
    bool rebuildOffered = true;
    // The timer is set before the click because the click returns only after the export. The
    // lambda holds references to the two locals, which live until the end of the test.
    QTimer::singleShot(0, Form19, [&] {
        captionMidway = Form19->Button2->text();
        rebuildOffered = Form19->Button1->isEnabled();
    });
    QTest::mouseClick(Form19->Button2, Qt::LeftButton);

    QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join('\n')));
    // The export counts persons, not sheet rows: April has four rows, but one person has two of
    // them.
    QCOMPARE(captionMidway, QStringLiteral("Excel (1 из 3)"));
    QVERIFY(!rebuildOffered);
    QCOMPARE(Form19->Button2->text(), QStringLiteral("Excel (3 из 3)"));
    QVERIFY(Form19->Button1->isEnabled());
    // The dataset used for the export must not stay open once it is done.
    QVERIFY(!Form15->H_Tabel.isOpen());
    QVERIFY(excel::isVisible());

    const testing::XlsxBook book(excel::savedFile());
    QVERIFY2(book.ok(), qPrintable(book.error()));
    // Sheet, row and column count from 1: row 1 is the title, row 2 the headings, and the persons
    // start at row 3.
    QCOMPARE(book.text(1, 1, 1), QStringLiteral("Апрель 2023"));
    QVERIFY(book.cell(1, 1, 1).bold);
    QVERIFY(book.cell(1, 1, 1).textFormat);
    QStringList titles{"Фамилия И.О."};
    for (int day = 1; day <= 31; ++day)
        titles.append(QString::number(day));
    titles.append("Итого");
    QCOMPARE(book.row(1, 2, 33), titles);
    QVERIFY(book.cell(1, 2, 5).bold);
    QVERIFY(!book.cell(1, 2, 5).textFormat);
    // Title, headings and three persons make five rows; the May row adds none.
    QCOMPARE(book.lastRow(1), 5);

    // Expected cells of one person: name, 31 days, total. The workbook has 31 day columns even for
    // April, with 0 in the last.
    auto line = [](const QString& name, const Days& days, int total) {
        QStringList cells{name};
        QStringList hours(31, QStringLiteral("0"));
        for (const auto& [day, h] : days)
            hours[day - 1] = QString::number(h);
        return cells + hours + QStringList{QString::number(total)};
    };
    QCOMPARE(book.row(1, 3, 33), line("Борисов Б. Б.", {{15, 11}}, 11));
    QCOMPARE(book.row(1, 4, 33), line("Власов В. В.", {}, 0));
    // On the 2nd the 4 hours of shift 1 and the 3 of shift 4 become 7, so the total is 8 + 7 + 2 =
    // 17. The lines are in order of name, which puts the person added first last.
    QCOMPARE(book.row(1, 5, 33), line("Яковлев Я. Я.", {{1, 8}, {2, 7}, {30, 2}}, 17));
    // The name takes column 1, so column 3 is the 2nd. Hours are stored as numbers, the name as
    // text.
    QVERIFY(book.cell(1, 5, 3).number);
    QVERIFY(!book.cell(1, 5, 1).bold);
    QVERIFY(book.cell(1, 5, 1).textFormat);

    // Activating the window again gives the button its caption back.
    Form19->hide();
    testing::whenModalOpens([](QWidget* w) {
        QCOMPARE(Form19->Button2->text(), QStringLiteral("Excel"));
        w->close();
    });
    // The window was hidden first so that exec() shows and activates it anew. The function
    // registered above checks the caption and closes the window; without that close this call
    // would not return.
    Form19->exec();
    excel::release();
}

// With no rows the export still writes a workbook, with just the title and the headings.
void TestTimesheetWindow::excelOfAnEmptyMonth() {
    testing::ProgramFixture program;
    excel::release();
    openMonth(2, 2024);
    QTest::mouseClick(Form19->Button2, Qt::LeftButton);
    QCOMPARE(Form19->Button2->text(), QStringLiteral("Excel (0 из 0)"));
    const testing::XlsxBook book(excel::savedFile());
    QVERIFY2(book.ok(), qPrintable(book.error()));
    QCOMPARE(book.text(1, 1, 1), QStringLiteral("Февраль 2024"));
    // Column 33 is the total even in February: one name and 31 days come before it.
    QCOMPARE(book.text(1, 2, 33), QStringLiteral("Итого"));
    QCOMPARE(book.lastRow(1), 2);
    excel::release();
}

// The class with Q_OBJECT is defined in this .cpp, so its .moc file has to be included after it,
// or the program would not link.
QTEST_MAIN(TestTimesheetWindow)
#include "tst_timesheet_window.moc"

/*
 * Drives the reports window Form18 by mouse and keyboard over a test database and checks the
 * workbook, the printed document or the state of the controls. Each test builds its own
 * ProgramFixture; those that run reports fill the database with arrange before they type the
 * period and press a button. A printed report opens in a modal preview, so the handler that copies
 * its document and closes it has to be registered before the click. The workbook's rows are
 * compared with a separate SQL calculation over the same records.
 */
#include "windows/forms.h"
#include "app/apply_role.h"
#include "core/settings.h"
#include "program_fixture.h"
#include "report_floor.h"
#include "report_lines.h"
#include "reports/excel_export.h"
#include "reports/report_access.h"
#include "reports/report_engine/report_preview.h"
#include "reports/reports_window.h"
#include "xlsx_reader.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace report_floor;
using reports::ReportAction;

namespace {

// A failed QVERIFY in this helper, or in the others here, returns only from the helper: the test
// is marked as failed but the caller goes on.
void openReportsWindow() {
    Form18->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form18));
}

// Enters the date as a user would, so the picker's own key handling is tested too.
void typeDate(QDateEdit* picker, const QDate& date) {
    picker->setFocus();
    // Typing starts at the day. The digits go in without separators, 01032023 for 1 March 2023,
    // and the picker moves to the next section as each one fills up.
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, date.toString(QStringLiteral("ddMMyyyy")));
    // Catches a picker that dropped or reinterpreted a key before a report runs over the wrong
    // period.
    QCOMPARE(picker->date(), date);
}

// The window is shown first because the pickers need focus to take the typed keys.
void choosePeriod(const QDate& from, const QDate& to) {
    openReportsWindow();
    typeDate(Form18->DTPicker1, from);
    typeDate(Form18->DTPicker2, to);
}

// The entries come in the order they were added to the group: 0 all, 1 finished goods, 2 blanks.
// The controls test pins that order, on which chooseKind relies.
QList<QRadioButton*> kindEntries() { return Form18->RadioGroup1->findChildren<QRadioButton*>(); }

void chooseKind(int entry) {
    QRadioButton* radio = kindEntries().at(entry);
    // Clicks near the left edge, on the round indicator. The default point is the middle of the
    // widget, which may lie beyond the text of a short entry, where a click does not select it.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
    QVERIFY(radio->isChecked());
}

// Runs a statement and gives each record as one text with its values joined by "|", the same form
// into which the workbook's rows are brought, so both lists compare directly. The column count
// must match the select list.
QStringList rowsOf(testing::TestDatabase& db, const QString& statement, int columns) {
    QStringList rows;
    QSqlQuery query = db.sql().exec(statement, {}, QStringLiteral("expected rows"));
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < columns; ++c)
            values.append(query.value(c).toString());
        rows.append(values.join(u'|'));
    }
    return rows;
}

// Object names for findChild. The order matters: the captions in the controls test are paired with
// them by position.
const QStringList kAllButtons{"Button1", "Button2", "Button3", "Button4", "Button5", "Button6"};

}  // namespace

class TestReportsWindow : public QObject {
    Q_OBJECT
private slots:
    void controls();
    void excelProductReport_data();
    void excelProductReport();
    void excelCannotOpen();
    void roleRows_data();
    void roleRows();
    void exitButton();
    void closedPeriodInTheTitle_data();
    void closedPeriodInTheTitle();
};

void TestReportsWindow::controls() {
    testing::ProgramFixture program;
    QCOMPARE(Form18->windowTitle(), QStringLiteral("Отчеты"));
    QCOMPARE(Form18->RadioGroup1->title(), QStringLiteral("Вид продукции"));
    QStringList entries;
    for (QRadioButton* entry : kindEntries())
        entries.append(entry->text());
    QCOMPARE(entries, (QStringList{"Все", "Готовая продукция", "Заготовки"}));
    // All kinds is the choice before anyone touches the window.
    QVERIFY(kindEntries().first()->isChecked());
    QCOMPARE(Form18->GroupBox1->title(), QStringLiteral("Период отбора"));
    QCOMPARE(Form18->Label1->text(), QStringLiteral("с"));
    QCOMPARE(Form18->Label2->text(), QStringLiteral("по"));
    const QStringList captions{"Детальный отчет по рабочим", "Отчет по продукции", "Детальный отчет по продукции",
                               "Отчет по рабочим", "Выход", "Excel (0 из 0)"};
    // Pairs name and caption by index, so Button5 must read "Выход" and Button6 the counter "Excel
    // (0 из 0)".
    for (int i = 0; i < kAllButtons.size(); ++i)
        QCOMPARE(Form18->findChild<QPushButton*>(kAllButtons[i])->text(), captions[i]);
    QVERIFY(Form18->findChild<QDateEdit*>("DTPicker1"));
    QVERIFY(Form18->findChild<QDateEdit*>("DTPicker2"));
    openReportsWindow();
    QVERIFY(Form18->width() >= 180 && Form18->height() >= 338);
}

// The entry is the index of the radio button; the test passes entry - 1 to the SQL, so 0 becomes
// -1 for all kinds and 2 becomes 1 for blanks.
void TestReportsWindow::excelProductReport_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::newRow("March, all") << 0 << kMarch << kApril;
    QTest::newRow("March, blanks") << 2 << kMarch << kApril;
    QTest::newRow("empty period") << 0 << kApril << kApril;
}

// The workbook holds the header row and one row per product, colour, kind, operation
// type and rate, as the same records give them by SQL; the caption counts the rows.
void TestReportsWindow::excelProductReport() {
    QFETCH(int, entry);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    testing::ProgramFixture program;
    // The spreadsheet state lives outside the fixture. It is released here as well as at the end,
    // because a failed check leaves the slot before the last line.
    excel::release();
    arrange(program.db);
    choosePeriod(from, to);
    chooseKind(entry);
    QTest::mouseClick(Form18->Button6, Qt::LeftButton);
    // A message box would mean that the export gave up; its text becomes the failure text.
    QVERIFY2(program.messages.shown().isEmpty(), qPrintable(program.messages.texts().join("; ")));
    QVERIFY(!Form18->XLS_Rep.isOpen());
    QVERIFY(excel::isVisible());

    // Reads the saved file back, so the check covers what reached the disk and not only what the
    // program meant to write.
    const testing::XlsxBook book(excel::savedFile());
    QVERIFY2(book.ok(), qPrintable(book.error()));
    QCOMPARE(book.row(1, 1, 5), (QStringList{"Наименование", "Операция", "Вид продукции", "Коробки", "Кол-во"}));
    // Boxes are the boxes per piece times the good pieces, that is made less rejected. trim_scale
    // drops trailing zeros, so 2.50 reads 2.5 as in the sheet. The order by must match the
    // report's, since the lists are compared in order.
    const QStringList expected = rowsOf(
        program.db,
        "select i.nom, v.vid || case when s.color = 1 then ' (грунт)'"
        " when s.color > 1 then ' (цвет: ' || s.color || ')' else '' end,"
        " case o.naimen when 0 then 'Готовая продукция' else 'Заготовки' end,"
        " trim_scale(i.massa * sum(s.kol_vo - s.brak))::text, sum(s.kol_vo - s.brak)::text"
            + recordsOf(from, to, entry - 1, false)
            + " group by i.nom, v.vid, o.naimen, s.color, i.massa order by i.nom, v.vid, o.naimen, s.color, i.massa",
        5);
    QStringList written;
    // Row 1 is the header. With no records the loop does not run and both lists must be empty.
    for (int row = 2; row <= book.lastRow(1); ++row) {
        written.append(book.row(1, row, 5).join(u'|'));
        // A number stored as text would pass the comparison below, so the cell type is checked
        // separately.
        QVERIFY(book.cell(1, row, 4).number);
        QVERIFY(book.cell(1, row, 5).number);
    }
    QCOMPARE(written, expected);
    // One argument fills both places: three rows give "Excel (3 из 3)".
    QCOMPARE(Form18->Button6->text(), QStringLiteral("Excel (%1 из %1)").arg(expected.size()));
    // Known figures written out by hand catch a mistake that the report and the SQL above might
    // share: 4 pieces make 2 boxes and 5 make 2.5.
    if (from == kMarch && entry == 0) {
        // Primer and RAL 9010 on М-1's paint, 0.5 boxes a piece.
        QVERIFY(written.contains("Кляммеры|Краска порошковая (грунт)|Готовая продукция|2|4"));
        QVERIFY(written.contains("Кляммеры|Краска порошковая (цвет: 9010)|Готовая продукция|2.5|5"));
    }
    excel::release();
}

// When the spreadsheet application cannot start, the report ends after the two
// messages: the query closed, the default cursor back, the caption as it was.
void TestReportsWindow::excelCannotOpen() {
    testing::ProgramFixture program;
    excel::release();
    arrange(program.db);
    // A plain file takes the place of the export folder, so no workbook can be created beneath it.
    const QString notAFolder = program.dir.filePath("exports-file");
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    app::settings::store().setValue("export/folder", notAFolder);
    choosePeriod(kMarch, kApril);
    QTest::mouseClick(Form18->Button6, Qt::LeftButton);
    QCOMPARE(program.messages.texts(),
             (QStringList{"Невозможно открыть Microsoft Excel.", "Ошибка открытия файла Microsoft Excel."}));
    QVERIFY(!Form18->XLS_Rep.isOpen());
    // Override cursors form a stack; a null result proves that each one set was also restored.
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(Form18->Button6->text(), QStringLiteral("Excel (0 из 0)"));
}

void TestReportsWindow::roleRows_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<bool>("kindFree");
    QTest::addColumn<QStringList>("kinds");   // the kinds the detailed report by products shows
    // Listed in sorted order, because the test sorts the kinds it finds before comparing.
    const QStringList both{"Готовая продукция", "Заготовки"};
    QTest::newRow("economist") << int(roles::Role::Economist) << kAllButtons << true << both;
    QTest::newRow("foreman") << int(roles::Role::Foreman) << QStringList{"Button3", "Button5"} << true << both;
    // The same buttons as the foreman; the difference is the locked choice of kind.
    QTest::newRow("warehouse") << int(roles::Role::Warehouse) << QStringList{"Button3", "Button5"} << false
                               << QStringList{"Готовая продукция"};
    QTest::newRow("administrator") << int(roles::Role::Administrator) << kAllButtons << true << both;
}

// Each role has exactly its buttons, also once the window is shown; the warehouse's
// reports are held to finished goods. The headless command allows the same.
void TestReportsWindow::roleRows() {
    QFETCH(int, role);
    QFETCH(QStringList, enabled);
    QFETCH(bool, kindFree);
    QFETCH(QStringList, kinds);
    testing::ProgramFixture program;
    arrange(program.db);
    // The role is applied before the window is shown, so a show handler that enabled the buttons
    // again would be caught below.
    app::applyRole(roles::Role(role));
    choosePeriod(kMarch, kApril);

    for (const QString& name : kAllButtons)
        QVERIFY2(Form18->findChild<QPushButton*>(name)->isEnabled() == enabled.contains(name), qPrintable(name));
    QCOMPARE(Form18->RadioGroup1->isEnabled(), kindFree);
    QCOMPARE(Form18->productKind(), kindFree ? reports::ProductKind::All : reports::ProductKind::Finished);
    // Compares the rule that needs no window with the state of the real button, so the two cannot
    // drift apart.
    for (ReportAction action : {ReportAction::Workers, ReportAction::Products, ReportAction::DetailedWorkers,
                                ReportAction::DetailedProducts, ReportAction::ExcelProducts})
        QCOMPARE(reports::roleMayRun(roles::Role(role), action),
                 Form18->findChild<QPushButton*>(reports::buttonOf(action))->isEnabled());
    // A role has a fixed kind exactly when its radio group is disabled.
    QCOMPARE(reports::fixedKindOf(roles::Role(role)).has_value(), !kindFree);

    report::Document shown;
    // Registered before the click, which does not return until the modal window closes. Any other
    // modal window is closed too, so the test does not hang; shown then stays empty and the
    // comparison fails.
    testing::whenModalOpens([&](QWidget* window) {
        if (auto* dialog = qobject_cast<report::PreviewDialog*>(window))
            shown = dialog->document();
        window->close();
    });
    QTest::mouseClick(Form18->Button3, Qt::LeftButton);
    // Takes the kind from each detail line; duplicates are removed because many lines share one
    // kind.
    QStringList printedKinds = textsOf(reportLines(shown), "QRBand5", "kind");
    printedKinds.removeDuplicates();
    printedKinds.sort();
    QCOMPARE(printedKinds, kinds);
}

void TestReportsWindow::closedPeriodInTheTitle_data() {
    QTest::addColumn<QDate>("closedUntil");   // invalid: nothing closed
    QTest::addColumn<QString>("note");
    QTest::newRow("open") << QDate() << "";
    // The closing date is itself closed, while the period's end date is not part of it: closing
    // through 31 March covers all of 1 March to 1 April. The next row closes only through the
    // 15th, so the title names that day.
    QTest::newRow("closed") << QDate(2023, 3, 31) << " (период закрыт)";
    QTest::newRow("closed in part") << QDate(2023, 3, 15) << " (период закрыт по 15.03.2023)";
}

// The title band of a printed report says whether its period is closed, so that a
// reader knows whether its figures can still change.
void TestReportsWindow::closedPeriodInTheTitle() {
    QFETCH(QDate, closedUntil);
    QFETCH(QString, note);
    testing::ProgramFixture program;
    arrange(program.db);
    // An invalid date stands for "nothing closed" and skips the call altogether.
    if (closedUntil.isValid())
        program.db.exec("select accounts_dep.close_period(:until)", {{"until", closedUntil}});
    choosePeriod(kMarch, kApril);
    report::Document shown;
    testing::whenModalOpens([&](QWidget* window) {
        if (auto* dialog = qobject_cast<report::PreviewDialog*>(window))
            shown = dialog->document();
        window->close();
    });
    QTest::mouseClick(Form18->Button4, Qt::LeftButton);   // "Отчет по рабочим"
    // value(0) gives an empty text when no title line was found, so the comparison fails cleanly
    // instead of reading past the list.
    QCOMPARE(textsOf(reportLines(shown), "QRGroup1", "QRLabel1").value(0),
             "   Отчет по рабочим за период с 01.03.2023 по 01.04.2023" + note);   // the title's three leading blanks
}

void TestReportsWindow::exitButton() {
    testing::ProgramFixture program;
    openReportsWindow();
    QTest::mouseClick(Form18->Button5, Qt::LeftButton);
    QVERIFY(!Form18->isVisible());
    // Leaving only hides the window, so the same form can be shown again and closed with Escape.
    openReportsWindow();
    QTest::keyClick(Form18, Qt::Key_Escape);
    QVERIFY(!Form18->isVisible());
}

// Builds a full QApplication, which widgets, focus and mouse events need.
QTEST_MAIN(TestReportsWindow)
#include "tst_reports_window.moc"

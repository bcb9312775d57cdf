/*
 * Prints a month's timesheet through the program's own windows and checks the result twice: as the
 * placed items of the preview's document and as text drawn from the saved PDF. Each test fills a
 * database of its own, then calls printMonth, which picks the month, opens the preview, saves the
 * PDF and closes the preview again. The document checks come first, because the PDF checks need
 * pdftotext and are skipped without it.
 */
#include "core/data_module.h"
#include "windows/forms.h"
#include "linux_tools.h"
#include "program_fixture.h"
#include "reports/report_engine/report_preview.h"
#include "timesheet/timesheet_print.h"
#include "timesheet/timesheet_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The code is the number that addSheetRow takes as `worker`; names may repeat, codes tell the
// people apart.
void addPerson(testing::ProgramFixture& program, const QString& name, int code) {
    program.db.exec("insert into cmn_contractor.person (s_caption, s_code) values (:n, :c)",
                    {{"n", name}, {"c", QString::number(code)}});
}

// Adds one row for a worker, shift and month. `days` holds (day, hours) pairs, and each becomes a
// column: {{3, 8}} sets d3 to 8. Days not listed are left out of the insert, so the table's
// defaults apply to them.
void addSheetRow(testing::ProgramFixture& program, int worker, int shift, int month, int year,
                 const QList<QPair<int, int>>& days) {
    QStringList columns{"w_id", "smena", "month", "year"};
    QStringList values{QString::number(worker), QString::number(shift), QString::number(month), QString::number(year)};
    for (const auto& [day, hours] : days) {
        columns.append(QStringLiteral("d%1").arg(day));
        values.append(QString::number(hours));
    }
    program.db.exec(QStringLiteral("insert into accounts_dep.h_tabel (%1) values (%2)")
                        .arg(columns.join(", "), values.join(", ")));
}

// What the preview showed, and the PDF saved from it through its own save button.
struct Printed {
    // The starting values differ from what the tests expect of a preview, so one that never opened
    // can't pass for a good one.
    report::Document document;
    bool maximised = false;
    report::Zoom zoom = report::Zoom::PageWidth;
    int pageAfterNext = -1;
    QStringList pdfPages;
};

// The dialogs are modal, so what is to be done in them is registered before the click that opens
// them: the outer handler serves the preview, the inner one the save dialog. A QVERIFY that fails
// in a handler leaves only that handler, and printMonth still returns what was gathered.
Printed printMonth(int month, int year, const QString& pdfPath) {
    // The list counts months from 0, so April, month 4, is index 3.
    Form19->ComboBox1->setCurrentIndex(month - 1);
    Form19->selectYear(year);
    Form19->ComboBox1Change();
    Form19->show();
    Printed printed;
    testing::whenModalOpens([&](QWidget* w) {
        auto* preview = qobject_cast<report::PreviewDialog*>(w);
        QVERIFY(preview);
        // Taken before the page is turned, so that zoom and window state are those the preview
        // opened with.
        printed.document = preview->document();
        printed.maximised = preview->windowState() & Qt::WindowMaximized;
        printed.zoom = preview->zoom();
        auto* next = preview->findChild<QPushButton*>("NextPage");
        // pageAfterNext stays -1 when there is no next page to go to.
        if (next->isEnabled()) {
            QTest::mouseClick(next, Qt::LeftButton);
            printed.pageAfterNext = preview->currentPage();
        }
        testing::whenModalOpens([&](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files);
            QCOMPARE(files->objectName(), QStringLiteral("SaveReportDialog"));
            QCOMPARE(files->defaultSuffix(), QStringLiteral("pdf"));
            files->selectFile(pdfPath);
            // The dialog's own "Save" button, as a person presses it. While the folder is
            // still being read the name field's completer may pop up and take the click
            // (a popup closes on a click outside it), and on a busy machine the field has
            // been seen emptied once the folder was read; so the name is typed again
            // where it is gone and the button pressed again until the dialog has gone,
            // for half a minute at most.
            auto* buttons = files->findChild<QDialogButtonBox*>("buttonBox");
            auto* name = files->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(buttons && name);
            QPushButton* save = buttons->button(QDialogButtonBox::Save);
            QElapsedTimer waited;
            waited.start();
            while (files->isVisible() && waited.elapsed() < 30000) {
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                if (name->text().isEmpty())
                    QTest::keyClicks(name, QFileInfo(pdfPath).fileName());
                if (save->isEnabled())
                    QTest::mouseClick(save, Qt::LeftButton);
                if (files->isVisible())
                    QTest::qWait(50);
            }
            // A dialog left open would hold the test until its watchdog ends it.
            const bool taken = !files->isVisible();
            // The dialog is closed before the check, because a failing QVERIFY2 returns at once
            // and would leave it open.
            if (!taken)
                files->reject();
            QVERIFY2(taken, "the save dialog did not take the file name");
        });
        QTest::mouseClick(preview->findChild<QPushButton*>("SaveReport"), Qt::LeftButton);
        // Closing the preview lets the click on Button6 below return.
        QTest::mouseClick(preview->findChild<QPushButton*>("ClosePreview"), Qt::LeftButton);
    });
    QTest::mouseClick(Form19->Button6, Qt::LeftButton);

    QProcess pdftotext;
    // "-" sends the text to standard output, and -layout keeps a printed line's columns on one
    // text line, which the patterns in the tests rely on.
    pdftotext.start("pdftotext", {"-layout", pdfPath, "-"});
    pdftotext.waitForFinished();
    // pdftotext ends each page with a form feed, so the empty piece after the last one is dropped.
    // If the tool can't be started, the list is empty.
    printed.pdfPages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    return printed;
}

QStringList textsOf(const QList<const report::PlacedItem*>& items) {
    QStringList texts;
    for (const auto* item : items)
        texts.append(item->text);
    return texts;
}

// The day titles "1 … 31" as one line of the PDF's text.
const QRegularExpression kDayTitles(QStringLiteral("1 +2 +3 +4 +5 +6 +7 +8 +9 +10 +11 +12 +13 +14 +15 +16 +17 +18 +19"
                                                   " +20 +21 +22 +23 +24 +25 +26 +27 +28 +29 +30 +31 +Итого"));

}  // namespace

class TestTimesheetPrint : public QObject {
    Q_OBJECT
private slots:
    void monthPrintsPerPerson();
    void emptyMonthPrintsTheHeader();
};

void TestTimesheetPrint::monthPrintsPerPerson() {
    testing::ProgramFixture program;
    // Two workers who share a name stay two lines; one worker over two shifts and
    // overtime is one line.
    addPerson(program, "Сидоров С. С.", 41);
    // The same name under another code: grouping by name would merge these two workers into one
    // line.
    addPerson(program, "Сидоров С. С.", 42);
    addPerson(program, "Андреев А. А.", 43);
    addSheetRow(program, 41, 1, 4, 2023, {{3, 8}});
    addSheetRow(program, 42, 2, 4, 2023, {{4, 6}, {5, 6}});
    // Three rows for one worker must add up to one line: day 1 has 8 + 3 = 11 hours, day 30 has 4
    // + 2 = 6, and the month 17.
    addSheetRow(program, 43, 1, 4, 2023, {{1, 8}, {30, 4}});
    addSheetRow(program, 43, 3, 4, 2023, {{1, 3}});
    addSheetRow(program, 43, 4, 4, 2023, {{30, 2}});
    // Enough people for a second page.
    for (int i = 0; i < 40; ++i) {
        // The number is padded to two digits, from "Яшин 00" to "Яшин 39", so sorting by name also
        // sorts by number, and these people come after the three above.
        addPerson(program, QStringLiteral("Яшин %1").arg(i, 2, 10, QChar(u'0')), 100 + i);
        addSheetRow(program, 100 + i, 1, 4, 2023, {{10, 1}});
    }
    QTemporaryDir dir;
    const Printed printed = printMonth(4, 2023, dir.filePath("tabel.pdf"));
    // Printing must not leave the timesheet's data set open.
    QVERIFY(!Form15->H_Tabel.isOpen());
    QVERIFY(printed.maximised);
    QCOMPARE(printed.zoom, report::Zoom::WholePage);
    // Pages count from 0 here, so 1 is the second page; the printed page numbers below start at 1.
    QCOMPARE(printed.pageAfterNext, 1);

    const report::Document& doc = printed.document;
    // A4 in landscape, in millimetres.
    QCOMPARE(doc.pageSize, QSizeF(297, 210));
    QCOMPARE(doc.pageCount(), 2);
    // The month, the titles and the page number have to be repeated on both pages.
    for (int p = 0; p < 2; ++p) {
        const report::PlacedPage& page = doc.page(p);
        QCOMPARE(textsOf(page.named("QRLabel33")), QStringList({"Апрель 2023 г."}));
        QCOMPARE(textsOf(page.named("QRLabel32")), QStringList({"Итого"}));
        QCOMPARE(textsOf(page.named("QRExpr2")), QStringList({QString::number(p + 1)}));
        // Each day's title stands over its column.
        for (int day = 1; day <= 31; ++day) {
            const auto* title = page.named(QStringLiteral("QRLabel%1").arg(day)).first();
            QCOMPARE(title->text, QString::number(day));
            for (const auto* value : page.named(QStringLiteral("QRDBText%1").arg(day))) {
                // Left edge and width are compared exactly, for each line on the page, so a column
                // that drifts from its title fails.
                QCOMPARE(value->rect.left(), title->rect.left());
                QCOMPARE(value->rect.width(), title->rect.width());
            }
        }
    }
    const report::PlacedPage& first = doc.page(0);
    const QStringList names = textsOf(first.named("QRDBText32"));
    // Sorted by name, although Андреев was added last of the three.
    QCOMPARE(names.mid(0, 3), QStringList({"Андреев А. А.", "Сидоров С. С.", "Сидоров С. С."}));
    // The totals in the order of the names: 11 + 6 = 17 for Андреев, 8 for worker 41 and 6 + 6 =
    // 12 for worker 42.
    QCOMPARE(textsOf(first.named("QRExpr1")).mid(0, 3), QStringList({"17", "8", "12"}));
    QCOMPARE(first.named("QRDBText1").first()->text, QStringLiteral("11"));
    QCOMPARE(first.named("QRDBText30").first()->text, QStringLiteral("6"));
    QCOMPARE(first.named("QRDBText3")[1]->text, QStringLiteral("8"));
    QCOMPARE(first.named("QRDBText3")[2]->text, QStringLiteral("0"));
    // 3 + 40 people over both pages: nobody is lost or printed twice at the page break.
    QCOMPARE(names.size() + doc.page(1).named("QRDBText32").size(), 43);

    // The PDF holds the same: month, day titles, names, totals, page numbers.
    SKIP_WITHOUT_LINUX_TOOLS("pdftotext");
    QCOMPARE(printed.pdfPages.size(), 2);
    for (int p = 0; p < 2; ++p) {
        const QString& text = printed.pdfPages[p];
        QVERIFY2(text.contains("Апрель 2023 г."), qPrintable(text));
        QVERIFY2(kDayTitles.match(text).hasMatch(), qPrintable(text));
        // The page number must be the last text on its page, with nothing but white space after
        // it.
        QVERIFY2(QRegularExpression(QStringLiteral("\\s%1\\s*$").arg(p + 1)).match(text).hasMatch(), qPrintable(text));
    }
    const QString& page1 = printed.pdfPages[0];
    QCOMPARE(page1.count("Сидоров С. С."), 2);
    // Days 1 to 3, then days 30 and 31 and the total. The dot doesn't match a line break, so the
    // values must come from one line.
    QVERIFY(QRegularExpression("Андреев А. А\\. +11 +0 +0 .* 6 +0 +17").match(page1).hasMatch());
    // This can only be worker 42, with 6 hours on days 4 and 5; worker 41 has 8 on day 3.
    QVERIFY(QRegularExpression("Сидоров С. С\\. +0 +0 +0 +6 +6 +0 .* 12").match(page1).hasMatch());
    // The last name in the order has to be on the second page.
    QVERIFY(printed.pdfPages[1].contains("Яшин 39"));
}

// A month without rows still prints one page with its heading and day titles, but no person's
// line.
void TestTimesheetPrint::emptyMonthPrintsTheHeader() {
    testing::ProgramFixture program;
    addPerson(program, "Иванов И. И.", 51);
    // The person exists and has hours in March, so a line in February's print would mean that the
    // month isn't filtered.
    addSheetRow(program, 51, 1, 3, 2024, {{1, 8}});   // another month
    QTemporaryDir dir;
    const Printed printed = printMonth(2, 2024, dir.filePath("empty.pdf"));
    QCOMPARE(printed.document.pageCount(), 1);
    const report::PlacedPage& page = printed.document.page(0);
    QCOMPARE(textsOf(page.named("QRLabel33")), QStringList({"Февраль 2024 г."}));
    QVERIFY(page.named("QRDBText32").isEmpty());
    QCOMPARE(textsOf(page.named("QRExpr2")), QStringList({"1"}));
    SKIP_WITHOUT_LINUX_TOOLS("pdftotext");
    QCOMPARE(printed.pdfPages.size(), 1);
    QVERIFY(printed.pdfPages[0].contains("Февраль 2024 г."));
    QVERIFY(kDayTitles.match(printed.pdfPages[0]).hasMatch());
    // The name must not reach the PDF either.
    QVERIFY(!printed.pdfPages[0].contains("Иванов"));
}

QTEST_MAIN(TestTimesheetPrint)
#include "tst_timesheet_print.moc"

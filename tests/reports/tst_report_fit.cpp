// Printed texts fit their boxes: a huge total is shown whole, and no text of the
// period reports or the time sheet overflows on a year of a large floor.
#include "core/dataset.h"
#include "windows/forms.h"
#include "program_fixture.h"
#include "reports/period_reports.h"
#include "reports/report_engine/report_fit.h"
#include "reports/report_engine/row_source.h"
#include "reports/report_query.h"
#include "reports/report_texts.h"
#include "linux_tools.h"
#include "report_lines.h"
#include "reports/detailed_products_report.h"
#include "reports/detailed_workers_report.h"
#include "reports/products_report.h"
#include "reports/workers_report.h"
#include "timesheet/timesheet_print.h"

#include <QProcess>
#include <QtTest>

using reports::ReportAction;

Q_DECLARE_METATYPE(ReportAction)

namespace {

// Every text of the document measured on its own against its placed box; the ones
// that do not fit, as "band/name: text".
QStringList clipped(const report::Document& document) {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(300 / 0.0254));
    device.setDotsPerMeterY(qRound(300 / 0.0254));
    QStringList found;
    for (int p = 0; p < document.pageCount(); ++p) {
        const report::PlacedPage page = document.page(p);
        for (const report::PlacedItem& item : page.items) {
            if (item.kind != report::PlacedItem::Kind::Text || item.text.isEmpty())
                continue;
            const QFontMetricsF metrics(item.font, &device);
            const double width = metrics.horizontalAdvance(item.text) / (300 / 25.4) + 2 * report::kTextPaddingMm;
            if (width > item.rect.width() + 1e-6 || metrics.height() / (300 / 25.4) > item.rect.height() + 1e-6)
                found.append(QStringLiteral("%1/%2: %3").arg(item.band, item.name, item.text));
        }
    }
    return found;
}

QStringList overflowsOf(const report::Document& document) {
    QStringList found;
    for (int p = 0; p < document.pageCount(); ++p) {
        const report::PlacedPage page = document.page(p);
        for (const report::Overflow& o : page.overflows)
            found.append(QStringLiteral("%1/%2: %3").arg(o.band, o.name, o.text));
    }
    return found;
}

}  // namespace

class TestReportFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void hugeTotalsShownWhole_data();
    void hugeTotalsShownWhole();
    void nothingOverflowsOnAYearOfALargeFloor();
};

void TestReportFit::hugeTotalsShownWhole_data() {
    QTest::addColumn<ReportAction>("report");
    QTest::addColumn<QStringList>("totals");   // the "Итого:" band's sums, left to right
    QTest::newRow("by workers") << ReportAction::Workers << QStringList{"13598945,61"};
    QTest::newRow("by products") << ReportAction::Products << QStringList{"2000000", "19999998"};
    QTest::newRow("detailed by workers") << ReportAction::DetailedWorkers
                                         << QStringList{"1999998", "19999998", "13598945,61"};
    QTest::newRow("detailed by products") << ReportAction::DetailedProducts
                                          << QStringList{"1999998", "1999999,9", "19999998", "13598945,61"};
}

// Two rows whose sums run into the tens of millions: every total is printed whole,
// in its column, and nothing is reported as overflowing.
void TestReportFit::hugeTotalsShownWhole() {
    QFETCH(ReportAction, report);
    QFETCH(QStringList, totals);
    const QStringList fields{"w_id", "fio", "nom", "marka", "vid", "naimen", "color", "kolvo", "brk", "summa", "mass"};
    const report::RowList rows(fields, {{1, "Иванов И.И.", "Кляммеры", "М-1", "Гибка", 0, 1, "9999999", 999999,
                                         "6799472.805", "999999.95"},
                                        {2, "Петров П.П.", "Кронштейны", "М-2", "Покраска", 1, 9010, "9999999",
                                         999999, "6799472.805", "999999.95"}});
    report::Report layout = reports::layoutOf(report);
    layout.setRows(&rows);
    const report::Document document = layout.prepare();
    const ReportLine total = linesOf(reportLines(document), "QRBand2").first();
    QStringList printed = total.texts.values();
    printed.removeOne(QStringLiteral("Итого:"));
    // The sums in the order of their columns.
    std::sort(printed.begin(), printed.end(), [&total](const QString& a, const QString& b) {
        return total.rects[total.texts.key(a)].left() < total.rects[total.texts.key(b)].left();
    });
    QCOMPARE(printed, totals);
    QCOMPARE(clipped(document), QStringList());
    QCOMPARE(overflowsOf(document), QStringList());
    // Each sum still ends where its column ends, and the "Итого:" caption keeps its place.
    const ReportLine detail = linesOf(reportLines(document), "QRBand5").first();
    for (auto it = total.rects.cbegin(); it != total.rects.cend(); ++it)
        if (it.key() != "Total")
            QCOMPARE(it.value().right(), detail.rects[it.key()].right());
    QCOMPARE(total.rects["Total"].left(), 11.0);
}

// A year of a floor of 300 workers: every page of the four period reports and of each
// month's time sheet is laid out, and no text is too wide or too tall for its box.
void TestReportFit::nothingOverflowsOnAYearOfALargeFloor() {
    SKIP_WITHOUT_LINUX_TOOLS("psql");
    testing::ProgramFixture program;
    QProcess psql;
    psql.setProcessChannelMode(QProcess::MergedChannels);
    psql.start("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", program.db.name(), "-v", "workers=300", "-v",
                        "records=500000", "-v", "months=12", "-f",
                        qEnvironmentVariable("PIECEWORK_SOURCE_DIR") + "/db/demo_data.sql"});
    QVERIFY(psql.waitForFinished(300000));
    QVERIFY2(psql.exitCode() == 0, psql.readAll().constData());
    const QDate from = program.db.scalar("select min(data) from accounts_dep.smena").toDate();
    const QDate to = program.db.scalar("select max(data) from accounts_dep.smena").toDate().addDays(1);
    QVERIFY(from.isValid() && from.daysTo(to) > 300);

    struct Printed {
        ReportAction which;
        Dataset* query;
        report::Report* layout;
    };
    const Printed printed[] = {{ReportAction::Workers, &Form16->t_Report, &Form16->QuickRep1},
                               {ReportAction::Products, &Form17->t_Report, &Form17->QuickRep1},
                               {ReportAction::DetailedWorkers, &Form20->w_Report, &Form20->QuickRep1},
                               {ReportAction::DetailedProducts, &Form21->i_Report, &Form21->QuickRep1}};
    for (const Printed& r : printed) {
        // The rows as the reports window reads them.
        reports::setReportPeriod(*r.query, from, to);
        const auto rows = reports::fetchReportRows(*r.query, reports::ProductKind::All);
        QVERIFY(rows->rowCount() > 0);
        r.layout->item("QRLabel1")->text = reports::reportTitle(reports::titleText(r.which), from, to);
        r.layout->shareRows(rows);
        const report::Document document = r.layout->prepare();
        r.layout->setRows(nullptr);
        const QString name = reports::titleText(r.which).trimmed();
        QVERIFY2(document.pageCount() > 1, qPrintable(name));
        QCOMPARE(overflowsOf(document), QStringList());
        QCOMPARE(clipped(document), QStringList());
    }

    Dataset& sheet = Form15->H_Tabel;
    for (QDate month(from.year(), from.month(), 1); month < to; month = month.addMonths(1)) {
        const CloseAtScopeEnd closer(sheet);
        sheet.setParam("mnth", month.month());
        sheet.setParam("yea", month.year());
        sheet.open();
        QVERIFY(sheet.recordCount() > 0);
        // As the time sheet window titles it: "Сентябрь 2026 г.".
        Form15->QRLabel33()->text =
            QLocale().standaloneMonthName(month.month()) + u' ' + QString::number(month.year()) + " г.";
        const report::Document document = Form15->QuickRep1.prepare();
        QCOMPARE(overflowsOf(document), QStringList());
        QCOMPARE(clipped(document), QStringList());
    }
}

QTEST_MAIN(TestReportFit)
#include "tst_report_fit.moc"

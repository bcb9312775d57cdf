/*
 * Lays out the four period reports over two made-up rows, with no database, and checks the
 * geometry and order of what would be printed. Each test takes a layout from reports::layoutOf,
 * hands it the rows, calls prepare() and reads the resulting document as lines, each with its
 * band, texts and rectangles. Bands and items are found by name, so renaming one in a layout
 * breaks these tests.
 */
#include "report_lines.h"
#include "reports/period_reports.h"
#include "reports/report_engine/row_source.h"

#include <QtTest>

using reports::ReportAction;

// Lets a ReportAction travel through the QVariant-based test columns. The macro must stand at
// global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ReportAction)

namespace {

// Two rows of two groups, with every column any of the layouts prints.
report::RowList sampleRows() {
    // Values are matched to these fields by position, so a new field needs a value at the same
    // place in both rows. The rows differ in every column, which makes every group break between
    // them.
    const QStringList fields{"w_id", "fio", "nom", "marka", "vid", "naimen", "color", "kolvo", "brk", "summa", "mass"};
    return report::RowList(fields, {{1, "Иванов И.И.", "Кляммеры", "М-1", "Гибка", 0, 1, "10", 1, "70.1250", "5.00"},
                                    {2, "Петров П.П.", "Кронштейны", "М-2", "Покраска", 1, 9010, "4", 0, "3.3333", "1.25"}});
}

}  // namespace

class TestPeriodLayouts : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so text formatted by the default locale does
    // not depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void columnsLineUp_data();
    void columnsLineUp();
    void pageAndBands_data();
    void pageAndBands();
};

// summed names the items allowed in the sum bands, captioned the columns with a caption in the
// header. The report by workers has no captions.
void TestPeriodLayouts::columnsLineUp_data() {
    QTest::addColumn<ReportAction>("report");
    QTest::addColumn<QStringList>("summed");
    QTest::addColumn<QStringList>("captioned");
    QTest::newRow("by workers") << ReportAction::Workers << QStringList{"kolvo", "summa"} << QStringList{};
    QTest::newRow("by products") << ReportAction::Products << QStringList{"mass", "kolvo"}
                                 << QStringList{"mass", "kolvo"};
    QTest::newRow("detailed by workers") << ReportAction::DetailedWorkers << QStringList{"brk", "kolvo", "summa"}
                                         << QStringList{"brk", "kolvo", "summa"};
    QTest::newRow("detailed by products") << ReportAction::DetailedProducts
                                          << QStringList{"brk", "mass", "kolvo", "summa"}
                                          << QStringList{"brk", "mass", "kolvo", "summa"};
}

// Each sum stands under the column it adds up, and each caption above its column.
void TestPeriodLayouts::columnsLineUp() {
    QFETCH(ReportAction, report);
    QFETCH(QStringList, summed);
    QFETCH(QStringList, captioned);
    // setRows takes an address, so the rows must stay alive until prepare() is done.
    const report::RowList rows = sampleRows();
    report::Report layout = reports::layoutOf(report);
    layout.setRows(&rows);
    const QList<ReportLine> lines = reportLines(layout.prepare());
    // QRBand5 prints once per row, so two rows give two lines; the first serves as the ruler for
    // all the others.
    const QList<ReportLine> details = linesOf(lines, "QRBand5");
    QCOMPARE(details.size(), 2);
    const ReportLine& detail = details.first();

    int sums = 0;
    for (const ReportLine& line : lines) {
        // Leaves out the detail lines themselves, the page number's band and the group headers;
        // footers and the grand total remain.
        if (line.band == "QRBand5" || line.band == "QRBand6" || line.band.startsWith("QRGroup"))
            continue;
        for (auto it = line.rects.cbegin(); it != line.rects.cend(); ++it) {
            // The "Итого:" label adds up no column.
            if (it.key() == "Total")
                continue;
            QVERIFY2(summed.contains(it.key()), qPrintable(line.band + ": " + it.key()));
            // Checked before the lookups below: on a const map a missing key gives an empty
            // rectangle, and the failure would not name the item.
            QVERIFY2(detail.rects.contains(it.key()), qPrintable(it.key()));
            QCOMPARE(it.value().left(), detail.rects[it.key()].left());
            QCOMPARE(it.value().width(), detail.rects[it.key()].width());
            ++sums;
        }
    }
    // Keeps the test from passing when no sum was printed at all; the detailed report by products
    // needs at least 4.
    QVERIFY(sums >= summed.size());

    const ReportLine header = linesOf(lines, "QRGroup1").first();
    // The one extra text is the report's title.
    QCOMPARE(header.texts.size(), captioned.size() + 1);
    for (const QString& column : captioned) {
        QCOMPARE(header.rects[column].left(), detail.rects[column].left());
        QCOMPARE(header.rects[column].width(), detail.rects[column].width());
    }
}

void TestPeriodLayouts::pageAndBands_data() {
    QTest::addColumn<ReportAction>("report");
    QTest::addColumn<QStringList>("bands");
    // Each row opens a worker group and a product group inside it, then closes them in reverse:
    // QRBand3 for the product, QRBand4 for the worker. The grand total and the page number come
    // once, at the end.
    QTest::newRow("by workers") << ReportAction::Workers
                                << QStringList{"QRGroup1", "QRGroup2", "QRGroup3", "QRBand5", "QRBand3", "QRBand4",
                                               "QRGroup2", "QRGroup3", "QRBand5", "QRBand3", "QRBand4", "QRBand2",
                                               "QRBand6"};
    // With a single level of groups, QRGroup2 and QRBand4 do not appear; both detailed layouts
    // follow the same order.
    QTest::newRow("by products") << ReportAction::Products
                                 << QStringList{"QRGroup1", "QRGroup3", "QRBand5", "QRBand3", "QRGroup3", "QRBand5",
                                                "QRBand3", "QRBand2", "QRBand6"};
    QTest::newRow("detailed by workers") << ReportAction::DetailedWorkers
                                         << QStringList{"QRGroup1", "QRGroup3", "QRBand5", "QRBand3", "QRGroup3",
                                                        "QRBand5", "QRBand3", "QRBand2", "QRBand6"};
    QTest::newRow("detailed by products") << ReportAction::DetailedProducts
                                          << QStringList{"QRGroup1", "QRGroup3", "QRBand5", "QRBand3", "QRGroup3",
                                                         "QRBand5", "QRBand3", "QRBand2", "QRBand6"};
}

void TestPeriodLayouts::pageAndBands() {
    QFETCH(ReportAction, report);
    QFETCH(QStringList, bands);
    const report::RowList rows = sampleRows();
    report::Report layout = reports::layoutOf(report);
    layout.setRows(&rows);
    const report::Document document = layout.prepare();
    QCOMPARE(document.orientation, report::Orientation::Portrait);
    QCOMPARE(document.zoom, report::Zoom::PageWidth);
    // A4 in millimetres.
    QCOMPARE(document.pageSize, QSizeF(210, 297));
    QCOMPARE(layout.page.margins, QMarginsF(10, 10, 10, 10));
    QCOMPARE(layout.page.font.pointSizeF(), 10.0);

    QStringList printed;
    for (const ReportLine& line : reportLines(document))
        printed.append(line.band);
    // Compares the whole sequence, so a band that is missing, repeated or out of place fails.
    QCOMPARE(printed, bands);

    // The report header's background and the total band's frame and grey.
    const report::PlacedPage first = document.page(0);
    // Refers into first, which must therefore stay in scope while box() is used.
    const QList<report::PlacedItem>& items = first.items;
    // Gives the band's first box on the page, or a default item when there is none, so a missing
    // box shows up as a failed comparison.
    auto box = [&items](const QString& band) {
        for (const report::PlacedItem& item : items)
            if (item.kind == report::PlacedItem::Kind::Box && item.band == band)
                return item;
        return report::PlacedItem();
    };
    QCOMPARE(box("QRGroup1").background, QColor(244, 244, 244));
    QCOMPARE(box("QRBand2").background, QColor(220, 220, 220));
    QCOMPARE(box("QRBand2").frame.edges, Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge);
    const report::PlacedItem* title = first.named("QRLabel1").first();
    QVERIFY(title->font.bold());
    const report::PlacedItem* pageNumber = first.named("PageNumber").first();
    QCOMPARE(pageNumber->text, QStringLiteral("1"));
    // On a sheet 210 wide, a right edge beyond 180 puts the number at the right-hand side.
    QVERIFY(pageNumber->rect.right() > 180);
}

QTEST_MAIN(TestPeriodLayouts)
#include "tst_period_layouts.moc"

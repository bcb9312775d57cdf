/*
 * Checks the report engine from the report description to its final output. A test builds a Report
 * from bands, items and groups, gives it rows and prepares it into a Document. It then examines
 * the placed pages directly, or as an image, a PDF, a print job or a preview window. The small pay
 * report built near the top serves most tests, which change it to suit their case. The last tests
 * append rows on one thread while another lays out or writes pages, so there the calls that
 * announce rows, end the feed and join the thread must keep their order.
 */
#include "reports/report_engine/compact_rows.h"
#include "reports/report_engine/report.h"
#include "reports/report_engine/report_document.h"
#include "reports/report_engine/report_fit.h"
#include "reports/report_engine/pdf_writer.h"
#include "reports/report_engine/report_painter.h"
#include "reports/report_engine/report_preview.h"
#include "reports/report_engine/shaped_texts.h"
#include "rules/number_value.h"
#include "core/platform_fonts.h"
#include "linux_tools.h"

#include <QLabel>
#include <QPushButton>

#include <QPrinter>
#include <QProcess>
#include <QTextLayout>
#include <thread>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;

namespace {

// Passed to each prepare call, so the expected texts have a decimal comma whatever the locale of
// the machine that runs the tests.
const QLocale kRussian(QLocale::Russian, QLocale::Russia);

// Pay per worker and product, sorted by worker and product as a report query sorts.
RowList payRows() {
    // The amounts are texts with one to three decimals on purpose: they have to be added exactly,
    // and the 5.005 leaves half a cent in the worker's sum and in the grand total, which shows how
    // sums are rounded.
    return RowList({"fio", "nom", "summa"},
                   {{"Иванов", "Болт", "10.10"},
                    {"Иванов", "Болт", "0.20"},
                    {"Иванов", "Гайка", "5.005"},
                    {"Петров", "Болт", "1.000"},
                    {"Петров", "Шайба", "2.50"}});
}

// Adds the same column up at three levels: product, worker and whole report. No rows are attached
// here. A caller passes the address of its own list to setRows and keeps that list alive as long
// as the prepared document, since pages may be laid out later.
Report payReport() {
    Report rep;
    rep.page.margins = {10, 10, 10, 10};
    rep.header = {Band("Header", 10).add(Item::label({0, 0, 100, 10}, "Оплата").named("Title"))};
    Group worker{"ByWorker", "fio", {}, {}, {}};
    worker.header = {Band("WorkerHead", 6).add(Item::field({0, 0, 80, 6}, "fio"))};
    // Two decimals here against three in the product footer, so one test sees both a rounded sum
    // and an unrounded one.
    worker.footer = {Band("WorkerFoot", 6).add(Item::sum({150, 0, 40, 6}, "summa", "#0.00").named("WorkerSum"))};
    Group product{"ByProduct", "nom", {}, {}, {}};
    product.footer = {Band("ProductFoot", 6).add(Item::sum({150, 0, 40, 6}, "summa", "#0.000").named("ProductSum"))};
    // The outer group comes first. A new worker also closes the product group inside it, so the
    // product footer is printed before the worker footer.
    rep.groups = {worker, product};
    rep.detail = {Band("Detail", 5)
                      .add(Item::field({10, 0, 60, 5}, "nom"))
                      .add(Item::field({150, 0, 40, 5}, "summa", "#0.000").named("RowSum"))};
    rep.footer = {Band("Total", 7).add(Item::label({0, 0, 30, 7}, "Итого:"))
                      .add(Item::sum({150, 0, 40, 7}, "summa", "#0.00").named("GrandSum"))};
    rep.pageFooter = Band("PageFoot", 6);
    // %1 becomes the page number and %2 the number of pages. Because of %2 no page can be finished
    // until all rows are in, so tests that need pages early replace this text with a plain "%1".
    rep.pageFooter.add(Item::pageNumber({150, 0, 40, 6}, "%1 из %2").named("Page"));
    return rep;
}

// Keeps the order of the items, so a comparison with a list checks the order on the page as well
// as the texts.
QStringList textsOf(const QList<const PlacedItem*>& items) {
    QStringList texts;
    for (const PlacedItem* item : items)
        texts.append(item->text);
    return texts;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the table for the slot of the same name without that ending. A new test has to be
// declared here to be run at all.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void groupSumsRestart();
    void bandsStackDownThePage();
    void headerRepeatsOnEveryPage_data();
    void headerRepeatsOnEveryPage();
    void emptyReportStillPrints();
    void itemsCarryTheirLook();
    void computedTextsAndSums();
    void namedItemCanBeRetitled();
    void pdfHoldsTheTexts();
    void pdfEmbedsItsFontsAndKeepsItsPages_data();
    void pdfEmbedsItsFontsAndKeepsItsPages();
    void pdfPageThatCannotBeLaidOutFailsTheFile();
    void pdfKeepsColoursAfterAClippedText();
    void imageShowsBandBackground();
    void previewPagesAndZoom();
    void textFitsItsBox_data();
    void textFitsItsBox();
    void textsAreDrawnInTheirBoxes();
    void pagesAreLaidOutOnDemand();
    void compactRowsGiveBackWhatCameIn_data();
    void compactRowsGiveBackWhatCameIn();
    void compactRowsKeepEachValuesOwnForm();
    void numbersAreShapedAsTheLayoutShapesThem_data();
    void numbersAreShapedAsTheLayoutShapesThem();
    void pagesComeAsTheRowsDo_data();
    void pagesComeAsTheRowsDo();
    void pdfIsWrittenAsTheRowsCome();
    void rowsThatStopComingFailTheFile();
};

// A negative expectedLeft or expectedPoints means that no exact value is given; the test then
// checks a range instead.
void TestReportEngine::textFitsItsBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");        // of the text's box, mm
    QTest::addColumn<bool>("neighbour");       // a filled box just left of it
    QTest::addColumn<double>("expectedLeft");  // of the placed box, mm on the page
    QTest::addColumn<double>("expectedPoints");
    QTest::addColumn<bool>("overflows");
    // The box stands at 160..190 mm inside the band (170..200 on the page), Arial 11 bold.
    QTest::newRow("fits: as laid out") << "12,50" << 30.0 << false << 170.0 << 11.0 << false;
    // The box starts at 180 mm on the page with nothing to its left. It may grow leftwards as far
    // as the margin at 10 mm, so the font can stay at 11 points.
    QTest::newRow("too wide: takes the free room to its left")
        << "13598945,61" << 20.0 << false << -1.0 << 11.0 << false;
    // The neighbour ends exactly where this box starts, so the left edge has to stay at 180 mm and
    // only the font can give way.
    QTest::newRow("too wide beside a neighbour: smaller font")
        << "13598945,61" << 20.0 << true << 180.0 << -1.0 << false;
    // These 33 characters do not fit in 20 mm even at the smallest size allowed, so the font stops
    // at that size and the page has to report the text.
    QTest::newRow("far too wide: listed as overflowing")
        << "123456789012345678901234567890,00" << 20.0 << true << 180.0 << kSmallestFitPoints << true;
}

// A text that does not fit its box is made to fit at layout time, and one that cannot
// be is reported; one that fits keeps its box and font.
void TestReportEngine::textFitsItsBox() {
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, neighbour);
    QFETCH(double, expectedLeft);
    QFETCH(double, expectedPoints);
    QFETCH(bool, overflows);
    const QFont bold = report::font("Arial", 11, true);
    Band band("Total", 7);
    // The width is worked out so that the neighbour touches the box under test: for a 20 mm box it
    // is 190 - 20 - 100 = 70 mm, from 100 to 170 mm in the band.
    if (neighbour)
        band.add(Item::label({100, 0, 190 - width - 100, 7}, "1").filled(Qt::lightGray).named("Left"));
    // The right edge stays at 190 mm in the band whatever the width, which is 200 mm on the page
    // once the 10 mm margin is added. Fitting may move the left edge but not this one.
    band.add(Item::label({190 - width, 0, width, 7}, text).withFont(bold).aligned(Qt::AlignRight).named("Sum"));
    Report rep;
    rep.footer = {band};
    // The page is kept in a variable because named() returns pointers to placed items, and these
    // are used until the end of the test.
    const PlacedPage page = rep.prepare(kRussian).page(0);
    const PlacedItem* sum = page.named("Sum").first();
    QCOMPARE(sum->text, text);
    QCOMPARE(sum->rect.right(), 200.0);
    // Without an exact value the box must have grown beyond its own width, yet not past the left
    // margin at 10 mm.
    if (expectedLeft >= 0)
        QCOMPARE(sum->rect.left(), expectedLeft);
    else
        QVERIFY(sum->rect.left() < 200 - width && sum->rect.left() >= 10);
    // Without an exact size the font must have shrunk, but not below the smallest size the fitting
    // may use.
    if (expectedPoints >= 0)
        QCOMPARE(sum->font.pointSizeF(), expectedPoints);
    else
        QVERIFY(sum->font.pointSizeF() < 11 && sum->font.pointSizeF() >= kSmallestFitPoints);
    QVERIFY(sum->font.bold());
    QCOMPARE(page.overflows.size(), overflows ? 1 : 0);
    if (overflows) {
        QCOMPARE(page.overflows[0].name, QStringLiteral("Sum"));
        QCOMPARE(page.overflows[0].text, text);
        QVERIFY(page.overflows[0].neededWidth > page.overflows[0].availableWidth);
    } else {
        // Measured on its own, the whole text fits the placed box.
        QImage device(1, 1, QImage::Format_RGB32);
        // Only the resolution of this one-pixel image matters. 300 dots an inch are 300 / 0.0254,
        // about 11811 dots a metre, and dividing the measured width by 300 / 25.4, about 11.8 dots
        // a millimetre, turns it back into millimetres.
        device.setDotsPerMeterX(qRound(300 / 0.0254));
        const double mm = QFontMetricsF(sum->font, &device).horizontalAdvance(text) / (300 / 25.4);
        // The padding counts on both sides of the text, and the tiny allowance absorbs
        // floating-point error when the text fills its box exactly.
        QVERIFY2(mm + 2 * kTextPaddingMm <= sum->rect.width() + 1e-6, qPrintable(QString::number(mm)));
    }
}

// Texts drawn from their shapes land in their boxes at any resolution: a fitted
// right-aligned number ends at its box's right edge, a left-aligned name starts at
// its left edge, and a text that cannot fit is cut at its box.
void TestReportEngine::textsAreDrawnInTheirBoxes() {
    Report rep;
    // The three boxes stand far enough apart to be searched for ink separately. On the page they
    // start as 10..70, 110..130 and 160..180 mm.
    rep.footer = {Band("Total", 10)
                      .add(Item::label({0, 0, 60, 10}, "Иванов Иван").named("Name"))
                      .add(Item::label({100, 0, 20, 10}, "13598945,61").aligned(Qt::AlignRight).named("Sum"))
                      .add(Item::label({150, 0, 20, 10}, QString(60, u'8')).filled(Qt::lightGray).named("Long"))};
    const Document doc = rep.prepare(kRussian);
    // Only the sixty eights overflow. The number is also wider than its 20 mm box, but it finds
    // enough free room on its left.
    QCOMPARE(doc.page(0).overflows.size(), 1);
    // The box was 20 mm wide and has doubled: it now reaches from 160 mm to the band's right edge,
    // 210 - 10 = 200 mm. Even that is too narrow for the text.
    QCOMPARE(doc.page(0).named("Long").first()->rect, QRectF(160, 10, 40, 10));
    for (double dpi : {72.0, 150.0, 300.0}) {
        const QImage image = renderPage(doc, 0, dpi);
        // Dots per millimetre, used to go from page positions to pixels and back: about 2.8 at 72
        // dpi and 11.8 at 300 dpi.
        const double k = dpi / 25.4;
        // The columns of the page (mm from its left) where something dark is drawn.
        auto inked = [&](double fromMm, double toMm) {
            QList<double> columns;
            // Columns are searched from left to right and each is left at its first dark pixel, so
            // it is listed once and the first and last entries are the edges of the ink. The limit
            // of 128 leaves out the light gray fill, whose gray value is 192.
            for (int x = qRound(fromMm * k); x < qRound(toMm * k); ++x)
                for (int y = qRound(10 * k); y < qRound(20 * k); ++y)
                    if (qGray(image.pixel(x, y)) < 128) {
                        columns.append(x / k);
                        break;
                    }
            return columns;
        };
        const QList<double> name = inked(10, 80);
        // The 2 mm allow for the padding and for the blank space a glyph has on its left.
        QVERIFY2(!name.isEmpty() && name.first() >= 10 && name.first() < 12, qPrintable(QString::number(dpi)));
        // The search starts at 80 mm, well left of the box's original edge at 110 mm, because the
        // number has spread that way.
        const QList<double> sum = inked(80, 140);
        // The number took the free room to its left and ends where its box ends.
        QVERIFY2(!sum.isEmpty() && sum.last() > 127 && sum.last() <= 130, qPrintable(QString::number(sum.last())));
        // The long text took the room up to the band's right edge and is cut there.
        const QList<double> cut = inked(140, 210);
        QVERIFY(!cut.isEmpty());
        // One pixel of tolerance on either side, since an edge rarely falls on a pixel boundary:
        // about 0.35 mm at 72 dpi but under 0.1 mm at 300 dpi.
        QVERIFY2(cut.first() >= 160 - 1 / k && cut.last() < 200 + 1 / k, qPrintable(QString::number(cut.last())));
    }
}

// A long report is paginated at once and each page laid out when asked for, in any
// order, the same each time; a prepared report keeps the texts it was prepared with.
void TestReportEngine::pagesAreLaidOutOnDemand() {
    // The product changes on every row, so each row brings a 5 mm detail band and a 6 mm product
    // footer. With 75 workers at 12 mm each that makes about 33900 mm, and at 271 mm of usable
    // height a page it comes to some 125 pages.
    RowList rows({"fio", "nom", "summa"}, {});
    for (int i = 0; i < 3000; ++i)
        rows.append({QStringLiteral("Рабочий %1").arg(i / 40), QStringLiteral("Изделие %1").arg(i % 7), "1.25"});
    Report rep = payReport();
    rep.setRows(&rows);
    const Document doc = rep.prepare(kRussian);
    // Changed after prepare on purpose: the title compared further down must still be the old one,
    // though its page is laid out only later.
    rep.item("Title")->text = "Другой заголовок";
    const int pages = doc.pageCount();
    QVERIFY(pages > 100);
    // A second document with the pages already laid out, used as the reference for pages asked for
    // one by one.
    const Document kept = doc.laidOut();
    QCOMPARE(kept.pageCount(), pages);
    // The order jumps from the end to the start and asks for the middle page twice, so a layout
    // that depended on the page before it, or changed on a second call, would show up.
    for (int p : {pages - 1, 0, pages / 2, 1, pages / 2}) {
        const PlacedPage page = doc.page(p);
        QCOMPARE(page.texts(), kept.page(p).texts());
        // The whole report has well over 6000 items, so this limit shows that a page carries its
        // own items and not those of the full report.
        QVERIFY(page.items.size() < 200);
        QCOMPARE(textsOf(page.named("Page")), QStringList({QStringLiteral("%1 из %2").arg(p + 1).arg(pages)}));
    }
    QCOMPARE(textsOf(doc.page(0).named("Title")), QStringList({"Оплата"}));
    // 3000 rows of 1.25 give 3750. This total is printed on the last page, which was also the
    // first one asked for in the loop above.
    QCOMPARE(textsOf(doc.page(pages - 1).named("GrandSum")), QStringList({"3750,00"}));
    int details = 0;
    for (int p = 0; p < pages; ++p)
        details += kept.page(p).inBand("Detail").size();
    // Each detail band places two items, the product and the amount, so 3000 rows give 6000 if no
    // row is lost or printed twice at a page break.
    QCOMPARE(details, 2 * 3000);
    // Pages count from zero, so this index is one past the end. It gives an empty page and not a
    // failure.
    QVERIFY(doc.page(pages).items.isEmpty());
}

// Each row pairs a font with a resolution because glyph positions depend on both: a font laid out
// at 96 dpi is not simply a scaled copy of the one at 300 dpi.
void TestReportEngine::numbersAreShapedAsTheLayoutShapesThem_data() {
    QTest::addColumn<QFont>("font");
    QTest::addColumn<double>("dpi");
    QTest::newRow("detail cells, layout") << report::font("MS Sans Serif", 8) << 300.0;
    QTest::newRow("group sums, layout") << report::font("Arial", 9, true) << 300.0;
    QTest::newRow("totals, layout") << report::font("Arial", 11, true) << 300.0;
    QTest::newRow("page numbers, layout") << report::font("Arial", 10) << 300.0;
    QTest::newRow("detail cells, screen") << report::font("MS Sans Serif", 8) << 96.0;
    QTest::newRow("group sums, screen") << report::font("Arial", 9, true) << 96.0;
}

// A number's shape, however it is come by, is the one a text layout gives it: the
// same glyphs at the same places, the same width and line, in either decimal form.
void TestReportEngine::numbersAreShapedAsTheLayoutShapesThem() {
    QFETCH(QFont, font);
    QFETCH(double, dpi);
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    // The vertical resolution matters too, because ascent and descent are compared below.
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    // One object serves all the numbers of a run, so anything it keeps from earlier numbers is put
    // to use for later ones and must not change their shapes.
    ShapedTexts shapes(&device);
    QStringList numbers;
    // Each turn adds a decimal number, a negative integer and a date. For i = 1 they are "7919,1",
    // "-31" and "02.02.2026". Even turns use a point and odd ones a comma.
    for (int i = 0; i < 400; ++i)
        numbers << QString::number(i * 7919 % 100003) + (i % 2 ? "," : ".") + QString::number(i % 1000)
                << QString::number(-i * 31) << QStringLiteral("%1.%2.2026").arg(i % 28 + 1, 2, 10, QChar('0')).arg(i % 12 + 1, 2, 10, QChar('0'));
    // Cases the loop does not produce: a space between digits, a minus inside the text, several
    // points, and "11", a pair that some fonts set closer together than two separate digits.
    numbers << "1 234,50" << "-0,001" << "11" << "1-1" << "7.7.7" << "0";
    for (const QString& number : numbers) {
        const std::shared_ptr<const ShapedText> shaped = shapes.shaped(font, number);
        QTextLayout layout(number, font, &device);
        QTextOption option;
        // Keeps the number on one line, also where it holds a space or a minus at which a layout
        // could break it.
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        // QTextLayout requires its lines to be created between beginLayout and endLayout, and the
        // glyph runs are read only after that.
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // The counts are compared first because the loop indexes both lists; a failed QCOMPARE
        // leaves the test before an index can run past the shorter one.
        QCOMPARE(shaped->runs.size(), runs.size());
        for (qsizetype i = 0; i < runs.size(); ++i) {
            QCOMPARE(shaped->runs[i].glyphIndexes(), runs[i].glyphIndexes());
            QCOMPARE(shaped->runs[i].positions(), runs[i].positions());
            QCOMPARE(shaped->runs[i].rawFont(), runs[i].rawFont());
            QCOMPARE(shaped->runs[i].boundingRect(), runs[i].boundingRect());
        }
        QCOMPARE(shaped->width, line.naturalTextWidth());
        QCOMPARE(shaped->ascent, line.ascent());
        QCOMPARE(shaped->descent, line.descent());
    }
}

// Most values are numbers written as text. A store that kept just the numeric value would turn
// ".5", "07", "5.", "+7" or "-0.00" into another spelling, so these check that the text returns
// character for character.
void TestReportEngine::compactRowsGiveBackWhatCameIn_data() {
    QTest::addColumn<QVariant>("value");
    QTest::newRow("int") << QVariant(-42);
    // Larger than a 32-bit integer can hold, so a store that narrowed it would change the value.
    QTest::newRow("64-bit integer") << QVariant(qlonglong(9000000000LL));
    QTest::newRow("double") << QVariant(0.1);
    QTest::newRow("numeric text") << QVariant("1234.5600");
    QTest::newRow("negative numeric text") << QVariant("-0.10");
    QTest::newRow("numeric text beyond 64 bits") << QVariant("123456789012345678901234.5");
    QTest::newRow("numeric text in another form") << QVariant(".5");
    QTest::newRow("numeric text with a leading zero") << QVariant("07");
    QTest::newRow("numeric text with a bare point") << QVariant("5.");
    QTest::newRow("numeric text of minus zero") << QVariant("-0.00");
    QTest::newRow("numeric text with a plus") << QVariant("+7");
    // This and the next row lie on either side of a limit on the number of digits: ten digits
    // before the point and eight after it make 18, the next has 19. Both must come back unchanged.
    QTest::newRow("numeric text of 18 digits") << QVariant("-1234567890.12345678");
    QTest::newRow("numeric text of 19 digits") << QVariant("1234567890123456789");
    QTest::newRow("zero") << QVariant("0");
    QTest::newRow("text") << QVariant("Иванов И.И.");
    QTest::newRow("empty text") << QVariant("");
    // A null of a given type has to stay apart from an empty text: the test compares the type and
    // the null state as well as the value.
    QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("null number") << QVariant(QMetaType::fromType<int>());
    QTest::newRow("date") << QVariant(QDate(2026, 12, 20));
}

// Whatever a row holds comes back as it came, in type and value, and adds up exactly.
void TestReportEngine::compactRowsGiveBackWhatCameIn() {
    QFETCH(QVariant, value);
    CompactRows rows({"id", "v"});
    // All three rows hold the same value in "v" while "id" changes, so a repeated value is covered
    // together with a column that differs in each row.
    for (int i = 0; i < 3; ++i)
        rows.appendRow([&](int column) { return column == 0 ? QVariant(i) : value; });
    QCOMPARE(rows.rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const QVariant back = rows.value(i, "v");
        // Type and null state are checked on their own because comparing values is not enough: a
        // 32-bit 1 equals a 64-bit 1, and a null string equals an empty one.
        QCOMPARE(back.metaType(), value.metaType());
        QCOMPARE(back.isNull(), value.isNull());
        QCOMPARE(back, value);
        // A number adds up exactly; anything else is no number, as it is in any row source.
        try {
            // The expected number comes from the ordinary conversion, so the table need not say
            // which values are numbers. If the conversion refuses a value, the rows must refuse it
            // with the same exception.
            const Decimal expected = Decimal::fromVariant(value, "v");
            QVERIFY(rows.number(i, "v") == expected);
        } catch (const numbers::NotANumber&) {
            QVERIFY_THROWS_EXCEPTION(numbers::NotANumber, rows.number(i, "v"));
        }
        QCOMPARE(rows.value(i, "id"), QVariant(i));
    }
    // An unknown column, or a row index one past the last, gives an invalid value and does not
    // throw.
    QVERIFY(!rows.value(0, "nothing").isValid());
    QVERIFY(!rows.value(3, "v").isValid());
}

// A value equal to the one of the row above in another type or form comes back in its own.
void TestReportEngine::compactRowsKeepEachValuesOwnForm() {
    // Neighbours are alike except in one respect: empty against null, text against integer, 32
    // against 64 bits, or "1" against "1.0" and "01". A store that compared loosely with the row
    // above would return the wrong form. The last two are truly equal, so a real repeat is covered
    // too.
    const QVariantList column{QVariant(""), QVariant(QMetaType::fromType<QString>()), QVariant("1"), QVariant(1),
                              QVariant(qlonglong(1)), QVariant("1"), QVariant("1.0"), QVariant("01"), QVariant(""),
                              QVariant("")};
    CompactRows rows({"v"});
    for (const QVariant& value : column)
        rows.appendRow([&](int) { return value; });
    for (int i = 0; i < column.size(); ++i) {
        QCOMPARE(rows.value(i, "v").metaType(), column[i].metaType());
        QCOMPARE(rows.value(i, "v").isNull(), column[i].isNull());
        QCOMPARE(rows.value(i, "v"), column[i]);
    }
}

// Follows one page through both group levels: first the texts of the rows and sums, then the order
// in which the bands were placed.
void TestReportEngine::groupSumsRestart() {
    const RowList rows = payRows();
    Report rep = payReport();
    rep.setRows(&rows);
    const Document doc = rep.prepare(kRussian);
    QCOMPARE(doc.pageCount(), 1);
    const PlacedPage& page = doc.page(0);
    // An item made from a field is found under the field's name unless named() gave it another.
    // The worker's header appears once per group, not once per row.
    QCOMPARE(textsOf(page.named("fio")), QStringList({"Иванов", "Петров"}));
    QCOMPARE(textsOf(page.named("RowSum")), QStringList({"10,100", "0,200", "5,005", "1,000", "2,500"}));
    // Product sums restart with each product, also where a new worker starts on the same product.
    QCOMPARE(textsOf(page.named("ProductSum")), QStringList({"10,300", "5,005", "1,000", "2,500"}));
    // 10.10 + 0.20 + 5.005 is exactly 15.305, printed as 15,31. Half a cent goes up; rounding to
    // the even digit would give 15,30.
    QCOMPARE(textsOf(page.named("WorkerSum")), QStringList({"15,31", "3,50"}));
    // 15.305 + 3.5 = 18.805, again with half a cent that goes up.
    QCOMPARE(textsOf(page.named("GrandSum")), QStringList({"18,81"}));
    QCOMPARE(textsOf(page.named("Page")), QStringList({"1 из 1"}));

    // Band order: worker header, its rows with product footers, worker footer, then the next worker.
    QStringList bands;
    // Successive items of the same band count once. The first worker's two bolt rows therefore
    // show as a single "Detail" in the expected list.
    for (const PlacedItem& item : page.items)
        if (bands.isEmpty() || bands.last() != item.band)
            bands.append(item.band);
    QCOMPARE(bands, QStringList({"Header", "WorkerHead", "Detail", "ProductFoot", "Detail", "ProductFoot",
                                 "WorkerFoot", "WorkerHead", "Detail", "ProductFoot", "Detail", "ProductFoot",
                                 "WorkerFoot", "Total", "PageFoot"}));
}

void TestReportEngine::bandsStackDownThePage() {
    const RowList rows = payRows();
    Report rep = payReport();
    rep.setRows(&rows);
    const Document doc = rep.prepare(kRussian);
    QCOMPARE(doc.pageSize, QSizeF(210, 297));
    const PlacedPage& page = doc.page(0);
    // Inside the margins: header at the top margin, first worker header right under it.
    QCOMPARE(page.named("Title").first()->rect, QRectF(10, 10, 100, 10));
    // The top is the 10 mm margin plus the 10 mm header. The group header's 6 mm then put the
    // first row at 26 mm.
    QCOMPARE(page.named("fio").first()->rect, QRectF(10, 20, 80, 6));
    const auto rowSums = page.named("RowSum");
    QCOMPARE(rowSums[0]->rect.top(), 26.0);
    // Directly under the first row, 26 + 5 = 31 mm. Both rows have the same product, so no product
    // footer comes between them.
    QCOMPARE(rowSums[1]->rect.top(), 31.0);
    // The page footer sits on the bottom margin.
    QCOMPARE(page.named("Page").first()->rect, QRectF(160, 297 - 10 - 6, 40, 6));
}

void TestReportEngine::headerRepeatsOnEveryPage_data() {
    QTest::addColumn<bool>("repeat");
    QTest::newRow("column header on every page") << true;
    QTest::newRow("header once") << false;
}

void TestReportEngine::headerRepeatsOnEveryPage() {
    QFETCH(bool, repeat);
    RowList rows({"fio", "summa"}, {});
    // Zero-padded numbers give each row its own name, so the test can tell a lost, repeated or
    // misplaced row.
    for (int i = 0; i < 120; ++i)
        rows.append({QStringLiteral("Рабочий %1").arg(i, 3, 10, QChar(u'0')), "1.5"});
    Report rep;
    rep.page.orientation = Orientation::Landscape;
    rep.header = {Band("Columns", 8).add(Item::label({0, 0, 60, 8}, "Фамилия").named("Caption"))};
    rep.headerOnEveryPage = repeat;
    rep.detail = {Band("Detail", 5).add(Item::field({0, 0, 60, 5}, "fio"))};
    rep.footer = {Band("Total", 6).add(Item::sum({200, 0, 40, 6}, "summa", "#0.0").named("Total"))};
    rep.pageFooter = Band("PageFoot", 5);
    rep.pageFooter.add(Item::pageNumber({240, 0, 37, 5}).named("Page"));
    rep.setRows(&rows);
    const Document doc = rep.prepare(kRussian);

    QCOMPARE(doc.pageSize, QSizeF(297, 210));
    // 210 - 20 margin - 5 footer = 185 mm: 8 + 35 rows on page 1.
    QVERIFY(doc.pageCount() >= 3);
    // Counts rows across pages. With the header on every page each takes 35 rows; with the header
    // once, later pages take 185 / 5 = 37. The 120 rows need four pages either way.
    int printed = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const PlacedPage& page = doc.page(p);
        QCOMPARE(textsOf(page.named("Page")), QStringList({QString::number(p + 1)}));
        QCOMPARE(page.named("Caption").size(), (p == 0 || repeat) ? 1 : 0);
        const auto names = page.named("fio");
        // Only the last page may be without rows, because the total can end up there alone.
        QVERIFY(!names.isEmpty() || p == doc.pageCount() - 1);
        for (const PlacedItem* name : names) {
            QCOMPARE(name->text, QStringLiteral("Рабочий %1").arg(printed++, 3, 10, QChar(u'0')));
            // A row must end above the page footer, at 195 mm from the top. The small allowance is
            // for floating-point error.
            QVERIFY(name->rect.bottom() <= 210 - 10 - 5 + 1e-9);
        }
        if (p > 0 && repeat)
            QCOMPARE(names.first()->rect.top(), 10.0 + 8.0);
        // Without a repeated header the rows start right at the top margin, with no gap left for
        // it.
        if (p > 0 && !repeat)
            QCOMPARE(names.first()->rect.top(), 10.0);
    }
    QCOMPARE(printed, 120);
    // 120 rows of 1.5 make 180, so the sum runs on across page breaks.
    QCOMPARE(textsOf(doc.page(doc.pageCount() - 1).named("Total")), QStringList({"180,0"}));
}

void TestReportEngine::emptyReportStillPrints() {
    const RowList none({"fio", "nom", "summa"}, {});
    Report rep = payReport();
    rep.setRows(&none);
    const Document doc = rep.prepare(kRussian);
    QCOMPARE(doc.pageCount(), 1);
    const PlacedPage& page = doc.page(0);
    QCOMPARE(textsOf(page.named("Title")), QStringList({"Оплата"}));
    // No row means that no group ever starts, so neither group headers nor group footers are
    // printed, while the report's own header and footer still are.
    QVERIFY(page.named("fio").isEmpty());
    QVERIFY(page.named("WorkerSum").isEmpty());
    // The sum of no rows is a formatted zero, not an empty text.
    QCOMPARE(textsOf(page.named("GrandSum")), QStringList({"0,00"}));
    QCOMPARE(textsOf(page.named("Page")), QStringList({"1 из 1"}));

    // No data source at all behaves the same.
    Report bare = payReport();
    QCOMPARE(bare.prepare(kRussian).page(0).texts(), page.texts());
}

void TestReportEngine::itemsCarryTheirLook() {
    RowList rows({"v"}, {{"1"}});
    Report rep;
    // The font for items that name none of their own; the "plain" label below shows it.
    rep.page.font = report::font("Arial", 10);
    rep.detail = {Band("Detail", 6)
                      .filled(QColor(224, 224, 224))
                      .framed(Qt::TopEdge | Qt::BottomEdge, Pen::dotted(Qt::gray))
                      .add(Item::field({0, 0, 20, 6}, "v")
                               .withFont(report::font("MS Sans Serif", 9, true))
                               .aligned(Qt::AlignCenter)
                               .filled(Qt::white)
                               .withColor(Qt::red)
                               .framed(Qt::LeftEdge | Qt::RightEdge, Pen::dotted()))
                      .add(Item::label({20, 0, 20, 6}, "plain"))};
    rep.setRows(&rows);
    // The page is held by value because the document here is a temporary, and the pointers taken
    // below point into the page's items.
    const PlacedPage page = rep.prepare(kRussian).page(0);
    const PlacedItem* box = nullptr;
    // A band's fill and frame become an item of their own, told apart by its kind and spanning the
    // full width between the margins, 210 - 20 = 190 mm.
    for (const PlacedItem& item : page.items)
        if (item.kind == PlacedItem::Kind::Box)
            box = &item;
    QVERIFY(box);
    QCOMPARE(box->rect, QRectF(10, 10, 190, 6));
    QCOMPARE(box->background, QColor(224, 224, 224));
    QCOMPARE(box->frame.edges, Qt::TopEdge | Qt::BottomEdge);
    QCOMPARE(box->frame.pen.style, Pen::Dotted);

    const PlacedItem* value = page.named("v").first();
    // The family asked for may be replaced by one the platform has, so the expected name goes
    // through the same lookup with its fallback and is not written out here.
    QCOMPARE(value->font.family(), platform::fontFamily(QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")));
    QCOMPARE(value->font.pointSizeF(), 9.0);
    QVERIFY(value->font.bold());
    QCOMPARE(value->alignment, Qt::AlignCenter);
    QCOMPARE(value->background, QColor(Qt::white));
    QCOMPARE(value->color, QColor(Qt::red));
    QCOMPARE(value->frame.edges, Qt::LeftEdge | Qt::RightEdge);

    const PlacedItem* plain = page.inBand("Detail").last();
    QCOMPARE(plain->text, QStringLiteral("plain"));
    QCOMPARE(plain->font.family(), platform::fontFamily(QStringLiteral("Arial"), QStringLiteral("Liberation Sans")));
    // An item without a fill has an invalid colour, not white, so the band's gray stays visible
    // behind it.
    QVERIFY(!plain->background.isValid());
}

void TestReportEngine::computedTextsAndSums() {
    // Integers and numeric texts are mixed, since the summing function below adds one column of
    // each kind.
    RowList rows({"naimen", "a", "b"}, {{0, "1.5", 2}, {1, "0.25", 3}});
    Report rep;
    rep.detail = {Band("Detail", 5)
                      .add(Item::computed({0, 0, 50, 5}, [](const Row& r) {
                               return r.integer("naimen") == 0 ? QStringLiteral("Готовая продукция")
                                                               : QStringLiteral("Заготовки");
                           }).named("Kind"))
                      .add(Item::field({50, 0, 20, 5}, "a").asNumber().named("Plain"))};
    // The function is called for a row and its results are added up: (1.5 + 2) + (0.25 + 3) =
    // 6.75. The last # in the format is an optional digit, so the text is "6,75" and not "6,750".
    rep.footer = {Band("Total", 5).add(
        Item::sumOf({0, 0, 50, 5}, [](const Row& r) { return r.number("a") + r.number("b"); }, "#0.00#")
            .named("Both"))};
    rep.setRows(&rows);
    const PlacedPage page = rep.prepare(kRussian).page(0);
    QCOMPARE(textsOf(page.named("Kind")), QStringList({"Готовая продукция", "Заготовки"}));
    // Without a format the number keeps its own decimals and just takes the locale's comma.
    QCOMPARE(textsOf(page.named("Plain")), QStringList({"1,5", "0,25"}));
    QCOMPARE(textsOf(page.named("Both")), QStringList({"6,75"}));
}

void TestReportEngine::namedItemCanBeRetitled() {
    Report rep = payReport();
    QVERIFY(rep.item("Title"));
    // The search goes into group footers too, not just the report's header. An unknown name gives
    // null, so callers that are unsure have to test the result.
    QVERIFY(rep.item("WorkerSum"));
    QVERIFY(!rep.item("NoSuchItem"));
    rep.item("Title")->text = QStringLiteral("Март 2023 г.");
    QCOMPARE(textsOf(rep.prepare(kRussian).page(0).named("Title")), QStringList({"Март 2023 г."}));
}

void TestReportEngine::pdfHoldsTheTexts() {
    SKIP_WITHOUT_LINUX_TOOLS("pdftotext");
    RowList rows({"fio", "nom", "summa"}, {});
    // Forty rows of 1.25 for each worker give the 50,00 and the 100,00 looked for below, and the
    // rows are enough to need a second page.
    for (int i = 0; i < 80; ++i)
        rows.append({i < 40 ? "Иванов" : "Петров", "Болт", "1.25"});
    Report rep = payReport();
    rep.setRows(&rows);
    const Document doc = rep.prepare(kRussian);
    QVERIFY(doc.pageCount() >= 2);

    QTemporaryDir dir;
    const QString path = dir.filePath("pay.pdf");
    QVERIFY(savePdf(doc, path, "Оплата"));
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(pdftotext.waitForFinished());
    QCOMPARE(pdftotext.exitCode(), 0);
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so the text splits into one part per page and the
    // empty part after the last one is dropped.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), doc.pageCount());
    QVERIFY(pages[0].contains("Оплата"));
    QVERIFY(pages[0].contains("Иванов"));
    QVERIFY(text.contains("Петров"));
    QVERIFY(text.contains("50,00"));   // one worker's pay
    QVERIFY(text.contains("100,00"));  // the grand total
    for (int p = 0; p < pages.size(); ++p)
        QVERIFY2(pages[p].contains(QStringLiteral("%1 из %2").arg(p + 1).arg(pages.size())), qPrintable(pages[p]));

    // A printer gets the same pages, each A4 in the report's orientation.
    QPrinter printer(QPrinter::HighResolution);
    // The print job goes to a PDF file, so the test needs no real printer and can read the result
    // back with the same tool.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    QVERIFY(printDocument(doc, printer));
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QProcess printedText;
    printedText.start("pdftotext", {"-layout", dir.filePath("printed.pdf"), "-"});
    QVERIFY(printedText.waitForFinished());
    // The whole text is compared, so a page missing, repeated or laid out differently by the
    // printing path would show.
    QCOMPARE(QString::fromUtf8(printedText.readAllStandardOutput()), text);

    // A folder that does not exist makes savePdf return false; it does not throw.
    QVERIFY(!savePdf(doc, dir.filePath("no/such/folder/pay.pdf")));
}

namespace {

// Returns what the tool printed, or a text with its error output if it did not finish or failed.
// Callers can compare the result directly, and a failed comparison then shows what went wrong.
QString toolOutput(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished() || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(tool, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Many pages of Cyrillic names, every digit, a bold title and a text too long for its box.
Report alphabetReport(Orientation orientation, RowList& rows) {
    // Appended to the caller's list, because the report returned keeps using those rows. The list
    // must come with the columns fio, nom and summa and start empty. Row 149 gets 1234568039.49,
    // and the ten digits before the point use every digit across the rows.
    for (int i = 0; i < 150; ++i)
        rows.append({QStringLiteral("Ёлкин-Щукин Ж.Э. %1").arg(i), QStringLiteral("Шайба ф%1").arg(i % 7),
                     QStringLiteral("%1.%2").arg(1234567890 + i).arg(i % 100, 2, 10, QChar(u'0'))});
    Report rep = payReport();
    rep.page.orientation = orientation;
    rep.header[0].items[0].text = QStringLiteral("Отчёт «Ёж» за январь 2026 г.");
    rep.header[0].items[0].itemFont = report::font(QStringLiteral("Arial"), 12, true);
    rep.detail[0].add(Item::label({72, 0, 10, 5}, QStringLiteral("очень длинный текст")).named("Long"));
    rep.setRows(&rows);
    return rep;
}

}  // namespace

// The page sizes are A4 in points: 210 mm * 72 / 25.4 = 595.276 and 297 mm * 72 / 25.4 = 841.89,
// swapped for landscape. The same content is written with one thread and with three, so the order
// of pages must not depend on the thread count.
void TestReportEngine::pdfEmbedsItsFontsAndKeepsItsPages_data() {
    QTest::addColumn<Orientation>("orientation");
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("pageSize");
    QTest::newRow("portrait, one thread") << Orientation::Portrait << 1 << "595.276 x 841.89 pts (A4)";
    QTest::newRow("portrait, three threads") << Orientation::Portrait << 3 << "595.276 x 841.89 pts (A4)";
    QTest::newRow("landscape, three threads") << Orientation::Landscape << 3 << "841.89 x 595.276 pts (A4)";
}

void TestReportEngine::pdfEmbedsItsFontsAndKeepsItsPages() {
    SKIP_WITHOUT_LINUX_TOOLS("pdfinfo, pdffonts and pdftotext");
    QFETCH(Orientation, orientation);
    QFETCH(int, threads);
    QFETCH(QString, pageSize);
    RowList rows({"fio", "nom", "summa"}, {});
    const Document doc = alphabetReport(orientation, rows).prepare(kRussian);
    QVERIFY(doc.pageCount() >= 4);
    QTemporaryDir dir;
    const QString path = dir.filePath("alphabet.pdf");
    setPdfThreads(threads);
    const bool saved = savePdf(doc, path, QStringLiteral("Отчёт «Ёж»"));
    // The setting outlives this test, so it is put back before the result is checked: a failed
    // QVERIFY returns at once and would leave the thread count to the tests that follow.
    setPdfThreads(0);
    QVERIFY(saved);

    const QString info = toolOutput("pdfinfo", {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(doc.pageCount()))), qPrintable(info));
    QVERIFY2(info.contains("Page size:       " + pageSize), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Title:           Отчёт «Ёж»")), qPrintable(info));

    // Every font embedded as a subset, with its map back to the text; the bold title's
    // font among them.
    const QStringList fonts = toolOutput("pdffonts", {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    // At least the regular font of the rows and the bold one of the title. The tool's two heading
    // lines have already been dropped.
    QVERIFY2(fonts.size() >= 2, qPrintable(fonts.join(u'\n')));
    // Six capitals and a plus before the name mark a font subset. The three "yes" columns say that
    // the font is embedded, is a subset and has a map back to Unicode.
    for (const QString& font : fonts)
        QVERIFY2(font.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+ +CID TrueType +Identity-H +yes yes yes"))),
                 qPrintable(font));
    QVERIFY(fonts.join(u'\n').contains("Bold"));

    // Each page's texts read back as they were laid out, in the page's order, whatever
    // thread wrote it.
    const QStringList pages = toolOutput("pdftotext", {path, "-"}).split(u'\f', Qt::SkipEmptyParts);
    // Checked before the loop, which uses the document's page numbers as indexes into this list.
    QCOMPARE(pages.size(), doc.pageCount());
    for (int p = 0; p < doc.pageCount(); ++p) {
        const PlacedPage page = doc.page(p);
        QStringList expected;
        for (const PlacedItem* item : page.named("RowSum"))
            expected.append(item->text);
        for (const QString& text : expected)
            QVERIFY2(pages[p].contains(text), qPrintable(QStringLiteral("page %1: %2").arg(p + 1).arg(text)));
        QVERIFY2(pages[p].contains(QStringLiteral("%1 из %2").arg(p + 1).arg(doc.pageCount())), qPrintable(pages[p]));
    }
    QVERIFY(pages[0].contains(QStringLiteral("Отчёт «Ёж» за январь 2026 г.")));
    QVERIFY(pages[0].contains(QStringLiteral("Ёлкин-Щукин Ж.Э. 0")));
    QVERIFY(pages.last().contains(QStringLiteral("Ёлкин-Щукин Ж.Э. 149")));
    // The amount 1234568039.49 printed with three decimals.
    QVERIFY(pages.last().contains(QStringLiteral("1234568039,490")));   // the last row, every digit
}

void TestReportEngine::pdfPageThatCannotBeLaidOutFailsTheFile() {
    RowList rows({"fio", "nom", "summa"}, {});
    // Called to fill `rows` as well as to build the report; the report is then pointed at the
    // damaged copy.
    Report rep = alphabetReport(Orientation::Portrait, rows);
    RowList broken({"fio", "nom", "summa"}, {});
    // Copies the rows but puts a NaN in the amount of row 140. That is late among 150, so the
    // pages before it lay out normally and the failure comes in the middle of writing.
    for (int i = 0; i < rows.rowCount(); ++i)
        broken.append({rows.value(i, "fio"), rows.value(i, "nom"), i == 140 ? QVariant(qQNaN()) : rows.value(i, "summa")});
    rep.setRows(&broken);
    // Outside the try block: preparing this report must still succeed, and the failure belongs to
    // savePdf.
    const Document doc = rep.prepare(kRussian);
    QTemporaryDir dir;
    setPdfThreads(3);
    bool threw = false;
    // With three threads the failure may arise on a thread other than this one, yet it has to
    // reach the caller of savePdf as an exception.
    try {
        savePdf(doc, dir.filePath("broken.pdf"));
    } catch (const std::exception&) {
        threw = true;
    }
    setPdfThreads(0);
    QVERIFY(threw);
}

// A text cut at its box's edges draws inside a saved state of its own; the colours of
// what follows must come out as they were asked for.
void TestReportEngine::pdfKeepsColoursAfterAClippedText() {
    SKIP_WITHOUT_LINUX_TOOLS("pdftoppm");
    RowList rows({"v"}, {{"1"}});
    Report rep;
    rep.detail = {Band("Detail", 20)
                      .add(Item::label({0, 0, 8, 20}, QStringLiteral("текст, которому тесно в своей рамке"))
                               .withColor(Qt::red))
                      .add(Item::label({20, 0, 40, 20}, QString()).filled(Qt::red))
                      .add(Item::label({70, 0, 40, 20}, QString()).filled(QColor(0, 0, 255)))};
    rep.setRows(&rows);
    const Document doc = rep.prepare(kRussian);
    // Makes sure that the first text really is too long; if it fitted, nothing would be clipped
    // and the colours below would prove nothing.
    QVERIFY(!doc.page(0).overflows.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath("colours.pdf");
    QVERIFY(savePdf(doc, path));
    // 254 dots an inch are 10 a millimetre. The tool prints nothing when it succeeds, so an empty
    // text is expected and anything else is an error message.
    QCOMPARE(toolOutput("pdftoppm", {"-r", "254", "-f", "1", "-l", "1", "-png", path, dir.filePath("page")}), QString());
    // The tool adds a page number to the name it is given, so the file is found by pattern.
    const QImage image(QDir(dir.path()).filePath(QDir(dir.path()).entryList({"page*.png"}).value(0)));
    QVERIFY(!image.isNull());
    // 10 dots a millimetre; the band starts at the 10 mm margins.
    QCOMPARE(QColor(image.pixel(400, 200)), QColor(Qt::red));
    // Pixel 900 is 90 mm from the left, inside the blue box at 80..120 mm, and pixel 400 is inside
    // the red one at 30..70 mm. Row 200 is the middle of the band, which covers 10..30 mm.
    QCOMPARE(QColor(image.pixel(900, 200)), QColor(0, 0, 255));
}

void TestReportEngine::imageShowsBandBackground() {
    RowList rows({"v"}, {{"1"}});
    Report rep;
    rep.detail = {Band("Detail", 20).filled(QColor(192, 220, 192))};
    rep.setRows(&rows);
    const Document doc = rep.prepare(kRussian);
    const QImage image = renderPage(doc, 0, 25.4);   // 1 dot per mm
    QCOMPARE(image.size(), QSize(210, 297));
    // The band covers 10..30 mm from the top, so row 20 is inside and row 40 below. Its fill stops
    // at the margin, which stays white.
    QCOMPARE(QColor(image.pixel(100, 20)), QColor(192, 220, 192));   // inside the band
    QCOMPARE(QColor(image.pixel(100, 40)), QColor(Qt::white));       // below it
    QCOMPARE(QColor(image.pixel(5, 20)), QColor(Qt::white));         // in the margin
}

void TestReportEngine::previewPagesAndZoom() {
    RowList rows({"fio", "nom", "summa"}, {});
    for (int i = 0; i < 120; ++i)
        rows.append({"Иванов", QStringLiteral("Изделие %1").arg(i), "1"});
    Report rep = payReport();
    // The zoom is part of the report's page settings and reaches the preview through the document.
    rep.page.zoom = Zoom::PageWidth;
    rep.setRows(&rows);
    const Document doc = rep.prepare(kRussian);
    const int pages = static_cast<int>(doc.pageCount());
    QVERIFY(pages >= 3);

    PreviewDialog preview(doc);
    preview.show();
    // The image is scaled to the window, so its size means something only once the window is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QVERIFY(preview.windowState() & Qt::WindowMaximized);
    QCOMPARE(preview.zoom(), Zoom::PageWidth);
    // The controls are found by object name. A changed name gives a null pointer here and not a
    // failed comparison.
    auto* label = preview.findChild<QLabel*>("PageLabel");
    auto* first = preview.findChild<QPushButton*>("FirstPage");
    auto* prev = preview.findChild<QPushButton*>("PrevPage");
    auto* next = preview.findChild<QPushButton*>("NextPage");
    auto* last = preview.findChild<QPushButton*>("LastPage");
    QCOMPARE(label->text(), QStringLiteral("Страница 1 из %1").arg(pages));
    QVERIFY(!prev->isEnabled() && !first->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    // currentPage counts from zero while the label counts from one.
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(label->text(), QStringLiteral("Страница 2 из %1").arg(pages));
    QTest::mouseClick(last, Qt::LeftButton);
    QCOMPARE(preview.currentPage(), pages - 1);
    QVERIFY(!next->isEnabled() && !last->isEnabled());
    QTest::mouseClick(prev, Qt::LeftButton);
    QCOMPARE(preview.currentPage(), pages - 2);
    QTest::mouseClick(first, Qt::LeftButton);
    QCOMPARE(preview.currentPage(), 0);

    // A portrait page fitted whole is narrower than the same page fitted to the width.
    const int byWidth = preview.shownImage().width();
    QTest::mouseClick(preview.findChild<QPushButton*>("ZoomPage"), Qt::LeftButton);
    QCOMPARE(preview.zoom(), Zoom::WholePage);
    const QImage whole = preview.shownImage();
    QVERIFY2(whole.width() < byWidth, qPrintable(QStringLiteral("%1 vs %2").arg(whole.width()).arg(byWidth)));
    // The width alone does not prove a fit; the whole page must also be no taller than the area it
    // is shown in.
    QVERIFY(whole.height() <= preview.findChild<QWidget*>("PageArea")->height());
    QTest::mouseClick(preview.findChild<QPushButton*>("ZoomWidth"), Qt::LeftButton);
    // Going back to the first zoom must give exactly the first width, so switching leaves nothing
    // behind.
    QCOMPARE(preview.shownImage().width(), byWidth);

    QTest::mouseClick(preview.findChild<QPushButton*>("ClosePreview"), Qt::LeftButton);
    QVERIFY(!preview.isVisible());
}


namespace {

// The rows of `rows` appended to `into` `chunk` at a time, the feed told after each
// chunk; `halfway` is called once half of the rows are in.
void feedRows(const RowList& rows, const QStringList& fields, CompactRows& into, RowsFeed& feed, int chunk,
              const std::function<void()>& halfway = {}) {
    // Rows count for the document only once they are announced, so each is appended first and the
    // feed told afterwards.
    for (int i = 0; i < rows.rowCount(); ++i) {
        into.appendRow([&](int column) { return rows.value(i, fields[column]); });
        // The second condition announces a last, shorter chunk: 2000 rows in chunks of 97 leave 60
        // after the twentieth.
        if ((i + 1) % chunk == 0 || i + 1 == rows.rowCount())
            feed.rowsAdded();
        // Runs after any announcement for the same row, yet up to a chunk less one row may still
        // be unannounced. With chunks of 97, the call at row 1000 finds 970 announced.
        if (halfway && i + 1 == rows.rowCount() / 2)
            halfway();
    }
    // Comes after the last announcement. Until then a reader has to expect more rows and keeps
    // waiting.
    feed.rowsComplete();
}

// Every page's texts, taken on this thread as the document makes them known.
QList<QStringList> pagesAsTheyCome(const Document& document) {
    // The reading thread has shapes of its own and does not share them with the thread that feeds
    // the rows.
    ShapedTexts shapes(layoutDevice());
    QList<QStringList> pages;
    // waitForPages blocks until the page asked for is known or the report has ended, and returns
    // the number of pages known. A result no greater than p means that there is no page p, which
    // ends the loop.
    for (int p = 0; document.waitForPages(p + 1) > p; ++p)
        pages.append(document.page(p, shapes).texts());
    return pages;
}

RowList workerRows(int count, int perWorker) {
    RowList rows({"fio", "nom", "summa"}, {});
    // The number is zero-padded, so the order of the names is also the order of the workers. With
    // 40 rows a worker, row 45 is "Рабочий 0001" with 45.25.
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("Рабочий %1").arg(i / perWorker, 4, 10, QChar(u'0')),
                     QStringLiteral("Изделие %1").arg(i % 3), QStringLiteral("%1.25").arg(i)});
    return rows;
}

}  // namespace

// pagesBeforeTheEnd says whether a reader can have pages while rows are still arriving. It is
// false where page one shows something that depends on the very last row.
void TestReportEngine::pagesComeAsTheRowsDo_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<bool>("pagesBeforeTheEnd");
    // Groups of 40 rows: a page waits for its groups to end.
    QTest::newRow("groups, a row at a time") << "groups" << 1 << true;
    QTest::newRow("groups, 97 rows at a time") << "groups" << 97 << true;
    QTest::newRow("no groups, a header on every page") << "plain" << 13 << true;
    // "%1 из %2": no page is known before the number of pages is.
    QTest::newRow("number of pages in the footer") << "pages of" << 50 << false;
    QTest::newRow("a sum of every row in the header") << "sum in header" << 50 << false;
}

void TestReportEngine::pagesComeAsTheRowsDo() {
    QFETCH(QString, layout);
    QFETCH(int, chunk);
    QFETCH(bool, pagesBeforeTheEnd);
    const RowList rows = workerRows(2000, 40);
    Report rep = payReport();
    // Takes the number of pages out of the footer, which would otherwise hold back every page of
    // the other layouts.
    if (layout != "pages of")
        rep.pageFooter.items[0].text = "%1";
    if (layout == "plain") {
        rep.groups.clear();
        rep.headerOnEveryPage = true;
    }
    if (layout == "sum in header")
        rep.header[0].add(Item::sum({150, 0, 40, 10}, "summa", "#0.00").named("HeaderSum"));

    // A copy of the report gets the full list and is prepared in the ordinary way. What it yields
    // is the reference for the pages made while rows come in.
    Report whole = rep;
    whole.setRows(&rows);
    const Document expected = whole.prepare(kRussian);
    QVERIFY(expected.pageCount() > 20);

    const QStringList fields{"fio", "nom", "summa"};
    // Shared, because the rows are appended here while the document reads them on the other
    // thread. The object is handed over empty, before preparing.
    auto growing = std::make_shared<CompactRows>(fields);
    rep.shareRows(growing);
    const Report::Growing prepared = rep.prepareAsRowsCome(kRussian);
    QList<QStringList> taken;
    // The reader starts before the first row exists, so it also covers waiting on an empty report.
    // It fills `taken`, which must not be read before the join.
    std::thread reader([&] { taken = pagesAsTheyCome(prepared.document); });
    // Stays at -1 if the halfway call is never made, which fails either check below.
    int knownHalfway = -1;
    feedRows(rows, fields, *growing, *prepared.feed, chunk, [&] { knownHalfway = prepared.document.pageCount(); });
    reader.join();

    // Half of the pages less two allows for an open group and for rows not yet announced. In the
    // plain layout 52 rows fit a page, so 2000 rows make 39 pages, and at least 39 / 2 - 2 = 17
    // must be known halfway.
    if (pagesBeforeTheEnd)
        QVERIFY2(knownHalfway >= expected.pageCount() / 2 - 2, qPrintable(QString::number(knownHalfway)));
    else
        QCOMPARE(knownHalfway, 0);
    QCOMPARE(prepared.document.pageCount(), expected.pageCount());
    QCOMPARE(taken.size(), expected.pageCount());
    for (int p = 0; p < expected.pageCount(); ++p)
        QCOMPARE(taken[p], expected.page(p).texts());
}

void TestReportEngine::pdfIsWrittenAsTheRowsCome() {
    SKIP_WITHOUT_LINUX_TOOLS("pdftotext");
    RowList rows({"fio", "nom", "summa"}, {});
    Report rep = alphabetReport(Orientation::Portrait, rows);
    // With a plain page number the pages can be written before the last row has arrived.
    rep.pageFooter.items[0].text = "%1";
    QTemporaryDir dir;
    // Prepared and saved from the full list before the same report is switched to the growing
    // rows.
    const Document whole = rep.prepare(kRussian);
    QVERIFY(savePdf(whole, dir.filePath("whole.pdf")));

    const QStringList fields{"fio", "nom", "summa"};
    auto growing = std::make_shared<CompactRows>(fields);
    rep.shareRows(growing);
    const Report::Growing prepared = rep.prepareAsRowsCome(kRussian);
    bool saved = false;
    setPdfThreads(3);
    std::thread writer([&] { saved = savePdf(prepared.document, dir.filePath("as rows come.pdf")); });
    feedRows(rows, fields, *growing, *prepared.feed, 7);
    // Joined before the thread setting is put back and before `saved` is read, since the writer
    // uses both.
    writer.join();
    setPdfThreads(0);
    QVERIFY(saved);
    const QString expected = toolOutput("pdftotext", {dir.filePath("whole.pdf"), "-"});
    // One form feed a page shows that the reference file is complete; comparing two equally short
    // files would prove nothing.
    QCOMPARE(expected.count(u'\f'), whole.pageCount());
    QCOMPARE(toolOutput("pdftotext", {dir.filePath("as rows come.pdf"), "-"}), expected);
    // The number of fonts must match as well: pages written as rows come must not embed a font
    // more often than the file written at once. The heading lines count on both sides.
    QCOMPARE(toolOutput("pdffonts", {dir.filePath("as rows come.pdf")}).split(u'\n', Qt::SkipEmptyParts).size(),
             toolOutput("pdffonts", {dir.filePath("whole.pdf")}).split(u'\n', Qt::SkipEmptyParts).size());
}

void TestReportEngine::rowsThatStopComingFailTheFile() {
    const RowList rows = workerRows(600, 40);
    Report rep = payReport();
    rep.pageFooter.items[0].text = "%1";
    const QStringList fields{"fio", "nom", "summa"};
    auto growing = std::make_shared<CompactRows>(fields);
    rep.shareRows(growing);
    const Report::Growing prepared = rep.prepareAsRowsCome(kRussian);
    QTemporaryDir dir;
    bool lost = false;
    setPdfThreads(3);
    // The exception is caught inside the thread, because one that leaves a thread's function ends
    // the whole program.
    std::thread writer([&] {
        try {
            savePdf(prepared.document, dir.filePath("cut.pdf"));
        } catch (const RowsLost&) {
            lost = true;
        }
    });
    // Half of the 600 rows, announced one at a time. They stop in the middle of the eighth worker,
    // after 7 * 40 = 280 rows, so a group is still open.
    for (int i = 0; i < 300; ++i) {
        growing->appendRow([&](int column) { return rows.value(i, fields[column]); });
        prepared.feed->rowsAdded();
    }
    // Some pages are already known, so the rows break off while the file is being written and not
    // before it has begun.
    QVERIFY(prepared.document.pageCount() > 0);
    // Called in place of rowsComplete. It also releases a writer that is waiting for more rows;
    // without it the join would never return.
    prepared.feed->rowsLost();
    writer.join();
    setPdfThreads(0);
    QVERIFY(lost);
    // The loss is lasting: a later wait for more pages than are known throws too, and does not
    // block.
    QVERIFY_THROWS_EXCEPTION(RowsLost, prepared.document.waitForPages(1000));
}

// Provides main with the application object that the preview windows and fonts need. The generated
// include after it is required because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"

/*
 * Builds the bands and items of the period reports out of `Column` values, each item named after
 * its column. `frame` returns a report with its page settings, header bands and page footer;
 * detail, group and total bands are left for the caller to add from the cell and band functions
 * below. Text, number, group and sum items read the result field called `column.name`, so that
 * name has to match the query. The title is left empty, to be found by its name QRLabel1 and
 * filled in for each run.
 */
#include "reports/period_layout.h"

#include "reports/report_texts.h"

namespace reports::layout {

namespace {

// 210 mm less the two 10 mm side margins set in `frame`. The title and the page number are placed
// by it, so a change of those margins has to be followed here.
constexpr double kPageWidth = 190;   // A4 less the margins
constexpr double kTitleHeight = 8;
constexpr double kCaptionHeight = 6;

const QColor kHeaderGrey(244, 244, 244);
const QColor kOuterGroupGrey(224, 224, 224);
const QColor kSumGrey(239, 239, 239);
const QColor kTotalGrey(220, 220, 220);

constexpr Qt::Alignment kNumberAlignment = Qt::AlignRight | Qt::AlignVCenter;

QRectF cell(const Column& column, double height) { return {column.left, 0, column.width, height}; }

QFont detailFont() { return report::font(QStringLiteral("MS Sans Serif"), 8); }

}  // namespace

report::Report frame(const QList<Column>& captioned, const QStringList& captions) {
    report::Report rep;
    rep.page.orientation = report::Orientation::Portrait;
    rep.page.margins = {10, 10, 10, 10};
    rep.page.font = report::font(QStringLiteral("Arial"), 10);
    rep.page.zoom = report::Zoom::PageWidth;

    // The band is 8 mm high without captions and 8 + 6 = 14 mm with them; the captions start at 8
    // mm and fill the added part exactly.
    report::Band header(QStringLiteral("QRGroup1"), captions.isEmpty() ? kTitleHeight : kTitleHeight + kCaptionHeight);
    header.filled(kHeaderGrey);
    header.add(report::Item::label({0, 1, kPageWidth, 6}, QString())
                   .named(QStringLiteral("QRLabel1"))
                   .withFont(report::font(QStringLiteral("Arial"), 10, true)));
    // Stops at the shorter list: five columns with three captions give three captions, and the
    // surplus is ignored.
    for (int i = 0; i < captioned.size() && i < captions.size(); ++i)
        header.add(report::Item::label({captioned[i].left, kTitleHeight, captioned[i].width, kCaptionHeight},
                                       captions[i])
                       .named(captioned[i].name)
                       .withFont(report::font(QStringLiteral("Arial"), 8, true))
                       .filled(Qt::white)
                       .aligned(Qt::AlignCenter));
    // `header` is copied into the list here, so its items have to be added before this line.
    rep.header = {report::Band(QStringLiteral("QRBand1"), 0), header, report::Band(QStringLiteral("QRChildBand1"), 2)};

    rep.pageFooter = report::Band(QStringLiteral("QRBand6"), 6);
    // Starts at 190 - 30 = 160 mm, so the right-aligned number ends at the right margin.
    rep.pageFooter.add(report::Item::pageNumber({kPageWidth - 30, 0, 30, 6})
                           .named(QStringLiteral("PageNumber"))
                           .aligned(kNumberAlignment));
    return rep;
}

report::Item textCell(const Column& column) {
    return report::Item::field(cell(column, kDetailHeight), column.name).named(column.name).withFont(detailFont());
}

report::Item numberCell(const Column& column, const QString& mask) {
    report::Item item = report::Item::field(cell(column, kDetailHeight), column.name, mask)
                            .named(column.name)
                            .withFont(detailFont())
                            .aligned(kNumberAlignment);
    // Without a mask the item has to be marked as a number explicitly; with one, the mask given
    // above is enough.
    if (mask.isEmpty())
        item.asNumber();
    return item;
}

// Here `column.name` only names the item: the text comes from the function, whatever field that
// reads.
report::Item computedCell(const Column& column, report::Item::TextFn text) {
    return report::Item::computed(cell(column, kDetailHeight), std::move(text))
        .named(column.name)
        .withFont(detailFont());
}

report::Item kindCell(const Column& column) {
    // Reads the field `naimen` whatever the column is called, so the query has to return it.
    return computedCell(column, [](const report::Row& row) { return productKindText(row.integer(QStringLiteral("naimen"))); });
}

report::Item colourTextCell(const Column& column) {
    // Likewise bound to the field `color`, not to the column's name.
    return computedCell(column, [](const report::Row& row) { return summaryColourText(row.integer(QStringLiteral("color"))); });
}

report::Band groupHeader(const QString& band, const Column& column, bool outer) {
    report::Band header(band, kGroupHeight);
    if (outer)
        header.filled(kOuterGroupGrey);
    header.add(report::Item::field(cell(column, kGroupHeight), column.name)
                   .named(column.name)
                   .withFont(report::font(QStringLiteral("Arial"), 9, true)));
    return header;
}

report::Item groupSum(const Column& column, const QString& mask) {
    return report::Item::sum(cell(column, kGroupHeight), column.name, mask)
        .named(column.name)
        .withFont(report::font(QStringLiteral("Arial"), 9, true))
        .filled(kSumGrey)
        .aligned(kNumberAlignment);
}

report::Item totalSum(const Column& column, const QString& mask) {
    // 0.5 mm down and 7 - 1 = 6 mm high, which leaves a 0.5 mm strip of the darker band above and
    // below the sum.
    return report::Item::sum({column.left, 0.5, column.width, kTotalHeight - 1}, column.name, mask)
        .named(column.name)
        .withFont(report::font(QStringLiteral("Arial"), 11, true))
        .filled(kSumGrey)
        .aligned(kNumberAlignment);
}

report::Band totalBand(const QList<report::Item>& sums) {
    report::Band band(QStringLiteral("QRBand2"), kTotalHeight);
    band.filled(kTotalGrey).framed(Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge);
    // The label takes the band from 1 to 31 mm, so a sum whose column starts further left would
    // overlap it.
    band.add(report::Item::label({1, 0, 30, kTotalHeight}, QStringLiteral("Итого:"))
                 .named(QStringLiteral("Total"))
                 .withFont(report::font(QStringLiteral("Arial"), 11, true)));
    for (const report::Item& sum : sums)
        band.add(sum);
    return band;
}

}  // namespace reports::layout

/*
 * Lays out a month of hours as a landscape report with one line per person. The constructor gives
 * the H_Tabel query its statement and the report its column header, person line and page footer.
 * The aliases fio and sd1 to sd31 in the statement are the field names the person line reads, so
 * the two must change together. Header and lines take their positions from the same constants,
 * which keeps each title above its figures. The constructor neither binds :mnth and :yea nor opens
 * the query; both must be done before there are rows to print.
 */
#include "timesheet/timesheet_print.h"

#include "core/data_module.h"
#include "windows/forms.h"

namespace {

// The per-person month query. Rows are grouped by the person, not by the name, so
// that two workers who share a name print as two lines.
QString personMonthStatement() {
    // A person has a separate row for each shift in the month, so each day is summed over the
    // shifts. SQL's sum passes over nulls and gives null when a day is null in all of the person's
    // rows.
    QStringList sums;
    for (int day = 1; day <= 31; ++day)
        sums.append(QStringLiteral("sum(h_tabel.d%1) as sd%1").arg(day));
    // Only the list of sums is composed into the text; month and year stay bound parameters.
    // Ordering by id after the name keeps namesakes in a steady order.
    return QStringLiteral(
               "select person.s_caption as fio, %1"
               " from accounts_dep.h_tabel"
               " join cmn_contractor.person person on h_tabel.w_id = person.s_code::t_integer"
               " where h_tabel.month = :mnth and h_tabel.year = :yea"
               " group by person.id, person.s_caption"
               " order by person.s_caption, person.id")
        .arg(sums.join(QStringLiteral(", ")));
}

// Columns in mm inside the 10 mm margins of a landscape A4 page (277 mm wide).
constexpr double kNameWidth = 80.0;
constexpr double kDayWidth = 5.8;
// 80 + 31 × 5.8 = 259.8 mm, which leaves 17.2 mm for the total. Widening the name or the days
// takes that space from the total.
constexpr double kTotalLeft = kNameWidth + 31 * kDayWidth;
constexpr double kTotalWidth = 277.0 - kTotalLeft;
constexpr double kHeaderHeight = 7.0;
constexpr double kLineHeight = 5.0;
constexpr double kFooterHeight = 6.0;

// Days count from 1: day 1 starts at 80 mm, and day 31 starts at 254 mm and ends at 259.8 mm,
// where the total begins.
double dayLeft(int day) { return kNameWidth + (day - 1) * kDayWidth; }

report::Band columnHeader() {
    using report::Item;
    const QFont bold = report::font(QStringLiteral("Arial"), 10, true);
    report::Band band(QStringLiteral("QRGroup1"), kHeaderHeight);
    band.framed(Qt::TopEdge | Qt::BottomEdge, report::Pen::solid());
    band.add(Item::label({0, 0, kNameWidth, kHeaderHeight}, QStringLiteral("Данные за:"))
                 .named(QStringLiteral("QRLabel33"))
                 .withFont(bold));
    // The 0.3 mm inset at top and bottom keeps the white fill off the band's solid edge lines.
    for (int day = 1; day <= 31; ++day)
        band.add(Item::label({dayLeft(day), 0.3, kDayWidth, kHeaderHeight - 0.6}, QString::number(day))
                     .named(QStringLiteral("QRLabel%1").arg(day))
                     .withFont(bold)
                     .aligned(Qt::AlignCenter)
                     .filled(Qt::white)
                     .framed(Qt::LeftEdge | Qt::RightEdge, report::Pen::dotted(Qt::gray)));
    band.add(Item::label({kTotalLeft, 0, kTotalWidth, kHeaderHeight}, QStringLiteral("Итого"))
                 .named(QStringLiteral("QRLabel32"))
                 .withFont(bold)
                 .aligned(Qt::AlignCenter));
    return band;
}

report::Band personLine() {
    using report::Item;
    const QFont dayFont = report::font(QStringLiteral("Microsoft Sans Serif"), 9);
    report::Band band(QStringLiteral("QRBand1"), kLineHeight);
    band.framed(Qt::TopEdge | Qt::BottomEdge, report::Pen::dotted(Qt::gray));
    band.add(Item::field({0, 0, kNameWidth, kLineHeight}, QStringLiteral("fio"))
                 .named(QStringLiteral("QRDBText32")));
    for (int day = 1; day <= 31; ++day) {
        Item value = Item::field({dayLeft(day), 0, kDayWidth, kLineHeight}, QStringLiteral("sd%1").arg(day));
        value.named(QStringLiteral("QRDBText%1").arg(day)).asNumber().withFont(dayFont).aligned(Qt::AlignCenter);
        // Dotted lines on both sides of every other column separate all of them.
        if (day % 2 == 1)
            value.framed(Qt::LeftEdge | Qt::RightEdge, report::Pen::dotted(Qt::gray));
        band.add(value);
    }
    // Changed on a copy, so the day figures keep their regular weight.
    QFont totalFont = dayFont;
    totalFont.setBold(true);
    band.add(Item::computed({kTotalLeft, 0, kTotalWidth, kLineHeight},
                            [](const report::Row& row) {
                                // The query has no column for the total, so it is added up from
                                // the row's 31 day sums when the item is computed.
                                report::Decimal total;
                                for (int day = 1; day <= 31; ++day)
                                    total += row.number(QStringLiteral("sd%1").arg(day));
                                return total.toPlainString();
                            })
                 .named(QStringLiteral("QRExpr1"))
                 .withFont(totalFont)
                 .aligned(Qt::AlignCenter));
    return band;
}

report::Band pageFooter() {
    report::Band band(QStringLiteral("QRBand2"), kFooterHeight);
    // The box ends at 277 mm, level with the right edge of the total column.
    band.add(report::Item::pageNumber({277.0 - 30.0, 0, 30.0, kFooterHeight})
                 .named(QStringLiteral("QRExpr2"))
                 .aligned(Qt::AlignRight | Qt::AlignVCenter));
    return band;
}

}  // namespace

// H_Tabel takes the data module's connection in the initializer list, so DataModule6 must be set
// before the form is created.
TForm15::TForm15(QWidget* parent) : Window(parent), H_Tabel(DataModule6->ADO_DB, QStringLiteral("H_Tabel"), this) {
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("Form15"));

    H_Tabel.setSql(personMonthStatement());
    H_Tabel.setAction(QStringLiteral("Загрузка табеля за месяц"));

    QuickRep1.name = QStringLiteral("QuickRep1");
    QuickRep1.page.orientation = report::Orientation::Landscape;
    // The 297 mm of a landscape A4 sheet less two margins of 10 mm give the 277 mm the column
    // widths are built on; a change here means recomputing them.
    QuickRep1.page.margins = {10, 10, 10, 10};
    QuickRep1.page.font = report::font(QStringLiteral("Arial"), 10);
    QuickRep1.page.zoom = report::Zoom::WholePage;
    QuickRep1.header = {columnHeader()};
    // A long list runs over several pages, and the day numbers are needed above the figures on
    // each.
    QuickRep1.headerOnEveryPage = true;
    QuickRep1.detail = {personLine()};
    QuickRep1.pageFooter = pageFooter();
    QuickRep1.setDataset(&H_Tabel);
}

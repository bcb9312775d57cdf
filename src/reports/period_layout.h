#pragma once

#include "reports/report_engine/report.h"

#include <QList>
#include <QString>

// The parts the four period report layouts share: the page, the header with the
// title label QRLabel1 and the column captions, the looks of detail cells, group
// sums and grand totals, the "Итого:" band and the page number. Every cell is placed
// by its column, so a caption, the detail values and the sums of one column share
// its left edge and width.
namespace reports::layout {

// A column of a layout: where it stands across the page (mm inside the margins).
struct Column {
    QString name;   // the result column it prints (or the computed text's name)
    double left;
    double width;
};

inline constexpr double kDetailHeight = 5;
inline constexpr double kGroupHeight = 6;
inline constexpr double kTotalHeight = 7;

// A4 portrait, margins 10 mm, Arial 10, opened at the page width; the empty title
// band, the report header QRGroup1 (grey 244) with the bold title QRLabel1 and the
// given column captions (bold on white) below it, the thin QRChildBand1, and the page
// footer QRBand6 with the page number at the right.
report::Report frame(const QList<Column>& captioned, const QStringList& captions);

// Detail cells (MS Sans Serif 8 on white): a value as it is, a number (right
// aligned, plain or through a mask), or a text computed from the row.
report::Item textCell(const Column& column);
report::Item numberCell(const Column& column, const QString& mask = {});
report::Item computedCell(const Column& column, report::Item::TextFn text);

// The product kind text and the summary reports' colour text of a row.
report::Item kindCell(const Column& column);
report::Item colourTextCell(const Column& column);

// A group header band printing its group value in bold, on grey 224 for the outer group.
report::Band groupHeader(const QString& band, const Column& column, bool outer);

// A sum of a group (bold 9 on grey 239) and a grand sum (bold 11 on grey 239), in the column.
report::Item groupSum(const Column& column, const QString& mask = {});
report::Item totalSum(const Column& column, const QString& mask = {});

// QRBand2: the band grey 220 framed on all four sides with "Итого:" and the sums.
report::Band totalBand(const QList<report::Item>& sums);

}  // namespace reports::layout

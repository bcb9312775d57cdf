#pragma once

// Reading a laid-out period report back as a reader sees it: line by line, each
// line one printed band with its texts by item name.

#include "reports/report_engine/report_document.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>

struct ReportLine {
    QString band;
    int page = 0;
    QMap<QString, QString> texts;   // by item name
    QMap<QString, QRectF> rects;    // by item name, mm on the page
    QString operator[](const QString& name) const { return texts.value(name); }
};

// A band's items are placed together and carry distinct names, so a new line starts
// where the band changes or a name comes again.
inline QList<ReportLine> reportLines(const report::Document& document) {
    QList<ReportLine> lines;
    for (int p = 0; p < document.pageCount(); ++p) {
        const report::PlacedPage page = document.page(p);
        for (const report::PlacedItem& item : page.items) {
            if (item.kind != report::PlacedItem::Kind::Text)
                continue;
            if (lines.isEmpty() || lines.last().page != p || lines.last().band != item.band
                || lines.last().texts.contains(item.name))
                lines.append(ReportLine{item.band, p, {}, {}});
            lines.last().texts.insert(item.name, item.text);
            lines.last().rects.insert(item.name, item.rect);
        }
    }
    return lines;
}

inline QList<ReportLine> linesOf(const QList<ReportLine>& lines, const QString& band) {
    QList<ReportLine> found;
    for (const ReportLine& line : lines)
        if (line.band == band)
            found.append(line);
    return found;
}

// One item's texts over the lines of a band, top to bottom.
inline QStringList textsOf(const QList<ReportLine>& lines, const QString& band, const QString& name) {
    QStringList texts;
    for (const ReportLine& line : linesOf(lines, band))
        texts.append(line[name]);
    return texts;
}

#pragma once

#include "reports/report_engine/report_style.h"

#include <QFont>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

// One thing drawn on a page: a text in its rectangle (with background and frame),
// a filled or framed box (band backgrounds and frames), or a line. Geometry in mm
// from the page's top-left corner (margins included).
struct PlacedItem {
    enum class Kind { Text, Box, Line };
    Kind kind = Kind::Text;
    QString name;          // the item's name, the band's name for band boxes
    QString band;          // the band it belongs to
    QRectF rect;
    QString text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    QColor background;
    Frame frame;
    QLineF line;
    Pen pen;
};

// A text that did not fit its rectangle even in the smallest font the layout allows:
// what it needed and what it had, in mm.
struct Overflow {
    QString band;
    QString name;
    QString text;
    double neededWidth = 0;
    double availableWidth = 0;
};

struct PlacedPage {
    QList<PlacedItem> items;
    QList<Overflow> overflows;   // texts of the page that did not fit (empty: all fit)

    // Texts of the page's text items, in the order they were placed.
    QStringList texts() const;
    // Text items of that item name (e.g. every "fio" field on the page).
    QList<const PlacedItem*> named(const QString& name) const;
    // Text items printed by a band of that name.
    QList<const PlacedItem*> inBand(const QString& band) const;
};

struct Document {
    QSizeF pageSize;       // mm: A4 as the orientation turns it
    Orientation orientation = Orientation::Portrait;
    Zoom zoom = Zoom::WholePage;
    QList<PlacedPage> pages;
};

}  // namespace report

#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace report {

enum class Orientation { Portrait, Landscape };
enum class Zoom { PageWidth, WholePage };

// A report font: the Windows families the layouts name (Arial, MS Sans Serif,
// Microsoft Sans Serif, Tahoma) map to the metric-compatible free fonts installed
// with the program (Liberation Sans, DejaVu Sans).
QFont font(const QString& family, double points, bool bold = false);

// A line: solid or dotted, its colour and width in mm.
struct Pen {
    enum Style { Solid, Dotted };
    Style style = Solid;
    QColor color = Qt::black;
    double width = 0.2;
    static Pen solid(QColor color = Qt::black, double width = 0.2) { return {Solid, color, width}; }
    static Pen dotted(QColor color = Qt::gray, double width = 0.2) { return {Dotted, color, width}; }
};

// Lines drawn on some sides of a rectangle; no sides = no frame.
struct Frame {
    Qt::Edges edges;
    Pen pen;
};

}  // namespace report

#pragma once

#include "reports/report_engine/report_document.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <vector>

namespace report {

// Text keeps this much air from its rectangle's left and right edges.
inline constexpr double kTextPaddingMm = 0.5;
// A text is made no smaller than this to fit its rectangle.
inline constexpr double kSmallestFitPoints = 5.0;

// Measures texts in millimetres as a printed page sets them, with no widget and no
// painter: every font's metrics are taken once at a fixed printing resolution.
class TextMeasure {
public:
    double widthMm(const QFont& font, const QString& text);
    double heightMm(const QFont& font);

private:
    struct Metrics;
    Metrics& metricsOf(const QFont& font);
    QHash<QString, std::shared_ptr<Metrics>> metrics_;   // by QFont::key()
};

// Makes the text items of one placed band fit their rectangles. A text that fits
// keeps its rectangle and font. One that does not first takes free room beside it
// (room of its band no other visible item covers, on the side away from its
// alignment), then a smaller font, down to kSmallestFitPoints. What still does not
// fit is listed in `overflows` (and clipped when painted).
void fitBand(std::vector<PlacedItem>& items, double bandLeft, double bandRight, TextMeasure& measure,
             QList<Overflow>& overflows);

}  // namespace report

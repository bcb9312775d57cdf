#pragma once

#include "reports/report_engine/report_document.h"
#include "reports/report_engine/shaped_texts.h"

#include <QFont>
#include <QString>
#include <vector>

namespace report {

// Text keeps this much air from its rectangle's left and right edges.
inline constexpr double kTextPaddingMm = 0.5;
// A text is made no smaller than this to fit its rectangle.
inline constexpr double kSmallestFitPoints = 5.0;

// Makes the text items of one placed band fit their rectangles. A text that fits
// keeps its rectangle and font. One that does not first takes free room beside it
// (room of its band no other visible item covers, on the side away from its
// alignment), then a smaller font, down to kSmallestFitPoints. What still does not
// fit is listed in `overflows` (and clipped when painted).
// Each text is shaped once for the layout's resolution (shaped_texts.h), and the
// shape kept in the item for the painter.
void fitBand(std::vector<PlacedItem>& items, double bandLeft, double bandRight, ShapedTexts& shapes,
             QList<Overflow>& overflows);

}  // namespace report

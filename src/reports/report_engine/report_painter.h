#pragma once

#include "reports/report_engine/report_document.h"
#include "reports/report_engine/shaped_texts.h"

#include <QImage>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace report {

// Where a fitted text's shaped line starts (its top-left corner) in the item's
// rectangle, in device dots at `dotsPerMm`: the one placement the painter and the PDF
// writer share, so the preview, the print and the PDF show the same pages.
QPointF textOrigin(const PlacedItem& item, const ShapedText& shaped, double dotsPerMm);

// Draws one laid-out page with its top-left corner at the painter's origin, at
// `dotsPerMm` device dots per millimetre. Fonts keep their point size on the device.
void paintPage(QPainter& painter, const PlacedPage& page, double dotsPerMm);
// The same with the texts shaped for the painter's device kept from page to page.
void paintPage(QPainter& painter, const PlacedPage& page, double dotsPerMm, ShapedTexts& texts);

// Draws every page on a printer or a PDF writer (its page layout is set to the
// document's A4 orientation with no margins: the margins are in the layout).
// False when the device cannot be painted on.
bool printDocument(const Document& document, QPagedPaintDevice& device);

// Writes the document as a PDF file (pdf_writer.h), titled `title`, else the
// document's own title; false when the file cannot be written.
bool savePdf(const Document& document, const QString& path, const QString& title = {});

// One page as an image at `dpi` dots per inch, on white.
QImage renderPage(const Document& document, int page, double dpi);

}  // namespace report

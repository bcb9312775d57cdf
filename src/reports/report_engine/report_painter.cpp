/*
 * Turns placed report items, measured in millimetres, into drawing calls in device dots, for paged
 * devices and for images. Both printDocument and renderPage work out a dots-per-millimetre factor,
 * open a QPainter and hand their pages to the same paintPage. Shaped texts are already measured in
 * dots, so textOrigin scales an item's rectangle but not the text's width or height. PDF saving
 * takes another way: savePdf settles the title and leaves the rest to writePdf.
 */
#include "reports/report_engine/report_painter.h"

#include "reports/report_engine/pdf_writer.h"
#include "reports/report_engine/report_fit.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace report {

namespace {

// The width never drops below one dot, so thin lines stay visible: 0.2 mm at 96 dpi is 0.76 dots
// and becomes 1, while at 600 dpi it stays 4.7.
QPen penFor(const Pen& pen, double dotsPerMm) {
    QPen qpen(pen.color);
    qpen.setWidthF(std::max(1.0, pen.width * dotsPerMm));
    qpen.setStyle(pen.style == Pen::Dotted ? Qt::DotLine : Qt::SolidLine);
    qpen.setCapStyle(Qt::FlatCap);
    return qpen;
}

QRectF scaled(const QRectF& rect, double k) {
    return QRectF(rect.x() * k, rect.y() * k, rect.width() * k, rect.height() * k);
}

void drawFrame(QPainter& painter, const QRectF& r, const Frame& frame, double k) {
    if (!frame.edges)
        return;
    painter.setPen(penFor(frame.pen, k));
    if (frame.edges & Qt::TopEdge)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame.edges & Qt::BottomEdge)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (frame.edges & Qt::LeftEdge)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.edges & Qt::RightEdge)
        painter.drawLine(r.topRight(), r.bottomRight());
}

QPageLayout a4(const Document& document) {
    return QPageLayout(QPageSize(QPageSize::A4),
                       document.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

QPointF textOrigin(const PlacedItem& item, const ShapedText& shaped, double k) {
    const QRectF r = scaled(item.rect, k);
    const double pad = kTextPaddingMm * k;
    const QRectF textRect = r.adjusted(pad, 0, -pad, 0);
    double x = textRect.left();
    if (item.alignment & Qt::AlignRight)
        x = textRect.right() - shaped.width;
    else if (item.alignment & Qt::AlignHCenter)
        x = textRect.left() + (textRect.width() - shaped.width) / 2;
    // A text given only a horizontal alignment sits in the middle of its line.
    const double lineHeight = shaped.ascent + shaped.descent;
    // A 12-dot line in a 20-dot rectangle starts 4 dots below its top; a taller line sticks out
    // equally above and below.
    double y = r.top() + (r.height() - lineHeight) / 2;
    if (item.alignment & Qt::AlignTop)
        y = r.top();
    else if (item.alignment & Qt::AlignBottom)
        y = r.bottom() - lineHeight;
    return {x, y};
}

void paintPage(QPainter& painter, const PlacedPage& page, double k) {
    // This cache lasts for one call; a run over several pages passes its own, so that repeated
    // texts are not shaped again.
    ShapedTexts texts(painter.device());
    paintPage(painter, page, k, texts);
}

void paintPage(QPainter& painter, const PlacedPage& page, double k, ShapedTexts& texts) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Items are painted in list order, so a later background covers earlier items. Within an item
    // the frame comes last and stays on top of background and text.
    for (const PlacedItem& item : page.items) {
        if (item.kind == PlacedItem::Kind::Line) {
            painter.setPen(penFor(item.pen, k));
            painter.drawLine(QLineF(item.line.p1() * k, item.line.p2() * k));
            continue;
        }
        const QRectF r = scaled(item.rect, k);
        if (item.background.isValid())
            painter.fillRect(r, item.background);
        if (item.kind == PlacedItem::Kind::Text && !item.text.isEmpty()) {
            painter.setPen(item.color);
            // The text was fitted at layout time; it is placed from its shaped line,
            // which the painter does not shape again.
            const bool layoutShape = item.shape && painter.device()->logicalDpiX() == kLayoutDpi
                                     && painter.device()->logicalDpiY() == kLayoutDpi;
            // The layout's shape is measured in dots of kLayoutDpi, so it fits only a device with
            // that resolution on both axes; others get the text shaped for themselves.
            const std::shared_ptr<const ShapedText> shape = layoutShape ? item.shape : texts.shaped(item.font, item.text);
            const ShapedText& shaped = *shape;
            const QPointF origin = textOrigin(item, shaped, k);
            // Only a text that did not fit is clipped: a clip for every text doubles
            // the size of a PDF of many pages, and adds a third to the time it takes.
            if (item.clipped) {
                // The inner save keeps the clip to this text: the item's frame and the following
                // items are drawn without it.
                painter.save();
                painter.setClipRect(r);
            }
            for (const QGlyphRun& run : shaped.runs)
                painter.drawGlyphRun(origin, run);
            if (item.clipped)
                painter.restore();
        }
        drawFrame(painter, r, item.frame, k);
    }
    painter.restore();
}

bool printDocument(const Document& document, QPagedPaintDevice& device) {
    // Full page mode puts the origin at the paper's corner, not at the printable area's, as the
    // layout already contains the margins.
    if (auto* printer = dynamic_cast<QPrinter*>(&device))
        printer->setFullPage(true);
    // Set before begin(), which opens the first page with this size and orientation.
    device.setPageLayout(a4(document));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double k = device.logicalDpiX() / 25.4;
    ShapedTexts texts(&device);
    // Each page is laid out, painted and let go before the next.
    for (int i = 0; i < document.pageCount(); ++i) {
        // begin() has already opened page 0, so a new page is asked for only from the second one
        // on.
        if (i > 0 && !device.newPage())
            return false;
        paintPage(painter, document.page(i), k, texts);
    }
    // An empty document still gives one blank page: a printer needs a page to end.
    return painter.end();
}

bool savePdf(const Document& document, const QString& path, const QString& title) {
    return writePdf(document, path, title.isEmpty() ? document.title : title);
}

QImage renderPage(const Document& document, int page, double dpi) {
    const double k = dpi / 25.4;
    // At least one dot each way, since a null image cannot be painted on. A width of 210 mm at 96
    // dpi gives 794 dots.
    QImage image(qMax(1, qRound(document.pageSize.width() * k)), qMax(1, qRound(document.pageSize.height() * k)),
                 QImage::Format_RGB32);
    // Fonts are sized in points, so the image must carry the same resolution as k, or texts would
    // not match their rectangles.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    // A page number out of range leaves the image white, which is how an empty document is shown.
    // The painter's block ends before the image is returned.
    if (page >= 0 && page < document.pageCount()) {
        QPainter painter(&image);
        paintPage(painter, document.page(page), k);
    }
    return image;
}

}  // namespace report

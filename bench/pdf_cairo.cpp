/*
 * Draws a laid-out report onto cairo's PDF surface page by page and answers whether the finished
 * file came out without error. Positions in millimetres are first multiplied into layout dots, and
 * a scale set on each page turns the dots into PDF points. An item other than a line is drawn as
 * background, then text, then frame, so its later parts cover the earlier ones. Font faces and
 * shaped texts are kept across pages. Without cairo compiled in, both functions just answer false.
 */
#include "pdf_cairo.h"

#include "reports/report_engine/report_painter.h"
#include "reports/report_engine/shaped_texts.h"

#include <QGlyphRun>
#include <QRawFont>

#include <map>
#include <vector>

#ifdef PIECEWORK_BENCH_CAIRO
#include <cairo-pdf.h>
#include <cairo.h>
#endif

namespace bench {

#ifdef PIECEWORK_BENCH_CAIRO

namespace {

void setColour(cairo_t* cr, const QColor& c) { cairo_set_source_rgb(cr, c.redF(), c.greenF(), c.blueF()); }

// The end points arrive in layout dots, but the pen's width is still in millimetres and is
// multiplied by k here, with one dot as the least width.
void strokeLine(cairo_t* cr, const QPointF& a, const QPointF& b, const report::Pen& pen, double k) {
    setColour(cr, pen.color);
    const double width = std::max(1.0, pen.width * k);
    cairo_set_line_width(cr, width);
    // A dotted line is on for one width and off for two: a width of 3 gives 3 on, 6 off. A dash
    // count of 0 makes the line solid and clears the pattern left by an earlier dotted one.
    const double dashes[] = {width, 2 * width};
    cairo_set_dash(cr, dashes, pen.style == report::Pen::Dotted ? 2 : 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, a.x(), a.y());
    cairo_line_to(cr, b.x(), b.y());
    cairo_stroke(cr);
}

}  // namespace

bool cairoAvailable() { return true; }

bool writeWithCairo(const report::Document& document, const QString& path, const QString& title) {
    // 25.4 mm times k is kLayoutDpi dots, which the page's scale of 72 / kLayoutDpi turns into 72
    // points, one inch.
    const double pointsPerMm = 72.0 / 25.4, k = report::kLayoutDpi / 25.4;
    // On failure cairo returns a surface in an error state, not null, and drawing on it does
    // nothing; the status read at the end reports it.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.toLocal8Bit().constData(),
                                                        document.pageSize.width() * pointsPerMm,
                                                        document.pageSize.height() * pointsPerMm);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
    cairo_t* cr = cairo_create(surface);
    report::ShapedTexts shapes(report::layoutDevice());
    std::map<QString, cairo_font_face_t*> faces;
    std::vector<cairo_glyph_t> glyphs;
    for (int i = 0; i < document.pageCount(); ++i) {
        const report::PlacedPage page = document.page(i);
        cairo_save(cr);
        cairo_scale(cr, 72.0 / report::kLayoutDpi, 72.0 / report::kLayoutDpi);
        for (const report::PlacedItem& item : page.items) {
            if (item.kind == report::PlacedItem::Kind::Line) {
                strokeLine(cr, item.line.p1() * k, item.line.p2() * k, item.pen, k);
                continue;
            }
            const QRectF r(item.rect.x() * k, item.rect.y() * k, item.rect.width() * k, item.rect.height() * k);
            if (item.background.isValid()) {
                setColour(cr, item.background);
                cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
                cairo_fill(cr);
            }
            if (item.kind == report::PlacedItem::Kind::Text && !item.text.isEmpty()) {
                const auto shape = item.shape ? item.shape : shapes.shaped(item.font, item.text);
                const QPointF origin = report::textOrigin(item, *shape, k);
                setColour(cr, item.color);
                if (item.clipped) {
                    cairo_save(cr);
                    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
                    cairo_clip(cr);
                }
                for (const QGlyphRun& run : shape->runs) {
                    const QRawFont raw = run.rawFont();
                    const bool bold = raw.weight() >= QFont::DemiBold, italic = raw.style() != QFont::StyleNormal;
                    const QString key = raw.familyName() + (bold ? u'b' : u'r') + (italic ? u'i' : u'n');
                    // The reference is to the map's own slot, null on first sight of a key, so the
                    // face made below is stored for later runs and pages.
                    cairo_font_face_t*& face = faces[key];
                    if (!face)
                        face = cairo_toy_font_face_create(raw.familyName().toUtf8().constData(),
                                                          italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                                          bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
                    cairo_set_font_face(cr, face);
                    cairo_set_font_size(cr, raw.pixelSize());
                    const QList<quint32> indexes = run.glyphIndexes();
                    const QList<QPointF> positions = run.positions();
                    glyphs.clear();
                    // A run's glyph positions are relative to the text's origin, which is added to
                    // place them on the page.
                    for (int g = 0; g < indexes.size(); ++g)
                        glyphs.push_back({indexes[g], origin.x() + positions[g].x(), origin.y() + positions[g].y()});
                    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
                }
                // Undone before the frame is drawn, because half of a frame line's width lies
                // outside the rectangle and would be clipped away.
                if (item.clipped)
                    cairo_restore(cr);
            }
            if (item.frame.edges) {
                const report::Frame& f = item.frame;
                if (f.edges & Qt::TopEdge)
                    strokeLine(cr, r.topLeft(), r.topRight(), f.pen, k);
                if (f.edges & Qt::BottomEdge)
                    strokeLine(cr, r.bottomLeft(), r.bottomRight(), f.pen, k);
                if (f.edges & Qt::LeftEdge)
                    strokeLine(cr, r.topLeft(), r.bottomLeft(), f.pen, k);
                if (f.edges & Qt::RightEdge)
                    strokeLine(cr, r.topRight(), r.bottomRight(), f.pen, k);
            }
        }
        // Drops this page's scale; otherwise the next page would be scaled twice.
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    for (const auto& [key, face] : faces)
        cairo_font_face_destroy(face);
    // Finishing writes out the rest of the file, so the status is read after it, and before the
    // surface is destroyed.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

#else

bool cairoAvailable() { return false; }
bool writeWithCairo(const report::Document&, const QString&, const QString&) { return false; }

#endif

}  // namespace bench

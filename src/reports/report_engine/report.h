#pragma once

// The banded report engine.
//
// A `Report` describes a printed page (A4 portrait or landscape, margins in mm, a
// base font) and its bands, top to bottom:
//
//   header        bands printed once at the start; with `headerOnEveryPage` printed
//                 again at the top of every following page (a column header)
//   groups        outer first; a group's header bands print when its key changes
//                 (rows with equal consecutive keys form one group; sort the rows by
//                 the keys), its footer bands after the group's last row
//   detail        bands printed once per row
//   footer        bands printed once after the last row (grand totals)
//   pageFooter    one band at the bottom of every page (page number)
//
// All geometry is in millimetres; item rectangles are relative to their band's
// top-left corner inside the margins. Items:
//
//   Item::label(rect, "Итого:")              fixed text (its `text` may be changed
//                                            before preparing: report.item("QRLabel1"))
//   Item::field(rect, "summa", "#0.00")      the row's value through a mask; without a
//                                            mask as it is, or with .asNumber() in the
//                                            plain number form ("10.000000" -> "10")
//   Item::computed(rect, [](const Row& r) {  any text computed from the row
//       return r.integer("naimen") == 0 ? "Готовая продукция" : "Заготовки"; })
//   Item::sum(rect, "summa", "#0.00")        exact decimal sum of the field over the
//                                            band's rows: in a group's header or footer
//                                            the rows of that group (restarting with
//                                            each group), in the header, footer and
//                                            page footer all rows, in the detail the row
//   Item::sumOf(rect, fn, mask)              the same over a computed amount per row
//   Item::pageNumber(rect, "%1")             %1 = page number, %2 = number of pages
//   Item::lineItem(QLineF, pen)              a solid or dotted line
//
// and each item takes a look: .withFont(report::font("Arial", 10, true)),
// .aligned(Qt::AlignCenter), .withColor(c), .filled(QColor(239, 239, 239)),
// .framed(Qt::LeftEdge | Qt::RightEdge, Pen::dotted(Qt::gray)), .named("QRLabel1").
// A band has a height, a background, a frame (lines above/below/around) and items.
// Group header bands see the group's first row, group footers its last row; the
// header, footer and page footer see no row.
//
// Preparing is a plain layout pass (no widget, no event loop):
//   report::Report rep;  ...bands...;  rep.setRows(&rows)  (or setDataset(&ds))
//   report::Document doc = rep.prepare();
// paginates the report and gives a document whose pages, laid out one at a time on
// demand (doc.page(i)), hold positioned items (text, rect in mm on the page, font,
// colours) that tests read, and that one painter draws on a printer, a PDF or an
// image (report_painter.h), page after page. A text that does not fit its box is
// fitted at layout time (report_fit.h) and, if it cannot be, listed in its page's
// overflows. `rep.preview(parent)` prepares and shows the maximised modal
// preview (report_preview.h): zoom to page width or whole page as `page.zoom` asks,
// page navigation, print, save as PDF.
//
// A band that does not fit above the page footer starts a new page. An empty data
// source prints the header, the footer (sums 0) and the page footer on one page.

#include "rules/decimal.h"
#include "reports/report_engine/report_document.h"
#include "reports/report_engine/report_style.h"
#include "reports/report_engine/row_source.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QLocale>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Dataset;
class QWidget;

namespace report {

struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    QMarginsF margins{10, 10, 10, 10};   // mm: left, top, right, bottom
    QFont font = report::font(QStringLiteral("Arial"), 10);
    Zoom zoom = Zoom::WholePage;          // how the preview opens
};

struct Item {
    enum class Kind { Label, Field, Computed, Sum, PageNumber, Line };
    using TextFn = std::function<QString(const Row&)>;
    using AmountFn = std::function<Decimal(const Row&)>;

    Kind kind = Kind::Label;
    QString name;          // to find the item (report.item) and in the placed page
    QRectF rect;           // mm, in the band
    QString text;          // Label: the text; PageNumber: the format
    QString fieldName;     // Field, Sum
    QString mask;          // Field, Sum (display_mask.h); empty = plain form
    bool numeric = false;  // Field without mask: numeric text in the plain number form
    TextFn compute;        // Computed
    AmountFn amount;       // Sum over a computed amount (sumOf)
    QLineF line;           // Line, mm in the band
    Pen pen;               // Line
    std::optional<QFont> itemFont;   // default: the page's base font
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;        // text colour
    QColor background;               // invalid: transparent
    Frame frame;

    static Item label(const QRectF& rect, const QString& text);
    static Item field(const QRectF& rect, const QString& field, const QString& mask = {});
    static Item computed(const QRectF& rect, TextFn compute);
    static Item sum(const QRectF& rect, const QString& field, const QString& mask = {});
    static Item sumOf(const QRectF& rect, AmountFn amount, const QString& mask = {});
    static Item pageNumber(const QRectF& rect, const QString& format = QStringLiteral("%1"));
    static Item lineItem(const QLineF& line, const Pen& pen = Pen());

    Item& named(const QString& n) { name = n; return *this; }
    Item& asNumber() { numeric = true; return *this; }
    Item& withFont(const QFont& f) { itemFont = f; return *this; }
    Item& aligned(Qt::Alignment a) { alignment = a; return *this; }
    Item& withColor(const QColor& c) { color = c; return *this; }
    Item& filled(const QColor& c) { background = c; return *this; }
    Item& framed(Qt::Edges edges, const Pen& p = Pen()) { frame = {edges, p}; return *this; }
};

struct Band {
    QString name;
    double height = 0;     // mm; a band of height 0 prints nothing and takes no room
    QColor background;     // invalid: transparent
    Frame frame;           // e.g. lines above and below: {Qt::TopEdge | Qt::BottomEdge, pen}
    QList<Item> items;

    Band() = default;
    Band(const QString& n, double h) : name(n), height(h) {}
    Band& add(const Item& item) { items.append(item); return *this; }
    Band& filled(const QColor& c) { background = c; return *this; }
    Band& framed(Qt::Edges edges, const Pen& p = Pen()) { frame = {edges, p}; return *this; }
};

struct Group {
    QString name;
    QString field;                              // the key: the field's value ...
    std::function<QVariant(const Row&)> key;    // ... or a computed one (when set)
    QList<Band> header;
    QList<Band> footer;
};

class Report {
public:
    QString name;
    PageSetup page;
    QList<Band> header;
    bool headerOnEveryPage = false;
    QList<Group> groups;
    QList<Band> detail;
    QList<Band> footer;
    Band pageFooter;

    // The data source; the report does not own it, and it must stay while the
    // prepared document is in use. With none the report has no rows.
    void setRows(const RowSource* rows);
    // A data source the report and its prepared documents share.
    void shareRows(std::shared_ptr<const RowSource> rows);
    void setDataset(const Dataset* dataset);   // its visible rows, read at prepare()

    // The item of that name in any band, to change its text before preparing.
    Item* item(const QString& name);

    // Paginates the report; its pages are laid out when the document is asked for
    // them. The locale gives the decimal separator.
    Document prepare(const QLocale& locale = QLocale()) const;

    // The same for rows that are still being appended to the report's row source
    // (by one thread, which tells `feed` of them): pages become known as the rows that
    // make them come, so that they can be written while the rest is read. A report
    // whose header or page footer needs every row (a sum over all rows, the number of
    // pages) has its pages known only once every row is there.
    struct Growing {
        Document document;
        std::shared_ptr<RowsFeed> feed;
    };
    Growing prepareAsRowsCome(const QLocale& locale = QLocale()) const;

    // Prepares and shows the modal preview; returns when it is closed.
    void preview(QWidget* parent = nullptr, const QString& title = {}) const;

private:
    const RowSource* rows_ = nullptr;
    std::shared_ptr<const RowSource> owned_;
};

}  // namespace report

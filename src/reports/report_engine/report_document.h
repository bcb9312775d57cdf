#pragma once

#include "reports/report_engine/report_style.h"

#include <QFont>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace report {

struct ShapedText;
class ShapedTexts;

// One thing drawn on a page: a text in its rectangle (with background and frame),
// a filled or framed box (band backgrounds and frames), or a line. Geometry in mm
// from the page's top-left corner (margins included).
struct PlacedItem {
    enum class Kind { Text, Box, Line };
    Kind kind = Kind::Text;
    QString name{};        // the item's name, the band's name for band boxes
    QString band{};        // the band it belongs to
    QRectF rect{};
    QString text{};
    // A default font is the application's, asked for under a lock: an item made by
    // many threads at once is made with its font (PlacedItem{.font = ...}).
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    QColor background{};
    Frame frame{};
    QLineF line{};
    Pen pen{};
    bool clipped = false;  // a text that does not fit its rectangle, cut at its edges
    // The text shaped at the layout's resolution when it was fitted (shaped_texts.h);
    // a painter of that resolution draws it as it is.
    std::shared_ptr<const ShapedText> shape{};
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

// Where a document's pages come from: laid out when asked for, or kept.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    virtual PlacedPage page(int index) const = 0;
    // The same page laid out with texts shaped through `shapes` (for the layout's
    // device) and nothing else of the source's kept between pages, so that threads
    // of their own `shapes` may lay out pages at once. By default the page as above.
    virtual PlacedPage page(int index, ShapedTexts& /*shapes*/) const { return page(index); }
    // For a document whose rows are still coming (Report::prepareAsRowsCome): waits
    // until at least `pages` pages are known or no more will come, and gives the pages
    // known then; pageCount() is that many so far. Throws RowsLost when the rows stop
    // coming before their end. By default every page is known from the start.
    virtual int waitForPages(int /*pages*/) const { return pageCount(); }
    // Whether pageCount() is the number of pages the document has (no more are coming).
    virtual bool allPagesKnown() const { return true; }
};

// The rows of a document stopped coming before their end (their reading failed).
struct RowsLost : std::runtime_error {
    RowsLost() : std::runtime_error("the report's rows stopped coming") {}
};

// Where the rows of a document prepared as they come are told of: by the one who
// appends them to its rows (one thread), while others take its pages.
class RowsFeed {
public:
    virtual ~RowsFeed() = default;
    // More rows are there (the row source's count tells how many).
    virtual void rowsAdded() = 0;
    // All rows are there.
    virtual void rowsComplete() = 0;
    // No more rows will come, and those there are not all: whoever waits for pages
    // gets RowsLost.
    virtual void rowsLost() = 0;
};

// A laid-out report. Its pages are laid out one at a time when asked for, so that a
// report of thousands of pages is never held whole: only the page breaks are known
// ahead. A prepared report's document reads the report's rows, which stay there
// while it is in use (`laidOut()` gives a copy that no longer needs them).
struct Document {
    QSizeF pageSize;       // mm: A4 as the orientation turns it
    Orientation orientation = Orientation::Portrait;
    Zoom zoom = Zoom::WholePage;
    std::shared_ptr<const PageSource> source;
    // What the document is called: its preview's caption and the title a saved file
    // carries (a period report's title with its period).
    QString title;

    int pageCount() const { return source ? source->pageCount() : 0; }
    // PageSource::waitForPages.
    int waitForPages(int pages) const { return source ? source->waitForPages(pages) : 0; }
    bool allPagesKnown() const { return !source || source->allPagesKnown(); }
    // The page laid out now; an empty page out of range.
    PlacedPage page(int index) const;
    // The same for a thread of its own (PageSource::page).
    PlacedPage page(int index, ShapedTexts& shapes) const;
    // Every page laid out now and kept, in a document of its own.
    Document laidOut() const;
    // A document of pages laid out by hand.
    static Document ofPages(QList<PlacedPage> pages, QSizeF pageSize, Orientation orientation = Orientation::Portrait);
};

}  // namespace report

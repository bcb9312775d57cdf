/*
 * Checks page requests against the source's current page count before passing them on, and can
 * replace a source that lays out on demand with pages held in memory.
 */
#include "reports/report_engine/report_document.h"

namespace report {

QStringList PlacedPage::texts() const {
    QStringList result;
    for (const PlacedItem& item : items)
        if (item.kind == PlacedItem::Kind::Text)
            result.append(item.text);
    return result;
}

// The pointers lead into `items`, so they hold only while this page lives and its list is
// unchanged.
QList<const PlacedItem*> PlacedPage::named(const QString& name) const {
    QList<const PlacedItem*> result;
    for (const PlacedItem& item : items)
        if (item.kind == PlacedItem::Kind::Text && item.name == name)
            result.append(&item);
    return result;
}

QList<const PlacedItem*> PlacedPage::inBand(const QString& band) const {
    QList<const PlacedItem*> result;
    for (const PlacedItem& item : items)
        if (item.kind == PlacedItem::Kind::Text && item.band == band)
            result.append(&item);
    return result;
}

namespace {

class KeptPages : public PageSource {
public:
    explicit KeptPages(QList<PlacedPage> pages) : pages_(std::move(pages)) {}
    int pageCount() const override { return static_cast<int>(pages_.size()); }
    PlacedPage page(int index) const override { return pages_.value(index); }

private:
    QList<PlacedPage> pages_;
};

}  // namespace

PlacedPage Document::page(int index) const {
    // With 3 pages known, 0 to 2 pass, while -1 or 3 gives an empty page; PagedLayout itself
    // indexes its page starts unchecked.
    if (!source || index < 0 || index >= source->pageCount())
        return {};
    return source->page(index);
}

PlacedPage Document::page(int index, ShapedTexts& shapes) const {
    if (!source || index < 0 || index >= source->pageCount())
        return {};
    return source->page(index, shapes);
}

Document Document::laidOut() const {
    QList<PlacedPage> pages;
    // While rows are still coming this takes just the pages known so far; without a source the
    // copy has zero pages.
    for (int i = 0; i < pageCount(); ++i)
        pages.append(page(i));
    Document copy = ofPages(std::move(pages), pageSize, orientation);
    // ofPages leaves zoom and title at their defaults, so they are carried over here.
    copy.zoom = zoom;
    copy.title = title;
    return copy;
}

Document Document::ofPages(QList<PlacedPage> pages, QSizeF pageSize, Orientation orientation) {
    Document document;
    document.pageSize = pageSize;
    document.orientation = orientation;
    document.source = std::make_shared<KeptPages>(std::move(pages));
    return document;
}

}  // namespace report

/*
 * Builds the items a report's bands are made of, keeps the link to its rows and looks items up by
 * name. The item factories start from one helper that sets kind and rectangle, then fill only what
 * that kind needs; the rest keeps its defaults. `rows_` is the pointer to the current source,
 * while `owned_` is set only when the report shares in keeping that source alive, so the setters
 * change both together. Bands, items and rows must be in place before `preview`, which prepares
 * the report as it then stands.
 */
#include "reports/report_engine/report.h"

#include "reports/report_engine/report_document.h"
#include "reports/report_engine/report_preview.h"

#include "core/platform_fonts.h"

namespace report {

QFont font(const QString& family, double points, bool bold) {
    // The layouts name Windows fonts; elsewhere the program ships metric-compatible ones.
    QString installed = family;
    // Case is ignored, so "tahoma" gets DejaVu Sans as its alternative; a family not listed here
    // is passed as its own alternative.
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        installed = QStringLiteral("Liberation Sans");
    else if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0
             || family.compare(QLatin1String("Microsoft Sans Serif"), Qt::CaseInsensitive) == 0
             || family.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0)
        installed = QStringLiteral("DejaVu Sans");
    QFont f(platform::fontFamily(family, installed));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

namespace {
Item placed(Item::Kind kind, const QRectF& rect) {
    Item item;
    item.kind = kind;
    item.rect = rect;
    return item;
}
}  // namespace

Item Item::label(const QRectF& rect, const QString& text) {
    Item item = placed(Kind::Label, rect);
    item.text = text;
    return item;
}

Item Item::field(const QRectF& rect, const QString& field, const QString& mask) {
    Item item = placed(Kind::Field, rect);
    item.fieldName = field;
    // The field doubles as the item's name, so `item("summa")` finds it without `named()`; sums
    // get no such name.
    item.name = field;
    item.mask = mask;
    return item;
}

Item Item::computed(const QRectF& rect, TextFn compute) {
    Item item = placed(Kind::Computed, rect);
    item.compute = std::move(compute);
    return item;
}

Item Item::sum(const QRectF& rect, const QString& field, const QString& mask) {
    Item item = placed(Kind::Sum, rect);
    item.fieldName = field;
    item.mask = mask;
    return item;
}

Item Item::sumOf(const QRectF& rect, AmountFn amount, const QString& mask) {
    Item item = placed(Kind::Sum, rect);
    item.amount = std::move(amount);
    item.mask = mask;
    return item;
}

Item Item::pageNumber(const QRectF& rect, const QString& format) {
    Item item = placed(Kind::PageNumber, rect);
    item.text = format;
    return item;
}

Item Item::lineItem(const QLineF& line, const Pen& pen) {
    // A line drawn right to left would give a negative width: (50,5) to (10,5) becomes a rectangle
    // at x 10, 40 wide and 0 high. `line` itself keeps its direction.
    Item item = placed(Kind::Line, QRectF(line.p1(), line.p2()).normalized());
    item.line = line;
    item.pen = pen;
    return item;
}

void Report::setRows(const RowSource* rows) {
    owned_.reset();
    rows_ = rows;
}

void Report::shareRows(std::shared_ptr<const RowSource> rows) {
    owned_ = std::move(rows);
    // Read from `owned_`, as the move has emptied `rows`; a null source leaves the report without
    // rows.
    rows_ = owned_.get();
}

void Report::setDataset(const Dataset* dataset) {
    if (!dataset) {
        setRows(nullptr);
        return;
    }
    owned_ = std::make_shared<DatasetRows>(*dataset);
    rows_ = owned_.get();
}

// The first match in search order wins, so a repeated name reaches only its first item. The
// pointer goes straight into the band's list and holds only until that list is changed.
Item* Report::item(const QString& name) {
    auto inBands = [&name](QList<Band>& bands) -> Item* {
        for (Band& band : bands)
            for (Item& item : band.items)
                if (item.name == name)
                    return &item;
        return nullptr;
    };
    if (Item* found = inBands(header))
        return found;
    for (Group& group : groups) {
        if (Item* found = inBands(group.header))
            return found;
        if (Item* found = inBands(group.footer))
            return found;
    }
    if (Item* found = inBands(detail))
        return found;
    if (Item* found = inBands(footer))
        return found;
    for (Item& item : pageFooter.items)
        if (item.name == name)
            return &item;
    return nullptr;
}

void Report::preview(QWidget* parent, const QString& title) const {
    showPreview(prepare(), parent, title);
}

}  // namespace report

// The layout pass: bands placed top to bottom on A4 pages, sums computed per scope,
// page numbers filled in once the number of pages is known. No widget is involved.

#include "rules/display_mask.h"
#include "reports/report_engine/report.h"
#include "reports/report_engine/report_document.h"

#include <vector>

namespace report {

namespace {

constexpr double kA4Short = 210.0;
constexpr double kA4Long = 297.0;

// The rows a band's sums add up: [first, last], empty when last < first.
struct Scope {
    int first = 0;
    int last = -1;
};

class Layout {
public:
    Layout(const Report& report, const RowSource* rows, const QLocale& locale)
        : report_(report), rows_(rows), locale_(locale) {
        const bool landscape = report.page.orientation == Orientation::Landscape;
        document_.pageSize = landscape ? QSizeF(kA4Long, kA4Short) : QSizeF(kA4Short, kA4Long);
        document_.orientation = report.page.orientation;
        document_.zoom = report.page.zoom;
        const QMarginsF& m = report.page.margins;
        left_ = m.left();
        top_ = m.top();
        width_ = document_.pageSize.width() - m.left() - m.right();
        footerTop_ = document_.pageSize.height() - m.bottom() - std::max(0.0, report.pageFooter.height);
    }

    Document run() {
        const int count = rows_ ? rows_->rowCount() : 0;
        const Scope all{0, count - 1};
        groupKeys(count);

        startPage();
        for (const Band& band : report_.header)
            place(band, all, Row(rows_, -1));

        const int levels = static_cast<int>(report_.groups.size());
        std::vector<int> groupFirst(levels, 0);
        for (int row = 0; row < count; ++row) {
            int opened = levels;
            for (int g = 0; g < levels; ++g)
                if (startsGroup(g, row)) {
                    opened = g;
                    break;
                }
            if (opened < levels)
                keepWithDetail(opened);
            for (int g = opened; g < levels; ++g) {
                groupFirst[g] = row;
                for (const Band& band : report_.groups[g].header)
                    place(band, {row, groupLast(g, row)}, Row(rows_, row));
            }
            for (const Band& band : report_.detail)
                place(band, {row, row}, Row(rows_, row));
            for (int g = levels - 1; g >= 0; --g)
                if (endsGroup(g, row))
                    for (const Band& band : report_.groups[g].footer)
                        place(band, {groupFirst[g], row}, Row(rows_, row));
        }
        for (const Band& band : report_.footer)
            place(band, all, Row(rows_, -1));

        placePageFooters(all);
        fillPageNumbers();
        return std::move(document_);
    }

private:
    // Group keys per level and row; a group starts where its own key or an outer
    // group's key changes.
    void groupKeys(int count) {
        const int levels = static_cast<int>(report_.groups.size());
        starts_.assign(levels, std::vector<bool>(count, false));
        for (int g = 0; g < levels; ++g) {
            const Group& group = report_.groups[g];
            QVariant previous;
            for (int row = 0; row < count; ++row) {
                const Row r(rows_, row);
                const QVariant key = group.key ? group.key(r) : r.value(group.field);
                const bool outerStarts = g > 0 && starts_[g - 1][row];
                starts_[g][row] = row == 0 || outerStarts || key != previous;
                previous = key;
            }
        }
        count_ = count;
    }
    bool startsGroup(int g, int row) const { return starts_[g][row]; }
    bool endsGroup(int g, int row) const { return row + 1 >= count_ || starts_[g][row + 1]; }
    int groupLast(int g, int row) const {
        while (!endsGroup(g, row))
            ++row;
        return row;
    }

    void startPage() {
        document_.pages.append(PlacedPage());
        y_ = top_;
        if (document_.pages.size() > 1 && report_.headerOnEveryPage) {
            const Scope all{0, count_ - 1};
            for (const Band& band : report_.header)
                put(band, all, Row(rows_, -1));
        }
        pageStart_ = y_;
    }

    // A group header is not left alone at the foot of a page: when the headers that
    // open here and the first detail band do not fit, the page breaks before them.
    void keepWithDetail(int opened) {
        double needed = 0;
        for (int g = opened; g < static_cast<int>(report_.groups.size()); ++g)
            for (const Band& band : report_.groups[g].header)
                needed += std::max(0.0, band.height);
        for (const Band& band : report_.detail)
            needed += std::max(0.0, band.height);
        if (y_ + needed > footerTop_ + 1e-9 && y_ > pageStart_ + 1e-9)
            startPage();
    }

    void place(const Band& band, const Scope& scope, const Row& row) {
        if (band.height <= 0)
            return;
        if (y_ + band.height > footerTop_ + 1e-9 && y_ > pageStart_ + 1e-9)
            startPage();
        put(band, scope, row);
    }

    void put(const Band& band, const Scope& scope, const Row& row) {
        putAt(band, scope, row, y_);
        y_ += band.height;
    }

    void putAt(const Band& band, const Scope& scope, const Row& row, double top) {
        PlacedPage& page = document_.pages.last();
        if (band.background.isValid() || band.frame.edges) {
            PlacedItem box;
            box.kind = PlacedItem::Kind::Box;
            box.name = band.name;
            box.band = band.name;
            box.rect = QRectF(left_, top, width_, band.height);
            box.background = band.background;
            box.frame = band.frame;
            page.items.append(box);
        }
        for (const Item& item : band.items) {
            PlacedItem placed;
            placed.name = item.name;
            placed.band = band.name;
            placed.rect = item.rect.translated(left_, top);
            placed.font = item.itemFont.value_or(report_.page.font);
            placed.alignment = item.alignment;
            placed.color = item.color;
            placed.background = item.background;
            placed.frame = item.frame;
            if (item.kind == Item::Kind::Line) {
                placed.kind = PlacedItem::Kind::Line;
                placed.line = item.line.translated(left_, top);
                placed.pen = item.pen;
                page.items.append(placed);
                continue;
            }
            placed.kind = PlacedItem::Kind::Text;
            if (item.kind == Item::Kind::PageNumber)
                pageNumbers_.push_back({static_cast<int>(document_.pages.size()) - 1,
                                        static_cast<int>(page.items.size()), item.text});
            placed.text = textOf(item, scope, row);
            page.items.append(placed);
        }
    }

    QString textOf(const Item& item, const Scope& scope, const Row& row) const {
        switch (item.kind) {
        case Item::Kind::Label:
            return item.text;
        case Item::Kind::Field: {
            const QVariant value = row.value(item.fieldName);
            if (item.mask.isEmpty() && item.numeric && !value.isNull() && value.isValid())
                return plainNumber(Decimal::fromVariant(value, item.fieldName), locale_);
            return formatValue(value, item.mask, locale_);
        }
        case Item::Kind::Computed:
            return item.compute ? item.compute(row) : QString();
        case Item::Kind::Sum: {
            Decimal total;
            for (int r = scope.first; r <= scope.last; ++r) {
                const Row each(rows_, r);
                total += item.amount ? item.amount(each) : each.number(item.fieldName);
            }
            return formatMasked(total, item.mask, locale_);
        }
        case Item::Kind::PageNumber:
        case Item::Kind::Line:
            return {};
        }
        return {};
    }

    void placePageFooters(const Scope& all) {
        const Band& footer = report_.pageFooter;
        if (footer.height <= 0)
            return;
        // Each page's footer goes on that page: point the placement at it in turn.
        QList<PlacedPage> pages = std::move(document_.pages);
        document_.pages.clear();
        for (PlacedPage& page : pages) {
            document_.pages.append(std::move(page));
            putAt(footer, all, Row(rows_, -1), footerTop_);
        }
    }

    void fillPageNumbers() {
        const int total = static_cast<int>(document_.pages.size());
        for (const auto& [page, index, format] : pageNumbers_) {
            QString text = format;
            text.replace(QLatin1String("%1"), QString::number(page + 1));
            text.replace(QLatin1String("%2"), QString::number(total));
            document_.pages[page].items[index].text = text;
        }
    }

    struct PageNumberSlot {
        int page;
        int index;
        QString format;
    };

    const Report& report_;
    const RowSource* rows_;
    QLocale locale_;
    Document document_;
    double left_ = 0;
    double top_ = 0;
    double width_ = 0;
    double footerTop_ = 0;
    double y_ = 0;
    double pageStart_ = 0;
    int count_ = 0;
    std::vector<std::vector<bool>> starts_;
    std::vector<PageNumberSlot> pageNumbers_;
};

}  // namespace

Document Report::prepare(const QLocale& locale) const {
    return Layout(*this, rows_, locale).run();
}

}  // namespace report

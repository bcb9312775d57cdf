// The layout pass: bands placed top to bottom on A4 pages, sums computed per scope,
// page numbers filled in from the number of pages. No widget is involved.
//
// The report is paginated first: a walk over its band placements that only adds up
// heights and notes where each page starts (a cursor into the walk). A page is then
// laid out on its own, from its cursor to the next page's, whenever it is asked for;
// so the pages of a long report are written or shown one after another and never
// held all at once.

#include "rules/display_mask.h"
#include "reports/report_engine/report.h"
#include "reports/report_engine/report_document.h"
#include "reports/report_engine/report_fit.h"

#include <vector>

namespace report {

namespace {

constexpr double kA4Short = 210.0;
constexpr double kA4Long = 297.0;
constexpr double kEpsilon = 1e-9;

// The rows a band's sums add up: [first, last], empty when last < first.
struct Scope {
    int first = 0;
    int last = -1;
};

// A place in the walk over the report's band placements: the row (-1 for the
// report header, the row count for the report footer), the placement within that
// row, and where each group level's current group began.
struct Cursor {
    int row = -1;
    int step = 0;
    std::vector<int> groupFirst;
};

// One placement of the walk: a band with the rows its sums cover and the row its
// items see, or the check that keeps opening group headers with their first detail.
struct Step {
    const Band* band = nullptr;
    Scope scope;
    int row = -1;
    double keepHeight = 0;   // > 0: the check, with the height to keep together
};

class PagedLayout : public PageSource {
public:
    PagedLayout(Report report, std::shared_ptr<const RowSource> rows, const QLocale& locale)
        : report_(std::move(report)), rows_(std::move(rows)), locale_(locale) {
        const bool landscape = report_.page.orientation == Orientation::Landscape;
        pageSize_ = landscape ? QSizeF(kA4Long, kA4Short) : QSizeF(kA4Short, kA4Long);
        const QMarginsF& m = report_.page.margins;
        left_ = m.left();
        top_ = m.top();
        width_ = pageSize_.width() - m.left() - m.right();
        footerTop_ = pageSize_.height() - m.bottom() - std::max(0.0, report_.pageFooter.height);
        count_ = rows_ ? rows_->rowCount() : 0;
        groupKeys();
        paginate();
    }

    QSizeF pageSize() const { return pageSize_; }
    int pageCount() const override { return static_cast<int>(pageStarts_.size()); }

    PlacedPage page(int index) const override { return layOut(index, scratch_); }

    PlacedPage page(int index, ShapedTexts& shapes) const override {
        Scratch scratch{shapes, {}, {}};
        return layOut(index, scratch);
    }

private:
    // What laying out a page works in: the texts' shapes and room for one band's
    // items and one row's placements, kept from band to band.
    struct Scratch {
        ShapedTexts& shapes;
        std::vector<PlacedItem> bandItems;
        std::vector<Step> steps;
    };

    PlacedPage layOut(int index, Scratch& scratch) const {
        PlacedPage page;
        Cursor cursor = pageStarts_[index];
        runPage(index, cursor, &page, scratch);
        if (report_.pageFooter.height > 0)
            putAt(report_.pageFooter, all(), Row(rows_.get(), -1), footerTop_, index, page, scratch);
        return page;
    }

    Scope all() const { return {0, count_ - 1}; }

    // Group keys per level and row; a group starts where its own key or an outer
    // group's key changes.
    void groupKeys() {
        const int levels = static_cast<int>(report_.groups.size());
        starts_.assign(levels, std::vector<bool>(count_, false));
        for (int g = 0; g < levels; ++g) {
            const Group& group = report_.groups[g];
            QVariant previous;
            for (int row = 0; row < count_; ++row) {
                const Row r(rows_.get(), row);
                const QVariant key = group.key ? group.key(r) : r.value(group.field);
                const bool outerStarts = g > 0 && starts_[g - 1][row];
                starts_[g][row] = row == 0 || outerStarts || key != previous;
                previous = key;
            }
        }
    }
    bool endsGroup(int g, int row) const { return row + 1 >= count_ || starts_[g][row + 1]; }
    int groupLast(int g, int row) const {
        while (!endsGroup(g, row))
            ++row;
        return row;
    }

    // The placements of one row of the walk (and where its groups begin).
    void stepsOf(Cursor& cursor, std::vector<Step>& steps) const {
        steps.clear();
        const int row = cursor.row;
        if (row < 0) {
            for (const Band& band : report_.header)
                steps.push_back({&band, all(), -1, 0});
            return;
        }
        if (row >= count_) {
            for (const Band& band : report_.footer)
                steps.push_back({&band, all(), -1, 0});
            return;
        }
        const int levels = static_cast<int>(report_.groups.size());
        int opened = levels;
        for (int g = 0; g < levels; ++g)
            if (starts_[g][row]) {
                opened = g;
                break;
            }
        if (opened < levels) {
            double needed = 0;
            for (int g = opened; g < levels; ++g)
                for (const Band& band : report_.groups[g].header)
                    needed += std::max(0.0, band.height);
            for (const Band& band : report_.detail)
                needed += std::max(0.0, band.height);
            steps.push_back({nullptr, {}, row, std::max(needed, kEpsilon)});
        }
        for (int g = opened; g < levels; ++g) {
            cursor.groupFirst[g] = row;
            for (const Band& band : report_.groups[g].header)
                steps.push_back({&band, {row, groupLast(g, row)}, row, 0});
        }
        for (const Band& band : report_.detail)
            steps.push_back({&band, {row, row}, row, 0});
        for (int g = levels - 1; g >= 0; --g)
            if (endsGroup(g, row))
                for (const Band& band : report_.groups[g].footer)
                    steps.push_back({&band, {cursor.groupFirst[g], row}, row, 0});
    }

    // Places the bands of one page from the cursor on, into `page` when given, until
    // one does not fit above the page footer (a group header not left alone at the
    // foot of the page) or the report ends. The cursor is left where the next page
    // starts. False when the report ended on this page.
    bool runPage(int index, Cursor& cursor, PlacedPage* page, Scratch& scratch) const {
        double y = top_;
        if (index > 0 && report_.headerOnEveryPage)
            for (const Band& band : report_.header)
                if (band.height > 0) {
                    if (page)
                        putAt(band, all(), Row(rows_.get(), -1), y, index, *page, scratch);
                    y += band.height;
                }
        const double pageStart = y;
        std::vector<Step>& steps = scratch.steps;
        while (cursor.row <= count_) {
            stepsOf(cursor, steps);
            for (; cursor.step < static_cast<int>(steps.size()); ++cursor.step) {
                const Step& step = steps[cursor.step];
                const double height = step.band ? step.band->height : step.keepHeight;
                if (height <= 0)
                    continue;
                if (y + height > footerTop_ + kEpsilon && y > pageStart + kEpsilon)
                    return true;
                if (!step.band)
                    continue;
                if (page)
                    putAt(*step.band, step.scope, Row(rows_.get(), step.row), y, index, *page, scratch);
                y += height;
            }
            ++cursor.row;
            cursor.step = 0;
        }
        return false;
    }

    void paginate() {
        Cursor cursor;
        cursor.groupFirst.assign(report_.groups.size(), 0);
        pageStarts_.push_back(cursor);
        while (runPage(static_cast<int>(pageStarts_.size()) - 1, cursor, nullptr, scratch_))
            pageStarts_.push_back(cursor);
    }

    void putAt(const Band& band, const Scope& scope, const Row& row, double top, int pageIndex, PlacedPage& page,
               Scratch& scratch) const {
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
        std::vector<PlacedItem>& placedItems = scratch.bandItems;
        placedItems.clear();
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
            } else {
                placed.kind = PlacedItem::Kind::Text;
                placed.text = textOf(item, scope, row, pageIndex);
            }
            placedItems.push_back(std::move(placed));
        }
        fitBand(placedItems, left_, left_ + width_, scratch.shapes, page.overflows);
        for (PlacedItem& placed : placedItems)
            page.items.append(std::move(placed));
    }

    QString textOf(const Item& item, const Scope& scope, const Row& row, int pageIndex) const {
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
                const Row each(rows_.get(), r);
                total += item.amount ? item.amount(each) : each.number(item.fieldName);
            }
            return formatMasked(total, item.mask, locale_);
        }
        case Item::Kind::PageNumber: {
            QString text = item.text;
            text.replace(QLatin1String("%1"), QString::number(pageIndex + 1));
            text.replace(QLatin1String("%2"), QString::number(pageCount()));
            return text;
        }
        case Item::Kind::Line:
            return {};
        }
        return {};
    }

    const Report report_;
    const std::shared_ptr<const RowSource> rows_;
    const QLocale locale_;
    QSizeF pageSize_;
    double left_ = 0;
    double top_ = 0;
    double width_ = 0;
    double footerTop_ = 0;
    int count_ = 0;
    std::vector<std::vector<bool>> starts_;
    std::vector<Cursor> pageStarts_;
    // The font metrics and scratch space of page() without shapes of the caller's,
    // kept from page to page.
    mutable ShapedTexts shapes_{layoutDevice()};
    mutable Scratch scratch_{shapes_, {}, {}};
};

}  // namespace

Document Report::prepare(const QLocale& locale) const {
    // The layout keeps its own copy of the bands: a text changed after preparing
    // does not change pages already prepared.
    Report bands = *this;
    bands.rows_ = nullptr;
    bands.owned_.reset();
    std::shared_ptr<const RowSource> rows = owned_;
    if (!rows && rows_)
        rows = std::shared_ptr<const RowSource>(rows_, [](const RowSource*) {});   // not ours to delete
    auto layout = std::make_shared<PagedLayout>(std::move(bands), std::move(rows), locale);
    Document document;
    document.pageSize = layout->pageSize();
    document.orientation = page.orientation;
    document.zoom = page.zoom;
    document.source = std::move(layout);
    return document;
}

}  // namespace report

// The layout pass: bands placed top to bottom on A4 pages, sums computed per scope,
// page numbers filled in from the number of pages. No widget is involved.
//
// The report is paginated first: a walk over its band placements that only adds up
// heights and notes where each page starts (a cursor into the walk). A page is then
// laid out on its own, from its cursor to the next page's, whenever it is asked for;
// so the pages of a long report are written or shown one after another and never
// held all at once. The walk may also go on as the rows come (prepareAsRowsCome):
// it stops at the rows of a group not yet ended and goes on when more are there,
// and a page is known as soon as the walk has begun the next one.

#include "rules/display_mask.h"
#include "reports/report_engine/report.h"
#include "reports/report_engine/report_document.h"
#include "reports/report_engine/report_fit.h"
#include "reports/report_engine/stable_blocks.h"
#include "reports/report_engine/wait_until.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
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

// Where a walk over the placements is: its cursor and, on a page begun, how far down
// the page it is and where the page's own bands began (below a repeated header).
struct Walk {
    Cursor cursor;
    bool onPage = false;
    double y = 0;
    double pageStart = 0;
};

class PagedLayout : public PageSource, public RowsFeed {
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
        waitsForAllRows_ = needsAllRows(report_);
        walk_.cursor.groupFirst.assign(report_.groups.size(), 0);
        pageStarts_.push_back(walk_.cursor);
    }

    QSizeF pageSize() const { return pageSize_; }
    int pageCount() const override { return pagesKnown_.load(std::memory_order_acquire); }

    int waitForPages(int pages) const override {
        std::unique_lock lock(mutex_);
        waitUntil(pagesChanged_, lock, [&] { return ended_ || pagesKnown_.load(std::memory_order_relaxed) >= pages; });
        if (lost_)
            throw RowsLost();
        return pagesKnown_.load(std::memory_order_relaxed);
    }

    bool allPagesKnown() const override {
        std::lock_guard lock(mutex_);
        return ended_;
    }

    // The rows the source holds now: their groups found, the pages they fill noted.
    void rowsAdded() override {
        const int count = rows_ ? rows_->rowCount() : 0;
        groupKeys(count);
        count_.store(count, std::memory_order_release);
        if (!waitsForAllRows_)
            paginate(walkableRows(), false);
    }
    void rowsComplete() override {
        rowsAdded();
        paginate(std::numeric_limits<int>::max(), true);
    }
    void rowsLost() override {
        std::lock_guard lock(mutex_);
        ended_ = lost_ = true;
        pagesChanged_.notify_all();
    }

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
        Walk walk{pageStarts_[static_cast<std::size_t>(index)]};
        runPage(index, walk, &page, scratch, std::numeric_limits<int>::max());
        if (report_.pageFooter.height > 0)
            putAt(report_.pageFooter, all(), Row(rows_.get(), -1), footerTop_, index, page, scratch);
        return page;
    }

    int rowCount() const { return count_.load(std::memory_order_acquire); }
    Scope all() const { return {0, rowCount() - 1}; }

    // A report whose header or page footer shows a sum over every row or the number
    // of pages cannot have a page laid out before every row is there.
    static bool needsAllRows(const Report& report) {
        // In the header and the page footer a sum is one of every row.
        auto shows = [](const QList<Band>& bands, bool sumOfAll) {
            for (const Band& band : bands)
                for (const Item& item : band.items)
                    if ((sumOfAll && item.kind == Item::Kind::Sum)
                        || (item.kind == Item::Kind::PageNumber && item.text.contains(QLatin1String("%2"))))
                        return true;
            return false;
        };
        if (shows({report.pageFooter}, true) || shows(report.header, true) || shows(report.detail, false)
            || shows(report.footer, false))
            return true;
        return std::any_of(report.groups.begin(), report.groups.end(),
                           [&](const Group& group) { return shows(group.header, false) || shows(group.footer, false); });
    }

    // Where groups start among the rows from those seen before up to `count`: a group
    // starts where its own key or an outer group's key changes. Bit g of a row's
    // flags: a group of level g starts there.
    void groupKeys(int count) {
        const int levels = static_cast<int>(report_.groups.size());
        previousKeys_.resize(levels);
        for (int row = static_cast<int>(starts_.size()); row < count; ++row) {
            const Row r(rows_.get(), row);
            quint64 flags = 0;
            for (int g = 0; g < levels; ++g) {
                const Group& group = report_.groups[g];
                const QVariant key = group.key ? group.key(r) : r.value(group.field);
                const bool outerStarts = g > 0 && (flags & (quint64(1) << (g - 1)));
                if (row == 0 || outerStarts || key != previousKeys_[g])
                    flags |= quint64(1) << g;
                previousKeys_[g] = key;
            }
            if (levels > 0 && (flags & 1))
                lastOuterStart_ = row;
            starts_.push_back(flags);
        }
    }
    bool startsGroup(int g, int row) const { return (starts_[static_cast<std::size_t>(row)] >> g) & 1; }
    bool endsGroup(int g, int row) const { return row + 1 >= rowCount() || startsGroup(g, row + 1); }
    // The rows the walk may enter while more are coming: those of outer groups that
    // have ended (every sum of their groups is known), or every row there is when the
    // report has no groups.
    int walkableRows() const { return report_.groups.isEmpty() ? rowCount() : lastOuterStart_; }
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
        if (row >= rowCount()) {
            for (const Band& band : report_.footer)
                steps.push_back({&band, all(), -1, 0});
            return;
        }
        const int levels = static_cast<int>(report_.groups.size());
        int opened = levels;
        for (int g = 0; g < levels; ++g)
            if (startsGroup(g, row)) {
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

    // Places the bands of one page from the walk's place on, into `page` when given,
    // until one does not fit above the page footer (a group header not left alone at
    // the foot of the page), the report ends, or the walk comes to a row it may not
    // enter yet (`walkable`: more rows are to come); the walk is left there.
    enum class Stop { PageFull, ReportEnded, RowsToCome };
    Stop runPage(int index, Walk& walk, PlacedPage* page, Scratch& scratch, int walkable) const {
        Cursor& cursor = walk.cursor;
        if (!walk.onPage) {
            walk.onPage = true;
            walk.y = top_;
            if (index > 0 && report_.headerOnEveryPage)
                for (const Band& band : report_.header)
                    if (band.height > 0) {
                        if (page)
                            putAt(band, all(), Row(rows_.get(), -1), walk.y, index, *page, scratch);
                        walk.y += band.height;
                    }
            walk.pageStart = walk.y;
        }
        std::vector<Step>& steps = scratch.steps;
        while (cursor.row <= rowCount()) {
            if (cursor.row >= walkable)
                return Stop::RowsToCome;
            stepsOf(cursor, steps);
            for (; cursor.step < static_cast<int>(steps.size()); ++cursor.step) {
                const Step& step = steps[cursor.step];
                const double height = step.band ? step.band->height : step.keepHeight;
                if (height <= 0)
                    continue;
                if (walk.y + height > footerTop_ + kEpsilon && walk.y > walk.pageStart + kEpsilon) {
                    walk.onPage = false;
                    return Stop::PageFull;
                }
                if (!step.band)
                    continue;
                if (page)
                    putAt(*step.band, step.scope, Row(rows_.get(), step.row), walk.y, index, *page, scratch);
                walk.y += height;
            }
            ++cursor.row;
            cursor.step = 0;
        }
        return Stop::ReportEnded;
    }

    // Walks on from where the last call stopped, noting where each page starts, as far
    // as the rows allow; `complete`: every row is there, and the walk goes to the end.
    // Pages are known to the page threads once the next one has begun (or the report
    // has ended): the rows of a known page are all there.
    void paginate(int walkable, bool complete) {
        if (ended_)
            return;
        Stop stop;
        while ((stop = runPage(static_cast<int>(pageStarts_.size()) - 1, walk_, nullptr, scratch_, walkable))
               == Stop::PageFull)
            pageStarts_.push_back(walk_.cursor);
        std::lock_guard lock(mutex_);
        const bool ended = complete || stop == Stop::ReportEnded;
        const int known = static_cast<int>(pageStarts_.size()) - (ended ? 0 : 1);
        if (known != pagesKnown_.load(std::memory_order_relaxed) || ended != ended_) {
            pagesKnown_.store(known, std::memory_order_release);
            ended_ = ended;
            pagesChanged_.notify_all();
        }
    }

    void putAt(const Band& band, const Scope& scope, const Row& row, double top, int pageIndex, PlacedPage& page,
               Scratch& scratch) const {
        if (band.background.isValid() || band.frame.edges) {
            // Made with their font at once, as every item of a page (report_document.h).
            page.items.append(PlacedItem{.kind = PlacedItem::Kind::Box,
                                         .name = scratch.shapes.ownText(band.name),
                                         .band = scratch.shapes.ownText(band.name),
                                         .rect = QRectF(left_, top, width_, band.height),
                                         .font = scratch.shapes.ownFont(report_.page.font),
                                         .background = band.background,
                                         .frame = band.frame});
        }
        std::vector<PlacedItem>& placedItems = scratch.bandItems;
        placedItems.clear();
        for (const Item& item : band.items) {
            PlacedItem placed{.name = scratch.shapes.ownText(item.name),
                              .band = scratch.shapes.ownText(band.name),
                              .rect = item.rect.translated(left_, top),
                              .font = scratch.shapes.ownFont(item.itemFont ? *item.itemFont : report_.page.font),
                              .alignment = item.alignment,
                              .color = item.color,
                              .background = item.background,
                              .frame = item.frame};
            if (item.kind == Item::Kind::Line) {
                placed.kind = PlacedItem::Kind::Line;
                placed.line = item.line.translated(left_, top);
                placed.pen = item.pen;
            } else {
                placed.kind = PlacedItem::Kind::Text;
                placed.text = item.kind == Item::Kind::Label ? scratch.shapes.ownText(item.text)
                                                             : textOf(item, scope, row, pageIndex);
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
    bool waitsForAllRows_ = false;
    // The rows seen: their count for the page threads, and for the one who appends
    // them where the groups start and the last keys.
    std::atomic<int> count_{0};
    StableBlocks<quint64, 4096, 4096> starts_;
    std::vector<QVariant> previousKeys_;
    int lastOuterStart_ = 0;
    // Where each page starts, and where the walk over the rows stopped.
    StableBlocks<Cursor, 256, 4096> pageStarts_;
    Walk walk_;
    // The pages known to the page threads, and whether more will come.
    std::atomic<int> pagesKnown_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable pagesChanged_;
    bool ended_ = false;   // under mutex_ for the waiters; written by the one who feeds
    bool lost_ = false;
    // The font metrics and scratch space of page() without shapes of the caller's,
    // kept from page to page.
    mutable ShapedTexts shapes_{layoutDevice()};
    mutable Scratch scratch_{shapes_, {}, {}};
};

}  // namespace

Report::Growing Report::prepareAsRowsCome(const QLocale& locale) const {
    // The layout keeps its own copy of the bands: a text changed after preparing
    // does not change pages already prepared.
    Report bands = *this;
    bands.rows_ = nullptr;
    bands.owned_.reset();
    std::shared_ptr<const RowSource> rows = owned_;
    if (!rows && rows_)
        rows = std::shared_ptr<const RowSource>(rows_, [](const RowSource*) {});   // not ours to delete
    auto layout = std::make_shared<PagedLayout>(std::move(bands), std::move(rows), locale);
    Growing growing;
    growing.document.pageSize = layout->pageSize();
    growing.document.orientation = page.orientation;
    growing.document.zoom = page.zoom;
    growing.document.source = layout;
    growing.feed = std::move(layout);
    return growing;
}

Document Report::prepare(const QLocale& locale) const {
    Growing growing = prepareAsRowsCome(locale);
    growing.feed->rowsComplete();
    return growing.document;
}

}  // namespace report

#include "reports/period_report_preparation.h"

#include "core/dataset.h"
#include "core/period_close.h"
#include "reports/period_reports.h"
#include "reports/report_engine/report.h"
#include "reports/report_engine/wait_until.h"
#include "reports/report_texts.h"
#include "reports/unpriced_records.h"
#include "rules/closed_period.h"
#include "rules/number_value.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace reports {

namespace {

// Finds the page breaks on a thread of its own as the rows come: walked on the thread
// that reads the rows, they held up the reading, which is what the pages wait for.
class WalkBehind {
public:
    explicit WalkBehind(report::RowsFeed& feed) : feed_(feed), thread_([this] { walk(); }) {}
    WalkBehind(const WalkBehind&) = delete;
    WalkBehind& operator=(const WalkBehind&) = delete;
    ~WalkBehind() { finish(End::Abandoned); }

    // More rows are there; throws what the walk has thrown.
    void rowsAdded() {
        {
            std::lock_guard lock(mutex_);
            more_ = true;
        }
        changed_.notify_one();
        throwFailure();
    }
    // Every row is there: returns once the walk has ended, or throws what it threw.
    void rowsComplete() {
        finish(End::Complete);
        throwFailure();
    }
    // The rows stopped coming: the walk ends where it is.
    void abandon() { finish(End::Abandoned); }

private:
    enum class End { None, Complete, Abandoned };

    void walk() {
        for (;;) {
            End end;
            {
                std::unique_lock lock(mutex_);
                report::waitUntil(changed_, lock, [&] { return more_ || end_ != End::None; });
                more_ = false;
                end = end_;
            }
            if (end == End::Abandoned)
                return;
            try {
                if (end == End::Complete) {
                    feed_.rowsComplete();
                    return;
                }
                feed_.rowsAdded();
            } catch (...) {
                std::lock_guard lock(mutex_);
                failure_ = std::current_exception();
                return;
            }
        }
    }
    void finish(End end) {
        {
            std::lock_guard lock(mutex_);
            if (end_ == End::None)
                end_ = end;
        }
        changed_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }
    void throwFailure() {
        std::exception_ptr failure;
        {
            std::lock_guard lock(mutex_);
            failure = failure_;
        }
        if (failure)
            std::rethrow_exception(failure);
    }

    report::RowsFeed& feed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool more_ = false;
    End end_ = End::None;
    std::exception_ptr failure_;
    std::thread thread_;   // last: it starts once the rest is made
};

// Reads the rows and hands the document to `use` on a thread of its own as the rows
// come, so that its pages are laid out and written while the rest is read (the rows
// are read here: the connection belongs to this thread). What `use` throws is thrown
// here once the rows are read; what the reading throws, once `use` has seen the
// rows stop and has returned.
void useAsRowsCome(const report::Report& layout, Dataset& query, ProductKind kind, const QString& title,
                   const std::function<void(const report::Document&)>& use) {
    std::optional<report::Report::Growing> growing;
    std::optional<WalkBehind> walker;
    std::thread user;
    std::exception_ptr useFailure;
    auto arrived = [&](const std::shared_ptr<report::CompactRows>& rows) {
        if (growing) {
            walker->rowsAdded();
            return;
        }
        report::Report fed = layout;
        fed.shareRows(rows);
        growing = fed.prepareAsRowsCome();
        growing->document.title = title;
        walker.emplace(*growing->feed);
        user = std::thread([&] {
            try {
                use(growing->document);
            } catch (...) {
                useFailure = std::current_exception();
            }
        });
    };
    try {
        fetchReportRows(query, kind, arrived);
        walker->rowsComplete();
    } catch (...) {
        if (growing) {
            walker->abandon();
            growing->feed->rowsLost();
            user.join();
        }
        throw;
    }
    user.join();
    if (useFailure)
        std::rethrow_exception(useFailure);
}

}  // namespace

Refusable<bool> preparePeriodReport(const PeriodReportEntry& entry, Dataset& query, const ReportPeriod& period,
                                    ProductKind kind, const std::function<void(const report::Document&)>& use,
                                    Delivery delivery) {
    setReportPeriod(query, period.from, period.to);
    report::Report layout = entry.layout();
    const QString title = reportTitle(entry.titleText, period.from, period.to);
    layout.item(QStringLiteral("QRLabel1"))->text =
        title + closed_period::reportNote(period.from, period.to, period_close::closedUntil(query.connection()));
    try {
        // A preview's caption and a saved file's title carry the period, as the printed
        // title does.
        if (delivery == Delivery::AsRowsCome) {
            useAsRowsCome(layout, query, kind, title.trimmed(), use);
            return {true};
        }
        layout.shareRows(fetchReportRows(query, kind));
        // The document keeps the rows while `use` lays out the pages.
        report::Document document = layout.prepare();
        layout.setRows(nullptr);
        document.title = title.trimmed();
        use(document);
        return {true};
    } catch (const numbers::NotANumber& e) {
        return {false, {refusalNamingRecords(query.connection(), period.from, period.to, e.text())}};
    }
}

}  // namespace reports

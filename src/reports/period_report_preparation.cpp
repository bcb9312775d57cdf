#include "reports/period_report_preparation.h"

#include "core/dataset.h"
#include "core/period_close.h"
#include "reports/period_reports.h"
#include "reports/report_engine/report.h"
#include "reports/report_texts.h"
#include "reports/unpriced_records.h"
#include "rules/closed_period.h"
#include "rules/number_value.h"

#include <exception>
#include <optional>
#include <thread>

namespace reports {

namespace {

// Reads the rows and hands the document to `use` on a thread of its own as the rows
// come, so that its pages are laid out and written while the rest is read (the rows
// are read here: the connection belongs to this thread). What `use` throws is thrown
// here once the rows are read; what the reading throws, once `use` has seen the
// rows stop and has returned.
void useAsRowsCome(const report::Report& layout, Dataset& query, ProductKind kind, const QString& title,
                   const std::function<void(const report::Document&)>& use) {
    std::optional<report::Report::Growing> growing;
    std::thread user;
    std::exception_ptr useFailure;
    auto arrived = [&](const std::shared_ptr<report::CompactRows>& rows) {
        if (growing) {
            growing->feed->rowsAdded();
            return;
        }
        report::Report fed = layout;
        fed.shareRows(rows);
        growing = fed.prepareAsRowsCome();
        growing->document.title = title;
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
    } catch (...) {
        if (growing) {
            growing->feed->rowsLost();
            user.join();
        }
        throw;
    }
    growing->feed->rowsComplete();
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

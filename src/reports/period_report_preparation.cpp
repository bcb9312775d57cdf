#include "reports/period_report_preparation.h"

#include "core/dataset.h"
#include "core/period_close.h"
#include "reports/period_reports.h"
#include "reports/report_engine/report.h"
#include "reports/report_texts.h"
#include "reports/unpriced_records.h"
#include "rules/closed_period.h"
#include "rules/number_value.h"

namespace reports {

Refusable<bool> preparePeriodReport(const PeriodReportEntry& entry, Dataset& query, const ReportPeriod& period,
                                    ProductKind kind, const std::function<void(const report::Document&)>& use) {
    setReportPeriod(query, period.from, period.to);
    report::Report layout = entry.layout();
    const QString title = reportTitle(entry.titleText, period.from, period.to);
    layout.item(QStringLiteral("QRLabel1"))->text =
        title + closed_period::reportNote(period.from, period.to, period_close::closedUntil(query.connection()));
    try {
        layout.shareRows(fetchReportRows(query, kind));
        // The document keeps the rows while `use` lays out the pages.
        report::Document document = layout.prepare();
        layout.setRows(nullptr);
        // A preview's caption and a saved file's title carry the period, as the printed
        // title does.
        document.title = title.trimmed();
        use(document);
        return {true};
    } catch (const numbers::NotANumber& e) {
        return {false, {refusalNamingRecords(query.connection(), period.from, period.to, e.text())}};
    }
}

}  // namespace reports

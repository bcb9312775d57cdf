// The four printed period reports for the busiest month and the busiest year, each
// as the reports window runs it (its query on the holder window's dataset, the
// layout prepared, the pages written as PDF), against its query alone.
#include "bare_sql.h"
#include "bench_program.h"
#include "bench_registry.h"
#include "bench_suites.h"
#include "floor_periods.h"

#include "windows/forms.h"
#include "reports/detailed_products_report.h"
#include "reports/detailed_workers_report.h"
#include "reports/period_reports.h"
#include "reports/products_report.h"
#include "reports/report_engine/report_painter.h"
#include "reports/report_query.h"
#include "reports/report_texts.h"
#include "reports/workers_report.h"

#include <QDateTime>
#include <QDir>
#include <memory>

namespace bench {

namespace {

struct PrintedReport {
    reports::PeriodReport which;
    const char* name;
    Dataset* (*query)();
    report::Report* (*layout)();
};

const PrintedReport kReports[] = {
    {reports::PeriodReport::Workers, "workers", [] { return &Form16->t_Report; },
     [] { return &Form16->QuickRep1; }},
    {reports::PeriodReport::Products, "products", [] { return &Form17->t_Report; },
     [] { return &Form17->QuickRep1; }},
    {reports::PeriodReport::DetailedWorkers, "detailed workers", [] { return &Form20->w_Report; },
     [] { return &Form20->QuickRep1; }},
    {reports::PeriodReport::DetailedProducts, "detailed products", [] { return &Form21->i_Report; },
     [] { return &Form21->QuickRep1; }},
};

struct Period {
    QDate from, to;   // to excluded
};

QString pdfPath() { return QDir::temp().filePath(QStringLiteral("piecework-bench-report.pdf")); }

// What the reports window does for one report, with the PDF writer in the place of
// the preview (whose pages are these same prepared pages).
void printToPdf(const PrintedReport& r, const Period& period) {
    Dataset& query = *r.query();
    report::Report& layout = *r.layout();
    query.close();
    const reports::QueryCloser closer(query);
    reports::setReportPeriod(query, period.from, period.to);
    reports::applyProductKind(query, reports::ProductKind::All);
    query.open();
    const QString title = reports::titleText(r.which);
    layout.item(QStringLiteral("QRLabel1"))->text = reports::reportTitle(title, period.from, period.to);
    layout.setDataset(&query);
    const report::Document document = layout.prepare();
    report::savePdf(document, pdfPath(), title.trimmed());
    layout.setDataset(nullptr);
}

void queryAlone(const PrintedReport& r, const Period& period) {
    bareQuery(reports::queryOf(r.which), {{"data1", QDateTime(period.from, QTime(0, 0))},
                                          {"data2", QDateTime(period.to, QTime(0, 0))}});
}

}  // namespace

void registerReportBenchmarks() {
    auto month = std::make_shared<Period>();
    auto year = std::make_shared<Period>();
    auto onMainFloor = [month, year] {
        useDatabase(options().database);
        const Month m = busiestMonth();
        *month = {m.first(), m.next()};
        const int y = busiestYear();
        *year = {QDate(y, 1, 1), QDate(y + 1, 1, 1)};
    };
    for (const PrintedReport& r : kReports) {
        const std::string name = r.name;
        addPair("report " + name + ", a month: query, layout, PDF", onMainFloor,
                [&r, month] { printToPdf(r, *month); }, 3, "baseline: its query alone (" + name + ", a month)",
                onMainFloor, [&r, month] { queryAlone(r, *month); });
        addPair("report " + name + ", a year: query, layout, PDF", onMainFloor,
                [&r, year] { printToPdf(r, *year); }, 1, "baseline: its query alone (" + name + ", a year)",
                onMainFloor, [&r, year] { queryAlone(r, *year); });
    }
}

}  // namespace bench

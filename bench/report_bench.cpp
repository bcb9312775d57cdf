// The four printed period reports for the busiest month and the busiest year, each
// as the reports window runs it (its query on the holder window's dataset, the
// layout prepared, the pages written as PDF), against its query alone, run by a plain client (libpq)
// and run bare through the client's connection.
#include "bare_sql.h"
#include "bench_program.h"
#include "bench_registry.h"
#include "bench_suites.h"
#include "floor_periods.h"
#include "pdf_cairo.h"
#include "plain_client.h"
#include "process_figures.h"

#include "windows/forms.h"
#include "core/period_close.h"
#include "reports/period_report_preparation.h"
#include "reports/detailed_products_report.h"
#include "reports/detailed_workers_report.h"
#include "reports/period_reports.h"
#include "reports/products_report.h"
#include "reports/report_engine/pdf_writer.h"
#include "reports/report_engine/report_painter.h"
#include "reports/report_engine/shaped_texts.h"
#include "reports/report_query.h"
#include "reports/report_texts.h"
#include "reports/workers_report.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <cstdio>
#include <memory>

namespace bench {

namespace {

struct PrintedReport {
    reports::ReportAction which;
    const char* name;
    Dataset* (*query)();
    report::Report* (*layout)();
};

const PrintedReport kReports[] = {
    {reports::ReportAction::Workers, "workers", [] { return &Form16->t_Report; },
     [] { return &Form16->QuickRep1; }},
    {reports::ReportAction::Products, "products", [] { return &Form17->t_Report; },
     [] { return &Form17->QuickRep1; }},
    {reports::ReportAction::DetailedWorkers, "detailed workers", [] { return &Form20->w_Report; },
     [] { return &Form20->QuickRep1; }},
    {reports::ReportAction::DetailedProducts, "detailed products", [] { return &Form21->i_Report; },
     [] { return &Form21->QuickRep1; }},
};

struct Period {
    QDate from, to;   // to excluded
};

QString pdfPath() { return QDir::temp().filePath(QStringLiteral("piecework-bench-report.pdf")); }

// What the report command does for one report: its rows read on the window's dataset,
// its pages written as PDF as they come (the preview of the reports window shows these
// same pages once every row is read).
void printToPdf(const PrintedReport& r, const Period& period) {
    Dataset& query = *r.query();
    query.close();
    bool written = false;
    const Refusable<bool> done = reports::preparePeriodReport(
        reports::periodReport(r.which), query, {period.from, period.to}, reports::ProductKind::All,
        [&written](const report::Document& document) { written = report::savePdf(document, pdfPath(), document.title); },
        reports::Delivery::AsRowsCome);
    if (done.refused() || !written) {
        std::fprintf(stderr, "bench: the report was not written\n");
        std::exit(1);
    }
}

SqlParams periodParams(const Period& period) {
    return {{"data1", QDateTime(period.from, QTime(0, 0))}, {"data2", QDateTime(period.to, QTime(0, 0))}};
}

void queryAlone(const PrintedReport& r, const Period& period) {
    bareQuery(reports::queryOf(r.which), periodParams(period));
}

// The statements the program sends to read the report's rows (the closing date for
// the title's note, the size estimate, and a large result's counts and stretches), as
// the server's log shows them.
PlainScript plainQuery(const PrintedReport& r, const Period& period) {
    Dataset& query = *r.query();
    query.close();
    reports::setReportPeriod(query, period.from, period.to);
    PlainScript script{currentDatabase(), {}};
    script.statements = period_close::closedUntilStatements();
    for (const QString& statement : reports::readStatements(query))
        script.statements.append(withLiterals(statement, periodParams(period)));
    return script;
}

// The month's report by workers laid out once, for the PDF writers compared on it.
struct PreparedMonth {
    report::Document document;
    QString title;
};

void prepareMonth(PreparedMonth& prepared) {
    useDatabase(options().database);
    const Month m = busiestMonth();
    const PrintedReport& r = kReports[0];
    Dataset& query = *r.query();
    report::Report& layout = *r.layout();
    query.close();
    reports::setReportPeriod(query, m.first(), m.next());
    prepared.title = reports::titleText(r.which).trimmed();
    layout.item(QStringLiteral("QRLabel1"))->text = reports::reportTitle(prepared.title, m.first(), m.next());
    layout.shareRows(reports::fetchReportRows(query, reports::ProductKind::All));
    prepared.document = layout.prepare();
    layout.setRows(nullptr);
}

// Qt's writer, as the program wrote its PDFs before: every page painted on a QPdfWriter.
void writeWithQt(const PreparedMonth& prepared, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(report::kLayoutDpi);
    writer.setTitle(prepared.title);
    report::printDocument(prepared.document, writer);
}

// Size, fonts and text of one file a writer made, as a figure of the table.
void describePdf(const std::string& writer, const QString& path) {
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {path});
    fonts.waitForFinished();
    const QStringList lines = QString::fromUtf8(fonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).mid(2);
    int embedded = 0, subset = 0;
    for (const QString& line : lines) {
        const QStringList cells = line.split(u' ', Qt::SkipEmptyParts);
        if (cells.size() >= 4 && cells[cells.size() - 5] == QLatin1String("yes"))
            ++embedded;
        if (cells.size() >= 4 && cells[cells.size() - 4] == QLatin1String("yes"))
            ++subset;
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), path, QStringLiteral("-")});
    text.waitForFinished();
    const bool cyrillic = QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Отчет по рабочим"));
    char value[160];
    std::snprintf(value, sizeof value, "%.1f MB; fonts %lld, embedded %d, subset %d; Cyrillic text %s",
                  static_cast<double>(QFileInfo(path).size()) / 1e6, static_cast<long long>(lines.size()), embedded,
                  subset, cyrillic ? "extracted" : "NOT extracted");
    addFigure("pdf file: report workers, a month, " + writer, value, "", "", "");
}

void registerPdfWriters() {
    const std::string operation = "pdf: report workers, a month, laid-out pages written (own writer, all threads)";
    auto prepared = std::make_shared<PreparedMonth>();
    auto setup = [prepared] {
        if (prepared->document.pageCount() == 0)
            prepareMonth(*prepared);
    };
    const QString path = QDir::temp().filePath(QStringLiteral("piecework-bench-writer.pdf"));
    addOperation(operation, setup, [prepared, path] { report::savePdf(prepared->document, path, prepared->title); }, 3);
    addBaseline(operation, Client::Connection, "Qt's QPdfWriter, the same pages", setup,
                [prepared, path] { writeWithQt(*prepared, path); });
    addBaseline(
        operation, Client::Connection, "own writer, one thread", setup,
        [prepared, path] {
            report::setPdfThreads(1);
            report::savePdf(prepared->document, path, prepared->title);
            report::setPdfThreads(0);
        });
    if (cairoAvailable())
        addBaseline(operation, Client::Connection, "cairo's PDF surface, the same pages", setup,
                    [prepared, path] { writeWithCairo(prepared->document, path, prepared->title); });
    if (selected(operation)) {
        setup();
        report::savePdf(prepared->document, path, prepared->title);
        describePdf("own writer", path);
        writeWithQt(*prepared, path);
        describePdf("Qt's QPdfWriter", path);
        if (cairoAvailable()) {
            writeWithCairo(prepared->document, path, prepared->title);
            describePdf("cairo", path);
        }
    }
}

}  // namespace

int runReportMemoryClient(const QString& database) {
    useDatabase(database);
    const Month m = busiestMonth();
    printToPdf(kReports[0], {m.first(), m.next()});
    std::printf("report written peak_rss_kb=%ld\n", peakResidentKb());
    return 0;
}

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
        for (const bool wholeYear : {false, true}) {
            const auto period = wholeYear ? year : month;
            const std::string span = wholeYear ? "a year" : "a month";
            const std::string operation = "report " + name + ", " + span + ": query, layout, PDF";
            auto script = std::make_shared<PlainScript>();
            addOperation(operation, onMainFloor, [&r, period] { printToPdf(r, *period); }, wholeYear ? 1 : 3, {2.0});
            addBaseline(
                operation, Client::Plain, "libpq: its query (" + name + ", " + span + ")",
                [&r, period, script, onMainFloor] {
                    onMainFloor();
                    *script = plainQuery(r, *period);
                },
                [script] { script->run(); });
            addBaseline(operation, Client::Connection, "connection: its query bare (" + name + ", " + span + ")",
                        onMainFloor, [&r, period] { queryAlone(r, *period); });
        }
    }
    registerPdfWriters();
    // The products report's month, whose rows grow with the floor's month.
    const PrintedReport& products = kReports[1];
    for (const auto& [database, label] : options().scaleDatabases) {
        const QString db = database;
        addScaled(
            "report products, a month: query, layout, PDF", label,
            [month, db] {
                useDatabase(db);
                const Month m = busiestMonth();
                *month = {m.first(), m.next()};
            },
            [&products, month] { printToPdf(products, *month); }, 1);
        // The database's part of the largest month report, which grows with the month.
        auto script = std::make_shared<PlainScript>();
        addScaled(
            "libpq: the query of the detailed report by workers, a month", label,
            [month, script, db] {
                useDatabase(db);
                const Month m = busiestMonth();
                *month = {m.first(), m.next()};
                *script = plainQuery(kReports[2], *month);
            },
            [script] { script->run(); }, 3);
    }
}

}  // namespace bench

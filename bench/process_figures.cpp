// Figures of whole processes, each measured in processes of its own so that nothing
// of the benchmark program is counted: the start-up of the real client up to its
// login window, and the peak memory of a client with the journal, a year's report
// and the time sheet open. Their baseline is a bare Qt program that opens the same
// ODBC connection and shows an empty dialog.
#include "bench_program.h"
#include "bench_registry.h"
#include "bench_suites.h"
#include "floor_periods.h"
#include "process_figures.h"

#include "rules/connection_string.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "journal/shift_journal.h"
#include "reports/detailed_workers_report.h"
#include "reports/period_reports.h"
#include "reports/report_engine/report_preview.h"
#include "reports/report_query.h"
#include "reports/report_texts.h"
#include "timesheet/timesheet_window.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace bench {

namespace {

const char kShown[] = "login window shown";
const char kStartupFigure[] = "start-up to the login window";
const char kMemoryFigure[] = "peak memory: journal, a year's detailed report, time sheet open";
const char kReportMemoryFigure[] = "peak memory: report by workers, busiest month, PDF";

}  // namespace

long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

namespace {

void printPeakAndQuit(const char* what) {
    std::printf("%s peak_rss_kb=%ld\n", what, peakResidentKb());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

struct ProcessRun {
    double ms = 0;       // from the start of the process to its line on standard output
    long peakKb = 0;     // as the process reported it
};

// Starts the program and waits for its line containing `marker`.
std::optional<ProcessRun> runUntil(const QString& program, const QStringList& arguments,
                                   const QProcessEnvironment& environment, const char* marker) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start();
    QByteArray output;
    while (!output.contains(marker) && process.waitForReadyRead(120000))
        output += process.readAllStandardOutput();
    ProcessRun run;
    run.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    process.waitForFinished(30000);
    output += process.readAllStandardOutput();
    if (!output.contains(marker)) {
        std::fprintf(stderr, "bench: %s ended without \"%s\"\n", qPrintable(program), marker);
        return std::nullopt;
    }
    const qsizetype at = output.indexOf("peak_rss_kb=");
    if (at >= 0)
        run.peakKb = output.mid(at + 12).split('\n').value(0).trimmed().toLong();
    return run;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string text(const char* format, double value) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The client registers its build in the version row when its login window appears.
// The row is emptied for the runs, so that no stamp left by another build stops the
// client at its gate, and put back as it was afterwards.
class VersionRowKept {
public:
    VersionRowKept() {
        QSqlQuery q(DataModule6->ADO_DB.database());
        q.exec(QStringLiteral("select d, t, delim from accounts_dep.ver"));
        while (q.next())
            rows_.push_back({q.value(0), q.value(1), q.value(2)});
        q.exec(QStringLiteral("delete from accounts_dep.ver"));
    }
    ~VersionRowKept() {
        QSqlQuery q(DataModule6->ADO_DB.database());
        q.exec(QStringLiteral("delete from accounts_dep.ver"));
        for (const auto& row : rows_) {
            q.prepare(QStringLiteral("insert into accounts_dep.ver (d, t, delim) values (:d, :t, :delim)"));
            q.bindValue(QStringLiteral(":d"), row[0]);
            q.bindValue(QStringLiteral(":t"), row[1]);
            q.bindValue(QStringLiteral(":delim"), row[2]);
            q.exec();
        }
    }

private:
    std::vector<std::vector<QVariant>> rows_;
};

QStringList bareClientArguments() {
    return {QStringLiteral("--bare-client"), options().database, options().host, options().user};
}

void measureStartup(int runs) {
    const QString client = qEnvironmentVariable("PIECEWORK_PROGRAM");
    if (client.isEmpty()) {
        std::fprintf(stderr, "bench: PIECEWORK_PROGRAM not set, start-up not measured\n");
        return;
    }
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("client.conf"));
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("server/address"), options().host);
        settings.setValue(QStringLiteral("server/user"), options().user);
    }
    QProcessEnvironment clientEnvironment = QProcessEnvironment::systemEnvironment();
    clientEnvironment.insert(QStringLiteral("PIECEWORK_EXIT_AT_LOGIN"), QStringLiteral("1"));
    clientEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QStringList clientArguments{QStringLiteral("--settings=") + settingsFile, options().database,
                                      options().host};
    const QString self = QCoreApplication::applicationFilePath();

    const VersionRowKept kept;
    std::vector<double> clientMs, bareMs;
    // One start of each first, untimed: the program files are read from disk once.
    for (int i = 0; i <= runs; ++i) {
        const auto c = runUntil(client, clientArguments, clientEnvironment, kShown);
        const auto b = runUntil(self, bareClientArguments(), clientEnvironment, kShown);
        if (!c || !b)
            return;
        if (i > 0) {
            clientMs.push_back(c->ms);
            bareMs.push_back(b->ms);
        }
    }
    const double c = median(clientMs), b = median(bareMs);
    addFigure(kStartupFigure, text("%.0f ms", c), "baseline: bare Qt + ODBC, an empty dialog",
              text("%.0f ms", b), text("%.2f", b > 0 ? c / b : 0));
}

void measureMemory(int runs) {
    const QString self = QCoreApplication::applicationFilePath();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::vector<double> clientKb, bareKb;
    for (int i = 0; i < runs; ++i) {
        const auto c = runUntil(self, {QStringLiteral("--memory")}, environment, "client open");
        const auto b = runUntil(self, bareClientArguments(), environment, kShown);
        if (!c || !b || c->peakKb <= 0 || b->peakKb <= 0)
            return;
        clientKb.push_back(static_cast<double>(c->peakKb));
        bareKb.push_back(static_cast<double>(b->peakKb));
    }
    const double c = median(clientKb), b = median(bareKb);
    addFigure(kMemoryFigure, text("%.0f MB", c / 1024),
              "baseline: bare Qt + ODBC, an empty dialog", text("%.0f MB", b / 1024), text("%.2f", c / b));
}

// The month's report on the largest floor measured (the main floor without scaling
// floors), against the bare client on the same floor.
void measureReportMemory(int runs) {
    QString database = options().database, label;
    for (const auto& [db, floorLabel] : options().scaleDatabases)
        database = db, label = floorLabel;
    const QString self = QCoreApplication::applicationFilePath();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    std::vector<double> clientKb, bareKb;
    for (int i = 0; i < runs; ++i) {
        const auto c = runUntil(self, {QStringLiteral("--report-memory"), database}, environment, "report written");
        const auto b = runUntil(self, bareClientArguments(), environment, kShown);
        if (!c || !b || c->peakKb <= 0 || b->peakKb <= 0)
            return;
        clientKb.push_back(static_cast<double>(c->peakKb));
        bareKb.push_back(static_cast<double>(b->peakKb));
    }
    const double c = median(clientKb), b = median(bareKb);
    const std::string name = std::string(kReportMemoryFigure) + (label.isEmpty() ? "" : ", " + label.toStdString() + " floor");
    addFigure(name, text("%.0f MB", c / 1024), "baseline: bare Qt + ODBC, an empty dialog", text("%.0f MB", b / 1024),
              text("%.2f", c / b));
}

}  // namespace

int runBareClient(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: %s --bare-client DATABASE SERVER USER\n", argv[0]);
        return 1;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"));
    db.setDatabaseName(app::driverConnectionString({arguments[2], arguments[3]}, arguments[4]));
    if (!db.open()) {
        std::fprintf(stderr, "bare client: no connection\n");
        return 1;
    }
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.show();
        QTimer::singleShot(0, &dialog, [] { printPeakAndQuit(kShown); });
    });
    return application.exec();
}

int runMemoryClient() {
    // The journal on its busiest day, as after the login.
    QSqlQuery q(DataModule6->ADO_DB.database());
    q.exec(QStringLiteral("select data from accounts_dep.smena group by data order by count(*) desc, data desc limit 1"));
    const QDate day = q.next() ? q.value(0).toDate() : QDate::currentDate();
    Form1->DateT->setDate(day);
    Form1->DateTChange();
    Form1->show();

    // The detailed report by workers of the busiest year, in its preview; its rows
    // stay while the preview is shown, as in the reports window.
    const int year = busiestYear();
    const QDate from(year, 1, 1), to(year + 1, 1, 1);
    Dataset& query = Form20->w_Report;
    reports::setReportPeriod(query, from, to);
    const QString title = reports::titleText(reports::ReportAction::DetailedWorkers);
    Form20->QuickRep1.item(QStringLiteral("QRLabel1"))->text = reports::reportTitle(title, from, to);
    Form20->QuickRep1.shareRows(reports::fetchReportRows(query, reports::ProductKind::All));
    auto* preview = new report::PreviewDialog(Form20->QuickRep1.prepare(), Form1);
    preview->show();

    // The time sheet of the busiest month.
    const Month m = busiestMonth();
    Form19->ComboBox1->setCurrentIndex(m.month - 1);
    Form19->selectYear(m.year);
    Form19->ComboBox1Change();
    Form19->show();

    QTimer::singleShot(0, Form19, [] { printPeakAndQuit("client open"); });
    return QCoreApplication::exec();
}

void registerProcessFigures() {
    const int runs = std::max(3, options().repetitions);
    if (selected(kStartupFigure))
        measureStartup(runs);
    if (selected(kMemoryFigure))
        measureMemory(std::min(runs, 3));
    if (selected(kReportMemoryFigure))
        measureReportMemory(std::min(runs, 3));
}

}  // namespace bench

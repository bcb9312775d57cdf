#include "app/headless_report.h"

#include "app/console.h"

#include "app/access_codes.h"
#include "app/program_info.h"
#include "core/connection.h"
#include "rules/connection_string.h"
#include "core/dataset.h"
#include "core/db_error.h"
#include "app/secrets.h"
#include "app/runtime_folder.h"
#include "app/server_watchdog.h"
#include "core/file_in_place.h"
#include "core/message_box.h"
#include "core/period_close.h"
#include "rules/closed_period.h"
#include "core/session_limits.h"
#include "core/settings.h"
#include "rules/number_value.h"
#include "rules/session_name.h"
#include "app/startup.h"
#include "app/schema_version.h"
#include "app/version_gate.h"
#include "history/change_report.h"
#include "reports/excel_workbook.h"
#include "reports/headless_options.h"
#include "reports/period_report_preparation.h"
#include "reports/period_reports.h"
#include "reports/product_sheet.h"
#include "reports/report_engine/report_document.h"
#include "reports/report_engine/report_painter.h"
#include "reports/report_texts.h"
#include "reports/unpriced_records.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSysInfo>

#include <chrono>
#include <optional>

namespace app {

using namespace reports;

namespace {

const QString kConnectionName = QStringLiteral("headless_report");

// The pages are written as the rows come; on Windows once every row is read: there, with
// the rows read on one thread while the pages are written on others, the command now
// and then did not end after writing its file under the Windows tests (Wine), for a
// reason not yet found.
#ifdef _WIN32
constexpr Delivery kFileDelivery = Delivery::Whole;
#else
constexpr Delivery kFileDelivery = Delivery::AsRowsCome;
#endif

int writePdf(const PeriodReportEntry& which, const HeadlessRequest& request, Dataset& query, ProductKind kind,
             QTextStream& errors) {
    QString why;
    const Refusable<bool> written =
        preparePeriodReport(
            which, query, {request.from, request.to}, kind,
            [&](const report::Document& document) {
                why = app::writeInPlace(request.out, [&](const QString& path) {
                    return report::savePdf(document, path, document.title) ? QString()
                                                                           : QStringLiteral("файл не записан");
                });
            },
            kFileDelivery);
    if (written.refused()) {
        errors << QStringLiteral("Отчет не построен: %1").arg(written.refusals.join(u'\n')) << Qt::endl;
        return ReportFailed;
    }
    if (!why.isEmpty()) {
        errors << QStringLiteral("Не удалось записать отчет в файл %1: %2.").arg(request.out, why) << Qt::endl;
        return ReportFailed;
    }
    return ReportWritten;
}

int writeWorkbook(const HeadlessRequest& request, Dataset& query, QTextStream& errors) {
    excel::Workbook book;
    book.setTitle(productSheetTitle(request.from, request.to));
    excel::Sheet& sheet = *book.sheet(1);
    fillProductSheet(
        query,
        [&sheet](int column, int row, const QString& text) {
            if (!text.isEmpty())
                sheet.cell(row, column).text = text;
        },
        [](int, int) {});
    try {
        const QString path = QFileInfo(request.out).absoluteFilePath();
        book.save(path);
    } catch (const excel::SaveError& e) {
        errors << QStringLiteral("Не удалось записать отчет в файл %1: %2").arg(request.out, e.text()) << Qt::endl;
        return ReportFailed;
    }
    return ReportWritten;
}

// The access code: the environment variable (taken out of the environment at once,
// wiped where /proc shows the environment, so that neither another process nor
// anything the program starts sees it), else the first line of standard input, asked
// for without echo on a terminal.
QString readAccessCode() {
    app::secrets::Line code;
    if (code.takeFromEnvironment("PIECEWORK_ACCESS_CODE") || code.read(QStringLiteral("Код доступа: ")))
        return code.text();
    return {};
}

}  // namespace

bool isHeadlessReport(int argc, char* argv[]) {
    return asksForHeadlessReport(app::parseCommandLine(platform::argumentsAfterProgram(argc, argv)).options);
}

int runHeadlessReport(int argc, char* argv[], const char* compileDate, const char* compileTime) {
    // Read before anything else, so that the code leaves the environment at once.
    QString accessCode = readAccessCode();
    // No window is shown, so no display is needed: fonts and PDF painting work
    // offscreen. Windows always has a desktop, and only its own platform finds the
    // system's fonts there, so it keeps that.
#ifndef _WIN32
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    app::provideRuntimeFolder();
    QGuiApplication application(argc, argv);
    app::nameTheProgram();
    app::setCompileTexts(compileDate, compileTime);

    QTextStream errors(stderr);
    // Nobody is there to answer a message box: whatever would show one is written out.
    msg::setResponder([&errors](const msg::Shown& box) {
        errors << box.caption << QStringLiteral(": ") << box.text << Qt::endl;
        if (!box.details.isEmpty())
            errors << box.details << Qt::endl;
        return QMessageBox::Ok;
    });

    const app::CommandLine commandLine = app::parseCommandLine(QGuiApplication::arguments().mid(1));
    if (!commandLine.settingsFile.isEmpty())
        app::settings::useFile(commandLine.settingsFile);
    const int status = headlessReport(commandLine, accessCode, errors);
    app::secrets::wipe(accessCode);
    msg::setResponder({});
    return status;
}

int headlessReport(const app::CommandLine& commandLine, const QString& accessCode, QTextStream& errors) {
    const ParsedRequest parsed = parseHeadlessRequest(commandLine.options, QDate::currentDate());
    if (!parsed.request) {
        errors << parsed.error << Qt::endl;
        return RequestRefused;
    }
    const HeadlessRequest& request = *parsed.request;

    // Without its file the command would find no access code and say the code is
    // wrong: a mistyped --settings is said to be one.
    if (!commandLine.settingsFile.isEmpty() && !QFileInfo::exists(commandLine.settingsFile)) {
        errors << QStringLiteral("Файл настроек %1 не найден.").arg(QDir::toNativeSeparators(commandLine.settingsFile))
               << Qt::endl;
        return RequestRefused;
    }
    if (const QString why = app::settings::untrustedFileReason(); !why.isEmpty()) {
        errors << why << Qt::endl;
        return AccessRefused;
    }
    const std::optional<roles::Role> role = app::codes::roleOf(app::codes::trimmed(accessCode));
    if (!role) {
        errors << QStringLiteral("Введены неверные данные.") << Qt::endl;
        return AccessRefused;
    }
    if (!roleMayRun(*role, request.report)) {
        errors << QStringLiteral("Отчет \"%1\" недоступен по этому коду доступа.").arg(nameOf(request.report))
               << Qt::endl;
        return AccessRefused;
    }
    const Refusable<std::optional<ProductKind>> effective = effectiveKind(*role, request.kind);
    if (!effective.value) {
        errors << effective.refusals.join(u'\n') << Qt::endl;
        return AccessRefused;
    }
    const std::optional<ProductKind> kind = effective.value;

    const Refusable<app::SessionLimits> readLimits = app::sessionLimits();
    if (readLimits.refused())
        errors << readLimits.refusals.join(u'\n') << Qt::endl;
    const app::SessionLimits& limits = readLimits.value;
    Connection db(kConnectionName);
    try {
        db.setConnectionString(app::connectionStringFor(commandLine.positional));
        db.setSessionLimits(limits.statementSeconds * 1000, limits.lockSeconds * 1000);
        // libpq bounds the connect itself; what it does not bound (a name lookup that
        // hangs) ends here, a little after it.
        const int connectBound = db.connectSeconds() + 5;
        const ServerWatchdog connecting(std::chrono::seconds(connectBound),
                                        QStringLiteral("Подключение к БД отсутсвует!!!\nСервер БД не ответил за %1 с.")
                                            .arg(connectBound)
                                            .toUtf8()
                                            .toStdString(),
                                        ConnectionFailed);
        db.open();
    } catch (const app::ConnectionRefused& refused) {
        errors << refused.text() << Qt::endl;
        return RequestRefused;
    } catch (const DbError& failure) {
        // The system's own message, then the server's reason on a line of its own.
        errors << QStringLiteral("Подключение к БД отсутсвует!!!") << Qt::endl
               << connectionFailureReason(failure) << Qt::endl;
        return ConnectionFailed;
    }

    try {
        // Each statement is the server's to end within the statement bound; twice that
        // for the whole reading (the gate and the report's query) means it does not
        // answer at all.
        std::optional<ServerWatchdog> unanswered;
        unanswered.emplace(std::chrono::seconds(2 * limits.statementSeconds),
                           QStringLiteral("Сервер БД не отвечает дольше %1 с: отчет не записан.")
                               .arg(2 * limits.statementSeconds)
                               .toUtf8()
                               .toStdString());
        const QString schemaRefusal = app::schemaVersionRefusal(app::databaseSchemaVersion(db));
        if (!schemaRefusal.isEmpty()) {
            errors << schemaRefusal << Qt::endl;
            return ProgramOutdated;
        }
        const app::BuildStamp own = app::programBuildStamp();
        // A report may be drawn from a hot standby, which takes no write: there the
        // build is only compared with the registered one.
        if (app::registerBuildWherePossible(db, own) > own) {
            errors << QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин.")
                   << Qt::endl;
            return ProgramOutdated;
        }
        db.setSessionName(app::sessionName(*role, own, QSysInfo::machineHostName()));
        const PeriodReportEntry& report = periodReport(request.report);
        if (report.output == PeriodReportEntry::Output::ChangeLog) {
            // An empty file would read as "nobody changed anything".
            switch (history::logAccess(db)) {
            case history::LogAccess::Refused:
                errors << QStringLiteral("Нет права читать историю изменений: отчет не записан.") << Qt::endl;
                return AccessRefused;
            case history::LogAccess::Missing:
                errors << QStringLiteral("В базе данных нет истории изменений: отчет не записан.") << Qt::endl;
                return ReportFailed;
            case history::LogAccess::Readable:
                break;
            }
            history::ChangeFilter period;
            period.from = request.from;
            period.to = request.to;
            return history::writeChangeReport(db, period, request.out, errors) ? ReportWritten : ReportFailed;
        }
        // Whoever reads the file learns whether its figures can still change.
        const QDate closedUntil = period_close::closedUntil(db);
        if (const QString status = closed_period::reportStatus(request.from, request.to, closedUntil); !status.isEmpty())
            errors << status << Qt::endl;
        Dataset query(db, report.printed() ? QStringLiteral("report") : QStringLiteral("XLS_Rep"));
        query.setSql(report.query);
        query.setAction(report.name);
        if (report.printed())
            return writePdf(report, request, query, *kind, errors);
        setReportPeriod(query, request.from, request.to);
        applyProductKind(query, *kind);
        query.open();
        unanswered.reset();   // writing the file needs no server
        return writeWorkbook(request, query, errors);
    } catch (const DbError& e) {
        errors << e.text() << Qt::endl;
        return ReportFailed;
    } catch (const numbers::NotANumber& e) {
        // A stored value that is no number would drop out of its total: no report then.
        errors << QStringLiteral("Отчет не построен: %1")
                      .arg(reports::refusalNamingRecords(db, request.from, request.to, e.text()))
               << Qt::endl;
        return ReportFailed;
    }
}

}  // namespace app

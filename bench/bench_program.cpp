#include "bench_program.h"

#include "bench_registry.h"

#include "core/data_module.h"
#include "core/db_error.h"
#include "app/forms.h"
#include "app/login_window.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "app/startup.h"
#include "app/version_gate.h"
#include "journal/shift_journal.h"

#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

namespace {
QString gDatabase;

// The compiler's texts of the client under measurement (`PIECEWORK_PROGRAM`), from
// its --version line ("piecework 1.2 (build 20261220.57600)"), so that the benchmark
// registers the client's build on the floor and not its own: a benchmark program
// built after the client would otherwise leave a newer stamp that keeps the client
// out at its gate. Without the client, the benchmark's own texts.
void takeClientBuildStamp() {
    static std::string date = __DATE__, time = __TIME__;
    const QString client = qEnvironmentVariable("PIECEWORK_PROGRAM");
    if (!client.isEmpty()) {
        QProcess process;
        process.start(client, {QStringLiteral("--version")});
        process.waitForFinished(10000);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("build (\\d{8})\\.(\\d+)")).match(QString::fromUtf8(process.readAllStandardOutput()));
        if (!m.hasMatch()) {
            std::fprintf(stderr, "bench: no build stamp from %s --version\n", qPrintable(client));
            std::exit(1);
        }
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const int ymd = m.captured(1).toInt(), seconds = m.captured(2).toInt();
        char text[32];
        std::snprintf(text, sizeof text, "%s %2d %04d", months[(ymd / 100 % 100 - 1) % 12], ymd % 100, ymd / 10000);
        date = text;
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        time = text;
    }
    app::setCompileTexts(date.c_str(), time.c_str());
}
}  // namespace

void startProgram(const QString& exportFolder) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    static QTemporaryDir dir;
    app::settings::useFile(dir.filePath(QStringLiteral("bench.conf")));
    auto& s = app::settings::store();
    s.setValue(QStringLiteral("server/address"), options().host);
    s.setValue(QStringLiteral("server/user"), options().user);
    s.setValue(QStringLiteral("export/folder"), exportFolder);
    s.setValue(QStringLiteral("export/open"), false);
    // A message box means the operation did not do its work: its figure would be a lie.
    msg::setResponder([](const msg::Shown& box) -> QMessageBox::StandardButton {
        std::fprintf(stderr, "bench: the client refused the operation: %s\n", qPrintable(box.text));
        std::exit(2);
    });
    takeClientBuildStamp();
    Form1 = new TForm1;
    useDatabase(options().database);
    Form23 = new TForm23;
    app::createWindows();
}

void useDatabase(const QString& database) {
    if (database == gDatabase)
        return;
    if (!app::openDataModule({database, options().host})) {
        std::fprintf(stderr, "cannot connect to %s\n", qPrintable(database));
        std::exit(1);
    }
    gDatabase = database;
    // A floor kept from an earlier run may hold the stamp of another build, which
    // would stop the client at the version gate: the stored build is cleared and the
    // client's registered, so the client started on the floor afterwards passes.
    try {
        DataModule6->ADO_DB.exec(QStringLiteral("delete from accounts_dep.ver"), {}, QStringLiteral("bench"));
        app::registerBuild(DataModule6->ADO_DB, app::programBuildStamp());
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench: the version row of %s: %s\n", qPrintable(database), qPrintable(e.text()));
        std::exit(1);
    }
}

const QString& currentDatabase() { return gDatabase; }

}  // namespace bench

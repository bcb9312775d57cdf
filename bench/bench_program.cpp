#include "bench_program.h"

#include "bench_registry.h"

#include "core/data_module.h"
#include "app/forms.h"
#include "app/login_window.h"
#include "core/message_box.h"
#include "core/settings.h"
#include "app/startup.h"
#include "journal/shift_journal.h"

#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {
QString gDatabase;
}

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
    app::setCompileTexts(__DATE__, __TIME__);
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
}

const QString& currentDatabase() { return gDatabase; }

}  // namespace bench

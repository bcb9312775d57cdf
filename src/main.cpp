// Piecework: the client of the piece-work accounts department.
#include "app/command_line.h"
#include "app/message_box.h"
#include "app/settings.h"
#include "app/startup.h"

#include <QApplication>
#include <exception>

const char* pieceworkCompileDate();
const char* pieceworkCompileTime();

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("piecework"));
    QApplication::setApplicationDisplayName(QStringLiteral("Табель"));
    app::setCompileTexts(pieceworkCompileDate(), pieceworkCompileTime());

    const app::CommandLine commandLine = app::parseCommandLine(QApplication::arguments().mid(1));
    if (!commandLine.settingsFile.isEmpty())
        app::settings::useFile(commandLine.settingsFile);

    try {
        return app::run(application, commandLine);
    } catch (const std::exception& e) {
        msg::standardError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}

// Piecework: the client of the piece-work accounts department.
#include "rules/command_line.h"
#include "core/message_box.h"
#include "app/program_info.h"
#include "app/secrets.h"
#include "app/set_code_command.h"
#include "core/settings.h"
#include "app/startup.h"
#include "app/headless_report.h"
#include "app/console.h"

#include <QApplication>
#include <exception>
#include <optional>

const char* pieceworkCompileDate();
const char* pieceworkCompileTime();

namespace {

// The commands that answer on the console rather than in a window.
bool printsToConsole(int argc, char* argv[]) {
    // Works on the raw arguments, as no application object exists yet; index 0 is the program's
    // name. An option counts alone or with a value: "--report" and "--report=x" match, "--reports"
    // does not.
    for (int i = 1; i < argc; ++i) {
        const QLatin1String argument(argv[i]);
        for (const char* option : {"--help", "--version", "--set-code", "--report"})
            if (argument == QLatin1String(option) || argument.startsWith(QLatin1String(option) + u'='))
                return true;
    }
    return false;
}

// Accepts the same two forms, here among the options already parsed.
bool asksToSetCode(const app::CommandLine& commandLine) {
    for (const QString& option : commandLine.options)
        if (option == QLatin1String("--set-code") || option.startsWith(QLatin1String("--set-code=")))
            return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    app::secrets::keepOutOfCoreDumps();
    // Comes before the first step that may print an answer.
    if (printsToConsole(argc, argv))
        platform::useStartingConsole();
    // Tests whether there is an answer, not its value: an exit code of 0 also ends the program
    // here.
    if (const std::optional<int> answered =
            app::answerInformationOption(argc, argv, pieceworkCompileDate(), pieceworkCompileTime()))
        return *answered;

    // Setting an access code needs neither a display nor the database: it is done
    // before any window or connection exists.
    if (const app::CommandLine commandLine = app::parseCommandLine(platform::argumentsAfterProgram(argc, argv));
        asksToSetCode(commandLine)) {
        // The core application needs no display. This branch always returns, so it never meets the
        // QApplication created below.
        QCoreApplication core(argc, argv);
        if (!commandLine.settingsFile.isEmpty())
            app::settings::useFile(commandLine.settingsFile);
        return app::setCodeCommand(commandLine.setCodeRole);
    }

    if (app::isHeadlessReport(argc, argv))
        return app::runHeadlessReport(argc, argv, pieceworkCompileDate(), pieceworkCompileTime());

    QApplication application(argc, argv);
    app::nameTheProgram();
    app::setCompileTexts(pieceworkCompileDate(), pieceworkCompileTime());

    // Parsed again from Qt's own list, from which QApplication has removed the options it handles
    // itself, such as -style.
    const app::CommandLine commandLine = app::parseCommandLine(QApplication::arguments().mid(1));
    if (!commandLine.settingsFile.isEmpty())
        app::settings::useFile(commandLine.settingsFile);

    // An exception that escapes the run becomes a message and exit code 1 instead of ending the
    // process abruptly.
    try {
        return app::run(application, commandLine);
    } catch (const std::exception& e) {
        msg::standardError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}

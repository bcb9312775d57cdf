#include "app/startup.h"

#include "rules/connection_string.h"
#include "core/data_module.h"
#include "app/datasets.h"
#include "core/db_error.h"
#include "app/desktop_identity.h"
#include "app/forms.h"
#include "app/login_window.h"
#include "app/schema_version.h"
#include "app/version_gate.h"
#include "core/message_box.h"
#include "core/session_limits.h"
#include "core/settings.h"
#include "journal/shift_journal.h"

#include <QTimer>
#include <cstdio>

namespace app {

QString connectionStringFor(const QStringList& positional) {
    return driverConnectionString(connectionTarget(positional, settings::serverAddress()), settings::databaseUser(),
                                  settings::sslMode(), settings::serverPort(), settings::odbcDriver());
}

bool openDataModule(const QStringList& positional) {
    if (!DataModule6) {
        TDataModule6::setSetup(&configureDatasets);
        DataModule6 = new TDataModule6;
    }
    try {
        DataModule6->ADO_DB.close();
        DataModule6->ADO_DB.setConnectionString(connectionStringFor(positional));
        const SessionLimits limits = sessionLimits().value;
        DataModule6->ADO_DB.setSessionLimits(limits.statementSeconds * 1000, limits.lockSeconds * 1000);
        DataModule6->ADO_DB.open();
        // The windows write; a hot standby takes no write, so the window would fail at
        // its first statement that does (the version gate's lock) with the server's words.
        if (isReadOnlyServer(DataModule6->ADO_DB)) {
            DataModule6->ADO_DB.close();
            msg::error(readOnlyServerText(), QStringLiteral("Ошибка!"));
            return false;
        }
    } catch (const ConnectionRefused& refused) {
        msg::show({QStringLiteral("Ошибка!"), refused.text(), QMessageBox::Critical, QMessageBox::Ok});
        return false;
    } catch (const DbError& failure) {
        // The system's own message, and beneath it the server's reason: a refused
        // password, a missing database and a missing server need different fixes.
        msg::show({QStringLiteral("Ошибка!"), QStringLiteral("Подключение к БД отсутсвует!!!"),
                   QMessageBox::Critical, QMessageBox::Ok, connectionFailureReason(failure)});
        return false;
    }
    // The statements are this build's: a schema of another version would fail them
    // one by one, with the driver's words.
    QString refusal;
    try {
        refusal = schemaVersionRefusal(databaseSchemaVersion(DataModule6->ADO_DB));
    } catch (const DbError& e) {
        refusal = e.text();
    }
    if (refusal.isEmpty())
        return true;
    DataModule6->ADO_DB.close();
    msg::show({QStringLiteral("Ошибка!"), refusal, QMessageBox::Critical, QMessageBox::Ok});
    return false;
}

int run(QApplication& application, const CommandLine& commandLine) {
    applyDesktopIdentity();
    Form1 = new TForm1;
    if (!openDataModule(commandLine.positional)) {
        delete Form1;
        Form1 = nullptr;
        delete DataModule6;
        DataModule6 = nullptr;
        return 1;
    }
    Form23 = new TForm23;
    createWindows();
    // The login window's appearance runs the version gate, which may end the program:
    // it appears once the event loop runs, so that such an end is not lost before it.
    QTimer::singleShot(0, Form23, [] {
        Form23->show();
        // For the start-up benchmark (bench/) only: with PIECEWORK_EXIT_AT_LOGIN set, the
        // program writes "login window shown" on standard output once the login window
        // is shown and its first events are handled, and ends.
        if (qEnvironmentVariableIsSet("PIECEWORK_EXIT_AT_LOGIN"))
            QTimer::singleShot(0, Form23, [] {
                std::fputs("login window shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
    });
    const int code = application.exec();
    destroyWindows();
    delete Form23;
    Form23 = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete DataModule6;
    DataModule6 = nullptr;
    return code;
}

}  // namespace app

// Linux only (not built for Windows): the cases reach the server through Unix socket
// folders (another port by a link to the socket, a silent server on a socket of its
// own, libpq's reasons about socket files) and run the program as cron does.
#include "core/connection.h"
#include "core/data_module.h"
#include "core/quiet_driver.h"
#include "core/settings.h"
#include "app/startup.h"
#include "headless_run.h"
#include "program_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace testing;

namespace {

const QString kEconomist = QStringLiteral("abcdef");

QString programPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/../piecework"); }

// The environment of the report command started by cron: no display, the code in
// the environment.
QProcessEnvironment commandEnvironment(const QTemporaryDir& dir) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    environment.insert(QStringLiteral("PIECEWORK_ACCESS_CODE"), kEconomist);
    return environment;
}

struct Finished {
    int status = -1;
    QString errors;
    bool finished = false;
};

Finished runCommand(const QProcessEnvironment& environment, const QStringList& arguments, qint64* pid = nullptr) {
    QProcess piecework;
    piecework.setProcessEnvironment(environment);
    piecework.start(programPath(), arguments);
    Finished outcome;
    if (!piecework.waitForStarted())
        return outcome;
    if (pid)
        *pid = piecework.processId();
    outcome.finished = piecework.waitForFinished(60000);
    if (!outcome.finished) {
        piecework.kill();
        piecework.waitForFinished();
    }
    outcome.status = piecework.exitCode();
    outcome.errors = QString::fromLocal8Bit(piecework.readAllStandardError()).trimmed();
    return outcome;
}

QStringList reportOptions(const QTemporaryDir& dir, const QString& database, const QString& server) {
    return {QStringLiteral("--settings=") + app::settings::store().fileName(), QStringLiteral("--report=workers"),
            QStringLiteral("--month=2023-03"), QStringLiteral("--out=") + dir.filePath(QStringLiteral("r.pdf")),
            database, server};
}

// A folder whose socket takes connections and never answers them: a server whose
// process is stopped, or a machine that hangs. The kernel completes the connection
// without anybody accepting it.
class SilentServer {
public:
    explicit SilentServer(const QString& folder) : folder_(folder) {
        QDir().mkpath(folder);
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/.s.PGSQL.5432"));
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (path.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
            return;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
            && ::listen(fd_, 16) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool listening() const { return listening_; }
    const QString& folder() const { return folder_; }

private:
    QString folder_;
    int fd_ = -1;
    bool listening_ = false;
};

}  // namespace

// Connecting to the server: the port, the reason a connection fails beneath the
// system's message (in the window and on the command's standard error), a server
// that takes the connection and never answers, and the ODBC driver's own logs.
class ConnectingTest : public QObject {
    Q_OBJECT
private slots:
    // The server found on the port of server/port, 5432 without it. The test server
    // listens on 5432 only: a second folder offers its socket under another port.
    void portSetting_data() {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("connects");
        QTest::newRow("the other port") << "6543" << true;
        QTest::newRow("no setting: 5432") << "" << false;
        QTest::newRow("a third port") << "6544" << false;
    }
    void portSetting() {
        QFETCH(QString, port);
        QFETCH(bool, connects);
        ProgramFixture program;
        const QString other = program.dir.filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        QVERIFY(QFile::link(serverHost() + QStringLiteral("/.s.PGSQL.5432"), other + QStringLiteral("/.s.PGSQL.6543")));
        auto& s = app::settings::store();
        if (port.isEmpty())
            s.remove(QStringLiteral("server/port"));
        else
            s.setValue(QStringLiteral("server/port"), port);
        s.sync();

        QCOMPARE(app::openDataModule({program.db.name(), other}), connects);
        if (connects) {
            QCOMPARE(program.messages.texts(), QStringList());
            QCOMPARE(DataModule6->ADO_DB.exec(QStringLiteral("select current_database()"), {}, QStringLiteral("db"))
                         .next(),
                     true);
        } else {
            QCOMPARE(program.messages.texts(), QStringList{QStringLiteral("Подключение к БД отсутсвует!!!")});
            const QString socket = QStringLiteral(".s.PGSQL.%1").arg(port.isEmpty() ? QStringLiteral("5432") : port);
            QVERIFY2(program.messages.last().details.contains(socket), qPrintable(program.messages.last().details));
        }

        // The command without a window reads the same setting.
        storeCodes({{QStringLiteral("economist"), kEconomist}});
        const Finished run = runCommand(commandEnvironment(program.dir), reportOptions(program.dir, program.db.name(), other));
        QVERIFY(run.finished);
        QCOMPARE(run.status, connects ? 0 : 4);

        // A port that is no number is refused before any connection is tried.
        s.setValue(QStringLiteral("server/port"), QStringLiteral("5432x"));
        s.sync();
        program.messages.clear();
        QVERIFY(!app::openDataModule({program.db.name(), other}));
        QCOMPARE(program.messages.texts(),
                 QStringList{QStringLiteral("Порт сервера (настройка server/port) должен быть числом от 1 до 65535.")});
        const Finished refused = runCommand(commandEnvironment(program.dir), reportOptions(program.dir, program.db.name(), other));
        QCOMPARE(refused.status, 2);
        QCOMPARE(refused.errors, QStringLiteral("Порт сервера (настройка server/port) должен быть числом от 1 до 65535."));

        s.remove(QStringLiteral("server/port"));
        s.sync();
        QVERIFY(app::openDataModule({program.db.name(), serverHost()}));
    }

    // A refused password, a missing database and a missing server each say why, beneath
    // the system's own message, in the window and on the command's standard error.
    void failureReason_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<QString>("reason");
        QTest::newRow("database missing") << "no_such_database" << true << true
                                          << "database \"no_such_database\" does not exist";
        QTest::newRow("password refused") << "" << true << false << "password authentication failed";
        // libpq says it in the user's language.
        QTest::newRow("server missing") << "" << false << true << "No such file or directory|Нет такого файла";
    }
    void failureReason() {
        QFETCH(QString, database);
        QFETCH(bool, serverThere);
        QFETCH(bool, rightPassword);
        QFETCH(QString, reason);
        ProgramFixture program;
        storeCodes({{QStringLiteral("economist"), kEconomist}});
        QTemporaryDir nowhere;
        const QString db = database.isEmpty() ? program.db.name() : database;
        const QString server = serverThere ? serverHost() : nowhere.path();
        const QByteArray passwordFile = qgetenv("PGPASSFILE");
        if (!rightPassword) {
            qunsetenv("PGPASSFILE");
            qputenv("PGPASSWORD", "not-the-password");
        }
        const bool opened = app::openDataModule({db, server});
        QProcessEnvironment environment = commandEnvironment(program.dir);
        if (!rightPassword) {
            environment.remove(QStringLiteral("PGPASSFILE"));
            environment.insert(QStringLiteral("PGPASSWORD"), QStringLiteral("not-the-password"));
        }
        const Finished run = runCommand(environment, reportOptions(program.dir, db, server));
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", passwordFile);
        QVERIFY(app::openDataModule({program.db.name(), serverHost()}));

        QVERIFY(!opened);
        QCOMPARE(program.messages.texts(), QStringList{QStringLiteral("Подключение к БД отсутсвует!!!")});
        const QString details = program.messages.last().details;
        const QRegularExpression why(reason);
        QVERIFY2(details.contains(why), qPrintable(details));
        QVERIFY2(!details.contains(QLatin1String("DRIVER=")) && !details.contains(QLatin1String("PWD=")),
                 qPrintable(details));

        QVERIFY(run.finished);
        QCOMPARE(run.status, 4);
        const QStringList lines = run.errors.split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("Подключение к БД отсутсвует!!!"));
        QVERIFY2(lines.size() >= 2 && lines.at(1).contains(why), qPrintable(run.errors));
    }

    // A server that takes the connection and never answers: the window and the
    // command give up within the bound instead of waiting for ever.
    void unansweredServer() {
        ProgramFixture program;
        storeCodes({{QStringLiteral("economist"), kEconomist}});
        auto& s = app::settings::store();
        s.setValue(QStringLiteral("server/statement_timeout"), 2);
        s.sync();
        SilentServer silent(program.dir.filePath(QStringLiteral("silent")));
        QVERIFY(silent.listening());

        QElapsedTimer waited;
        waited.start();
        const bool opened = app::openDataModule({program.db.name(), silent.folder()});
        const qint64 windowWaited = waited.elapsed();
        const Finished run = runCommand(commandEnvironment(program.dir), reportOptions(program.dir, program.db.name(), silent.folder()));

        QVERIFY(!opened);
        // Far less than the minute the test gives it, far more than an answer takes.
        QVERIFY2(windowWaited < 30000, qPrintable(QString::number(windowWaited)));
        QCOMPARE(program.messages.texts(), QStringList{QStringLiteral("Подключение к БД отсутсвует!!!")});
        // libpq's words, in the user's language.
        const QRegularExpression timedOut(QStringLiteral("timeout expired|тайм-аут"));
        QVERIFY2(program.messages.last().details.contains(timedOut), qPrintable(program.messages.last().details));
        QVERIFY2(run.finished, "the command still waits for the silent server");
        QCOMPARE(run.status, 4);
        QVERIFY2(run.errors.startsWith(QStringLiteral("Подключение к БД отсутсвует!!!\n"))
                     && run.errors.contains(timedOut),
                 qPrintable(run.errors));
        QVERIFY(!QFile::exists(program.dir.filePath(QStringLiteral("r.pdf"))));

        s.remove(QStringLiteral("server/statement_timeout"));
        s.sync();
        QVERIFY(app::openDataModule({program.db.name(), serverHost()}));
    }

    // What the driver manager is given instead of the machine's registration.
    void registrationWithoutLogs_data() {
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("quiet");
        QTest::newRow("Debian's registration")
            << "[PostgreSQL ANSI]\nDescription=PostgreSQL ODBC driver (ANSI version)\nDriver=psqlodbca.so\n"
               "Setup=libodbcpsqlS.so\nDebug=0\nCommLog=1\nUsageCount=1\n\n"
               "[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode version)\nDriver=psqlodbcw.so\n"
               "Setup=libodbcpsqlS.so\nDebug=0\nCommLog=1\nUsageCount=1\n"
            << "[PostgreSQL ANSI]\nDescription=PostgreSQL ODBC driver (ANSI version)\nDriver=psqlodbca.so\n"
               "Setup=libodbcpsqlS.so\nUsageCount=1\n\nDebug=0\nCommLog=0\n"
               "[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode version)\nDriver=psqlodbcw.so\n"
               "Setup=libodbcpsqlS.so\nUsageCount=1\nDebug=0\nCommLog=0\n";
        QTest::newRow("spelt otherwise, a log folder, other drivers kept")
            << "[ODBC]\nTrace=No\n[postgresql unicode]\n debug = 2\nLOGDIR=/var/tmp\ncommlog=1\nDriver=/opt/psqlodbcw.so\n"
               "[SQLite3]\nDriver=libsqlite3odbc.so\nDebug=1"
            << "[ODBC]\nTrace=No\n[postgresql unicode]\nDriver=/opt/psqlodbcw.so\nDebug=0\nCommLog=0\n"
               "[SQLite3]\nDriver=libsqlite3odbc.so\nDebug=1\n";
        QTest::newRow("no PostgreSQL driver") << "[SQLite3]\nDriver=libsqlite3odbc.so\n"
                                              << "[SQLite3]\nDriver=libsqlite3odbc.so\n";
    }
    void registrationWithoutLogs() {
        QFETCH(QString, machine);
        QFETCH(QString, quiet);
        QCOMPARE(app::odbc::withoutDriverLogs(machine), quiet);
    }

    // A machine whose registration turns the driver's logs on (as Debian's does):
    // a plain ODBC client leaves its logs, the program none.
    void noDriverLogWhateverTheMachineSays() {
        ProgramFixture program;
        storeCodes({{QStringLiteral("economist"), kEconomist}});
        const QString logs = program.dir.filePath(QStringLiteral("logs"));
        const QString registration = program.dir.filePath(QStringLiteral("odbc"));
        QVERIFY(QDir().mkpath(logs) && QDir().mkpath(registration));
        QFile ini(registration + QStringLiteral("/odbcinst.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode version)\nDriver=psqlodbcw.so\n"
                  "Setup=libodbcpsqlS.so\nDebug=1\nCommLog=1\nLogdir=" + QFile::encodeName(logs) + "\nUsageCount=1\n");
        ini.close();
        QProcessEnvironment environment = commandEnvironment(program.dir);
        environment.insert(QStringLiteral("ODBCSYSINI"), registration);
        environment.insert(QStringLiteral("HOME"), program.dir.filePath(QStringLiteral("home")));
        environment.remove(QStringLiteral("XDG_CACHE_HOME"));

        // The registration does turn the logs on.
        QProcess plain;
        plain.setProcessEnvironment(environment);
        plain.start(QStringLiteral("isql"),
                    {QStringLiteral("-b"), QStringLiteral("-k"),
                     QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=%1;SERVER=%2;PORT=5432;UID=%3;PWD=;"
                                    "Debug=0;CommLog=0")
                         .arg(program.db.name(), serverHost(), serverUser())});
        QVERIFY2(plain.waitForStarted(), "isql (unixodbc) is missing");
        plain.write("select 1\n");
        plain.closeWriteChannel();
        QVERIFY(plain.waitForFinished(60000));
        QVERIFY2(!QDir(logs).entryList(QDir::Files).isEmpty(), "the driver wrote no log for a plain client");
        for (const QString& file : QDir(logs).entryList(QDir::Files))
            QVERIFY(QFile::remove(QDir(logs).filePath(file)));

        qint64 pid = 0;
        const Finished run = runCommand(environment, reportOptions(program.dir, program.db.name(), serverHost()), &pid);
        QVERIFY(run.finished);
        QVERIFY2(run.status == 0, qPrintable(run.errors));
        QCOMPARE(QDir(logs).entryList(QDir::Files), QStringList());
        const QString pidText = QString::number(pid);
        for (const QString& file : QDir(QStringLiteral("/tmp")).entryList({QStringLiteral("*.log")}, QDir::Files))
            QVERIFY2(!(file.startsWith(QLatin1String("psqlodbc_")) || file.startsWith(QLatin1String("mylog_")))
                         || !file.endsWith(pidText + QStringLiteral(".log")),
                     qPrintable(file));
        // The copy the driver manager read is the user's alone.
        const QString copy = program.dir.filePath(QStringLiteral("home/.cache/piecework/odbc/odbcinst.ini"));
        QVERIFY(QFile::exists(copy));
        QCOMPARE(QFile::permissions(copy) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }
};

QTEST_MAIN(ConnectingTest)
#include "tst_connecting.moc"

#include "rules/connection_string.h"
#include "core/data_module.h"
#include "core/db_error.h"
#include "windows/forms.h"
#include "app/startup.h"
#include "fault_support.h"
#include "program_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace testing;
using namespace reliability;

namespace {

// The program under test: the build's own, or the one named by PIECEWORK_PROGRAM.
QString programPath() {
    const QString configured = qEnvironmentVariable("PIECEWORK_PROGRAM");
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../piecework"));
}

// The test server's password, from the password file the test command gives.
QString serverPassword() {
    QFile file(qEnvironmentVariable("PGPASSFILE"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("PGPASSFILE does not name a readable password file: run the tests through the test command");
    const QString user = serverUser();
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() >= 5 && (fields.at(3) == "*" || QString::fromUtf8(fields.at(3)) == user))
            return QString::fromUtf8(line.mid(fields.at(0).size() + fields.at(1).size() + fields.at(2).size()
                                              + fields.at(3).size() + 4));
    }
    qFatal("the password file has no line for the test user");
}

// One access code of each role, in its form.
const QList<QPair<QString, QString>> kCodes = {
    {"economist", "qazwsx"}, {"foreman", "plmoknb"}, {"warehouse", "zxcvb"},
    {"admin1", "58204719"},  {"admin2", "7391"},
};

// The secrets found in a text: the password, or any access code.
QStringList secretsIn(const QByteArray& text, const QString& password) {
    QStringList found;
    if (text.contains(password.toUtf8()))
        found.append(QStringLiteral("the database password"));
    for (const auto& [role, code] : kCodes)
        if (text.contains(code.toUtf8()))
            found.append(QStringLiteral("the %1 code").arg(role));
    return found;
}

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A scratch home and settings file for the program: the test server and user, and
// the five codes stored as a user stores them, each with --set-code.
struct Setup {
    QTemporaryDir home;
    QString settings = home.filePath(QStringLiteral("piecework.conf"));
    QByteArray printed;   // what the --set-code runs printed

    Setup() {
        {
            QSettings s(settings, QSettings::IniFormat);
            s.setValue(QStringLiteral("server/address"), serverHost());
            s.setValue(QStringLiteral("server/user"), serverUser());
        }
        for (const auto& [role, code] : kCodes) {
            QProcess setCode;
            setCode.setProcessEnvironment(environment());
            setCode.start(programPath(), {QStringLiteral("--settings=") + settings, QStringLiteral("--set-code=") + role});
            if (!setCode.waitForStarted())
                qFatal("cannot start %s", qPrintable(programPath()));
            setCode.write(code.toUtf8() + '\n');
            setCode.closeWriteChannel();
            setCode.waitForFinished(60000);
            if (setCode.exitStatus() != QProcess::NormalExit || setCode.exitCode() != 0)
                qFatal("--set-code=%s failed: %s", qPrintable(role), setCode.readAllStandardError().constData());
            printed += setCode.readAllStandardOutput() + setCode.readAllStandardError();
        }
    }

    // The environment of a user of this home: no password anywhere yet.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("PGPASSFILE"));
        env.remove(QStringLiteral("PGPASSWORD"));
        return env;
    }
};

enum class PasswordFrom { Environment, PasswordFile };

// Gives the password as the user chose to: PGPASSWORD, or a password file of their own.
void givePassword(QProcessEnvironment& env, const Setup& setup, PasswordFrom from, const QString& password) {
    if (from == PasswordFrom::Environment) {
        env.insert(QStringLiteral("PGPASSWORD"), password);
        return;
    }
    const QString path = setup.home.filePath(QStringLiteral("pgpass"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        qFatal("cannot write the password file");
    file.write(QStringLiteral("*:*:*:%1:%2\n").arg(serverUser(), password).toUtf8());
    file.close();
    env.insert(QStringLiteral("PGPASSFILE"), path);
}

bool isRunning(const QProcess& process) { return process.state() == QProcess::Running; }

}  // namespace

Q_DECLARE_METATYPE(PasswordFrom)

// The database password and the access codes stay secret: they are not in the
// settings file, in what the program prints, in its messages or in its command line.
class SecretsTest : public QObject {
    Q_OBJECT
private slots:
    void codesAreStoredAsHashesOnly() {
        Setup setup;
        const QString password = serverPassword();
        QCOMPARE(secretsIn(setup.printed, password), QStringList());
        const QByteArray settings = fileText(setup.settings);
        QCOMPARE(secretsIn(settings, password), QStringList());
        QCOMPARE(settings.count("$argon2id$"), static_cast<qsizetype>(kCodes.size()));
    }

    // The program started as a user starts it, up to its login window, with the
    // password in the environment or in the user's password file.
    void startUp_data() {
        QTest::addColumn<PasswordFrom>("from");
        QTest::newRow("PGPASSWORD") << PasswordFrom::Environment;
        QTest::newRow("password file") << PasswordFrom::PasswordFile;
    }
    void startUp() {
        QFETCH(PasswordFrom, from);
        TestDatabase db;
        Setup setup;
        const QString password = serverPassword();
        QProcessEnvironment env = setup.environment();
        givePassword(env, setup, from, password);

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(programPath(), {QStringLiteral("--settings=") + setup.settings, db.name(), serverHost()});
        QVERIFY2(program.waitForStarted(), qPrintable(programPath() + ": " + program.errorString()));
        // The login window's appearance registers the build: the start-up is through.
        const bool loggedIn = waitUntil([&] {
            return !isRunning(program)
                || db.scalar(QStringLiteral("select count(*) from accounts_dep.ver")).toInt() > 0;
        });
        QVERIFY2(isRunning(program), program.readAllStandardError().constData());
        QVERIFY2(loggedIn, "the program did not reach its login window");

        const QByteArray commandLine = fileText(QStringLiteral("/proc/%1/cmdline").arg(program.processId()));
        QVERIFY(!commandLine.isEmpty());
        QCOMPARE(secretsIn(commandLine, password), QStringList());
        QSqlQuery sessions = db.sql().exec(
            QStringLiteral("select coalesce(application_name, '') || ' ' || coalesce(query, '') from pg_stat_activity"
                           " where datname = current_database() and pid <> pg_backend_pid()"),
            {}, QStringLiteral("sessions"));
        QByteArray seenByServer;
        while (sessions.next())
            seenByServer += sessions.value(0).toString().toUtf8() + '\n';
        QCOMPARE(secretsIn(seenByServer, password), QStringList());

        program.terminate();
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(secretsIn(program.readAllStandardOutput() + program.readAllStandardError(), password), QStringList());
        QCOMPARE(secretsIn(fileText(setup.settings), password), QStringList());
    }

    // The program started without windows (the scheduled report) when the
    // connection cannot be made: it says so in its own words and ends.
    void failedStartUp_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<bool>("rightPassword");
        QTest::newRow("database missing") << "no_such_database" << true << true;
        QTest::newRow("password refused") << "" << true << false;
        QTest::newRow("server unreachable") << "" << false << true;
    }
    void failedStartUp() {
        QFETCH(QString, database);
        QFETCH(bool, serverThere);
        QFETCH(bool, rightPassword);
        TestDatabase db;
        Setup setup;
        const QString password = serverPassword();
        // A refused password is a secret too: the user's own, mistyped.
        const QString given = rightPassword ? password : password.left(20) + QStringLiteral("mistyped");
        QProcessEnvironment env = setup.environment();
        givePassword(env, setup, PasswordFrom::Environment, given);
        env.insert(QStringLiteral("PIECEWORK_ACCESS_CODE"), kCodes.first().second);

        QProcess program;
        program.setProcessEnvironment(env);
        program.start(programPath(),
                      {QStringLiteral("--settings=") + setup.settings, QStringLiteral("--report=workers"),
                       QStringLiteral("--out=") + setup.home.filePath(QStringLiteral("report.pdf")),
                       database.isEmpty() ? db.name() : database,
                       serverThere ? serverHost() : setup.home.filePath(QStringLiteral("nowhere"))});
        QVERIFY2(program.waitForStarted(), qPrintable(programPath() + ": " + program.errorString()));
        QVERIFY(program.waitForFinished(60000));
        const QByteArray printed = program.readAllStandardOutput() + program.readAllStandardError();
        QCOMPARE(program.exitCode(), 4);
        QVERIFY2(printed.contains(QStringLiteral("Подключение к БД отсутсвует!!!").toUtf8()), printed.constData());
        QCOMPARE(secretsIn(printed, given), QStringList());
        QCOMPARE(secretsIn(printed, password), QStringList());
        QCOMPARE(secretsIn(fileText(setup.settings), given), QStringList());
    }

    // What the program shows and reports when a connection fails names neither the
    // password nor the connection string.
    void failureMessages_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<bool>("rightPassword");
        QTest::newRow("database missing") << "no_such_database" << true << true;
        QTest::newRow("password refused") << "" << true << false;
        QTest::newRow("server unreachable") << "" << false << true;
    }
    void failureMessages() {
        QFETCH(QString, database);
        QFETCH(bool, serverThere);
        QFETCH(bool, rightPassword);
        ProgramFixture program;
        const QString password = serverPassword();
        const QString given = rightPassword ? password : password.left(20) + QStringLiteral("mistyped");
        QTemporaryDir nowhere;
        const QStringList target{database.isEmpty() ? program.db.name() : database,
                                 serverThere ? serverHost() : nowhere.path()};
        const QByteArray passwordFile = qgetenv("PGPASSFILE");
        qunsetenv("PGPASSFILE");
        qputenv("PGPASSWORD", given.toUtf8());

        QString reported;
        {
            Connection connection(QStringLiteral("failing"));
            connection.setConnectionString(
                app::driverConnectionString(app::connectionTarget(target, QString()), serverUser()));
            try {
                connection.open();
            } catch (const DbError& e) {
                reported = e.text();
            }
        }
        const bool opened = app::openDataModule(target);

        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", passwordFile);
        QVERIFY(app::openDataModule({program.db.name(), serverHost()}));

        QVERIFY2(!reported.isEmpty(), "the connection did not fail");
        QVERIFY(!opened);
        QCOMPARE(program.messages.texts(), QStringList{QStringLiteral("Подключение к БД отсутсвует!!!")});
        const QByteArray shown = (reported + u'\n' + program.messages.texts().join(u'\n')).toUtf8();
        QCOMPARE(secretsIn(shown, given), QStringList());
        QCOMPARE(secretsIn(shown, password), QStringList());
        QVERIFY2(!shown.contains("DRIVER=") && !shown.contains("PWD="), shown.constData());
    }
};

QTEST_MAIN(SecretsTest)
#include "tst_secrets.moc"

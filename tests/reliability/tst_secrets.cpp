#include "rules/connection_string.h"
#include "core/data_module.h"
#include "core/db_error.h"
#include "windows/forms.h"
#include "app/access_codes.h"
#include "app/login_window.h"
#include "core/settings.h"
#include "app/startup.h"
#include "fault_support.h"
#include "program_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace testing;
using namespace reliability;

namespace {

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

// A settings file's text with each stored hash taken out: a hash is random text, in
// which a short code such as "7391" turns up now and then by chance.
QByteArray settingsWithoutHashes(const QString& path) {
    static const QRegularExpression hash(QStringLiteral("\\$argon2id\\$[^\\s\"]*"));
    return QString::fromUtf8(fileText(path)).replace(hash, QStringLiteral("<hash>")).toUtf8();
}

// A scratch home and settings file for the program: the test server and user, and
// the five codes stored as a user stores them, each with --set-code. The file is the
// one named by --settings, or the user's default file when `defaultFile` is set.
struct Setup {
    QTemporaryDir home;
    bool defaultFile;
    QString settings = defaultFile ? home.filePath(QStringLiteral("config/Piecework/piecework.conf"))
                                   : home.filePath(QStringLiteral("piecework.conf"));
    QByteArray printed;   // what the --set-code runs printed

    explicit Setup(bool useDefaultFile = false) : defaultFile(useDefaultFile) {
        {
            QSettings s(settings, QSettings::IniFormat);
            storeServerSettings(s);
        }
        for (const auto& [role, code] : kCodes) {
            QProcess setCode;
            setCode.setProcessEnvironment(environment());
            setCode.start(programPath(), settingsOption() << QStringLiteral("--set-code=") + role);
            if (!setCode.waitForStarted())
                qFatal("cannot start %s", qPrintable(programPath()));
            // Once an administrator's code is set, it is asked for first.
            if (role == QLatin1String("admin2"))
                setCode.write(kCodes.at(3).second.toUtf8() + '\n');
            setCode.write(code.toUtf8() + '\n');
            setCode.closeWriteChannel();
            setCode.waitForFinished(60000);
            if (setCode.exitStatus() != QProcess::NormalExit || setCode.exitCode() != 0)
                qFatal("--set-code=%s failed: %s", qPrintable(role), setCode.readAllStandardError().constData());
            printed += setCode.readAllStandardOutput() + setCode.readAllStandardError();
        }
    }

    // The user's own runtime folder, as a desktop session gives one (Qt asks for it).
    QString runtimeFolder() const {
        const QString folder = home.filePath(QStringLiteral("run"));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

    QStringList settingsOption() const {
        return defaultFile ? QStringList{} : QStringList{QStringLiteral("--settings=") + settings};
    }

    // The environment of a user of this home: no password anywhere yet.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("APPDATA"), home.filePath(QStringLiteral("config")));
#ifdef Q_OS_WIN
        // Windows' own platform: QProcess::terminate() asks a Windows program to end by
        // closing its windows (WM_CLOSE), and an offscreen window has no handle for it.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
#else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#endif
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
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

struct Run {
    int exitCode = -1;
    QString printed;
};

// The program run to its end with these arguments, input and environment.
Run runProgram(const QStringList& arguments, const QByteArray& input, const QProcessEnvironment& env) {
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(programPath(), arguments);
    if (!program.waitForStarted())
        qFatal("cannot start %s", qPrintable(programPath()));
    program.write(input);
    program.closeWriteChannel();
    if (!program.waitForFinished(kStuckMs))
        program.kill();
    program.waitForFinished();
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError()).trimmed()};
}

// The headless report command for the setup's user, the code in the environment.
Run runReport(const Setup& setup, const TestDatabase& db, const QString& code) {
    QProcessEnvironment env = setup.environment();
    env.insert(QStringLiteral("PGPASSFILE"), qEnvironmentVariable("PGPASSFILE"));
    env.insert(QStringLiteral("PIECEWORK_ACCESS_CODE"), code);
    return runProgram(setup.settingsOption() << QStringLiteral("--report=workers")
                                             << QStringLiteral("--out=") + setup.home.filePath(QStringLiteral("r.pdf"))
                                             << db.name() << serverHost(),
                      {}, env);
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Who, besides the owner, could change the codes.
enum class OpenTo { Group, Others, FolderOfOthers };

void openUp(const QString& settings, OpenTo to) {
    switch (to) {
    case OpenTo::Group:
        ::chmod(QFile::encodeName(settings).constData(), 0660);
        break;
    case OpenTo::Others:
        ::chmod(QFile::encodeName(settings).constData(), 0606);
        break;
    case OpenTo::FolderOfOthers:
        ::chmod(QFile::encodeName(QFileInfo(settings).absolutePath()).constData(), 0777);
        break;
    }
}

QString openedFileRefusal(const QString& settings, OpenTo to) {
    if (to == OpenTo::FolderOfOthers)
        return QStringLiteral("Файл настроек %1 лежит в папке, куда пишут другие пользователи; коды доступа из него"
                              " не читаются. Исправьте: chmod go-w %2")
            .arg(settings, QFileInfo(settings).absolutePath());
    return QStringLiteral("Файл настроек %1 могут изменить другие пользователи. Коды доступа из него не читаются."
                          " Исправьте: chmod 600 %1")
        .arg(settings);
}

}  // namespace

Q_DECLARE_METATYPE(PasswordFrom)
Q_DECLARE_METATYPE(OpenTo)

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
        QCOMPARE(secretsIn(settingsWithoutHashes(setup.settings), password), QStringList());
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

#ifndef Q_OS_WIN   // a process's command line as others see it: /proc is Linux's
        const QByteArray commandLine = fileText(QStringLiteral("/proc/%1/cmdline").arg(program.processId()));
        QVERIFY(!commandLine.isEmpty());
        QCOMPARE(secretsIn(commandLine, password), QStringList());
#endif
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
        QCOMPARE(secretsIn(settingsWithoutHashes(setup.settings), password), QStringList());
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
#ifdef Q_OS_WIN
        // Observed under Wine: a program started with PGPASSFILE removed from its
        // environment and a wrong PGPASSWORD put in still connects, with the password
        // file of the test's start; the host's libpq does not see the change.
        if (!rightPassword)
            QSKIP("under Wine the host's libpq of a program started from here still reads the test's password file");
#endif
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
        QCOMPARE(secretsIn(settingsWithoutHashes(setup.settings), given), QStringList());
    }

    // The file that holds the codes' hashes is its owner's alone, from the first save
    // on, and becomes so again with the next save when it was opened up.
    void settingsFileIsTheOwnersAlone() {
#ifdef Q_OS_WIN
        QSKIP("POSIX file modes: on Windows the profile's access list stands for them");
#endif
        Setup setup;
        QCOMPARE(modeOf(setup.settings), 0600);
        ::chmod(QFile::encodeName(setup.settings).constData(), 0644);
        const Run run = runProgram(setup.settingsOption() << QStringLiteral("--set-code=foreman"),
                                   "58204719\nabcdefg\n", setup.environment());
        QVERIFY2(run.exitCode == 0, qPrintable(run.printed));
        QCOMPARE(modeOf(setup.settings), 0600);
    }

    // The settings are read from the file the README names, and --set-code writes there.
    void defaultSettingsFile() {
        TestDatabase db;
        Setup setup(true);
        QCOMPARE(fileText(setup.settings).count("$argon2id$"), static_cast<qsizetype>(kCodes.size()));
        const Run run = runReport(setup, db, kCodes.first().second);
        QVERIFY2(run.exitCode == 0, qPrintable(run.printed));
    }

    // Codes are not taken from a file that others may change: they could put in a
    // hash of a code of their own.
    void codesOfAnOpenFileAreRefused_data() {
        QTest::addColumn<OpenTo>("to");
        QTest::addColumn<bool>("window");
        for (const bool window : {false, true}) {
            const char* path = window ? "login window" : "report command";
            QTest::addRow("%s, file writable by the group", path) << OpenTo::Group << window;
            QTest::addRow("%s, file writable by others", path) << OpenTo::Others << window;
            QTest::addRow("%s, folder writable by others", path) << OpenTo::FolderOfOthers << window;
        }
    }
    void codesOfAnOpenFileAreRefused() {
        QFETCH(OpenTo, to);
        QFETCH(bool, window);
#ifdef Q_OS_WIN
        QSKIP("POSIX file modes: on Windows the profile's access list stands for them");
#endif
        if (!window) {
            TestDatabase db;
            Setup setup;
            openUp(setup.settings, to);
            const Run run = runReport(setup, db, kCodes.first().second);
            QCOMPARE(run.exitCode, 3);
            QCOMPARE(run.printed, openedFileRefusal(setup.settings, to));
            return;
        }
        ProgramFixture program;
        QVERIFY(app::codes::store(QStringLiteral("economist"), kCodes.first().second));
        const QString settings = app::settings::store().fileName();
        openUp(settings, to);
        Form23->show();
        QTest::keyClicks(Form23->findChild<QLineEdit*>(QStringLiteral("Edit1")), kCodes.first().second);
        bool journalOpened = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                journalOpened = true;
                modal->close();
            }
        });
        closer.start(50);
        QTest::mouseClick(Form23->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        closer.stop();
        ::chmod(QFile::encodeName(QFileInfo(settings).absolutePath()).constData(), 0700);
        QVERIFY(!journalOpened);
        QCOMPARE(program.messages.texts(), QStringList{openedFileRefusal(settings, to)});
    }

    // Once the file holds an administrator's code, only that code lets --set-code
    // change any code (the first line of piped input).
    void setCodeAsksForTheAdministrator_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("first administrator's code") << QByteArray("58204719\nabcdefg\n") << 0;
        QTest::newRow("second administrator's code") << QByteArray("7391\nabcdefg\n") << 0;
        QTest::newRow("wrong administrator's code") << QByteArray("58204710\nabcdefg\n") << 3;
        QTest::newRow("another role's code") << QByteArray("plmoknb\nabcdefg\n") << 3;
        QTest::newRow("new code only") << QByteArray("abcdefg\n") << 3;
        QTest::newRow("no input") << QByteArray() << 2;
    }
    void setCodeAsksForTheAdministrator() {
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        Setup setup;
        const QByteArray before = fileText(setup.settings);
        const Run run =
            runProgram(setup.settingsOption() << QStringLiteral("--set-code=foreman"), input, setup.environment());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!run.printed.contains(QLatin1String("abcdefg")) && !run.printed.contains(QLatin1String("7391")));
        if (exitCode == 0) {
            QVERIFY(run.printed.isEmpty());
            app::settings::useFile(setup.settings);
            QCOMPARE(app::codes::roleOf(QStringLiteral("abcdefg")), std::optional(roles::Role::Foreman));
            QCOMPARE(app::codes::roleOf(QStringLiteral("plmoknb")), std::optional<roles::Role>());
            return;
        }
        QCOMPARE(run.printed, exitCode == 3 ? QStringLiteral("Неверный код администратора; ничего не сохранено.")
                                            : QStringLiteral("Код администратора не введен; ничего не сохранено."));
        QCOMPARE(fileText(setup.settings), before);
    }

    // The code given to the report command in the environment is gone from it while the
    // command runs (/proc/PID/environ), and the command leaves no core dump.
    void accessCodeLeavesTheEnvironment() {
#ifdef Q_OS_WIN
        QSKIP("a running process's environment and core dump limit are read from /proc, which is Linux's");
#endif
        TestDatabase db;
        Setup setup;
        QProcessEnvironment env = setup.environment();
        givePassword(env, setup, PasswordFrom::PasswordFile, serverPassword());
        env.insert(QStringLiteral("PIECEWORK_ACCESS_CODE"), kCodes.first().second);

        QProcess program;
        {
            // The command waits on the version lock: a moment to look at it while it runs.
            Transaction holdingTheLock(db.sql());
            db.exec(QStringLiteral("lock table accounts_dep.ver in access exclusive mode"));
            program.setProcessEnvironment(env);
            program.start(programPath(), setup.settingsOption()
                                             << QStringLiteral("--report=workers")
                                             << QStringLiteral("--out=") + setup.home.filePath(QStringLiteral("r.pdf"))
                                             << db.name() << serverHost());
            QVERIFY(program.waitForStarted());
            const bool waiting = waitUntil([&] {
                if (!isRunning(program))
                    return true;
                for (const int pid : otherSessions(db.sql()))
                    if (waitsForLock(db.sql(), pid))
                        return true;
                return false;
            });
            QVERIFY2(waiting && isRunning(program), program.readAllStandardError().constData());

            QFile environment(QStringLiteral("/proc/%1/environ").arg(program.processId()));
            if (environment.open(QIODevice::ReadOnly)) {   // unreadable to a user not root: better still
                const QByteArray seen = environment.readAll();
                QVERIFY(seen.contains("XDG_CONFIG_HOME="));
                QVERIFY2(!seen.contains(kCodes.first().second.toUtf8()), "the access code is in the environment");
            }
            QByteArray core;
            for (const QByteArray& line : fileText(QStringLiteral("/proc/%1/limits").arg(program.processId())).split('\n'))
                if (line.startsWith("Max core file size"))
                    core = line.simplified();
            QCOMPARE(core, QByteArray("Max core file size 0 0 bytes"));
        }
        QVERIFY(program.waitForFinished(kStuckMs));
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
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
#ifdef Q_OS_WIN
        // Observed under Wine: the ODBC driver's libpq is the host's and reads the host's
        // environment as it was at the start, so a PGPASSWORD set here never reaches it
        // and the password file still gives the right password.
        if (!rightPassword)
            QSKIP("under Wine a password set in the test's own environment does not reach the host's libpq");
#endif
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
        // The server's reason beneath the message is shown too: it holds no secret either.
        QVERIFY(!program.messages.last().details.isEmpty());
        const QByteArray shown =
            (reported + u'\n' + program.messages.texts().join(u'\n') + u'\n' + program.messages.last().details).toUtf8();
        QCOMPARE(secretsIn(shown, given), QStringList());
        QCOMPARE(secretsIn(shown, password), QStringList());
        QVERIFY2(!shown.contains("DRIVER=") && !shown.contains("PWD="), shown.constData());
    }
};

QTEST_MAIN(SecretsTest)
#include "tst_secrets.moc"

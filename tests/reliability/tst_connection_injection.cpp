#include "app/access_codes.h"
#include "core/settings.h"
#include "app/startup.h"
#include "fault_support.h"
#include "program_fixture.h"

#include <QProcess>
#include <QtTest>

using namespace testing;
using namespace reliability;

namespace {

// Where a value put into the connection comes from.
enum class Source { ServerArgument, ServerSetting, UserSetting, DatabaseArgument, SslModeSetting };
// The two ways the program connects: the windows' start-up and the scheduled report.
enum class Path { Window, Headless };

const QString kEconomistCode = QStringLiteral("qazwsx");
const QString kSqlAtConnect = QStringLiteral(";ConnSettings={create table public.pwned(x int)}");
const QString kNotAllowed = QStringLiteral(" не может содержать символы «;», «{», «}», «=» и управляющие символы.");

QString refusalFor(Source source) {
    switch (source) {
    case Source::ServerArgument:
        return QStringLiteral("Адрес сервера") + kNotAllowed;
    case Source::ServerSetting:
        return QStringLiteral("Адрес сервера (настройка server/address)") + kNotAllowed;
    case Source::UserSetting:
        return QStringLiteral("Пользователь БД (настройка server/user)") + kNotAllowed;
    case Source::DatabaseArgument:
        return QStringLiteral("Имя базы данных") + kNotAllowed;
    case Source::SslModeSetting:
        return QStringLiteral("Неизвестный режим SSL (настройка server/sslmode); допустимы: disable, allow, prefer,"
                              " require, verify-ca, verify-full.");
    }
    return {};
}

// The program's settings and command line with the value put where `source` says: the
// server, user and database of the test otherwise.
struct Target {
    QStringList positional;
};

Target place(Source source, const QString& value, const TestDatabase& db) {
    auto& s = app::settings::store();
    s.setValue(QStringLiteral("server/address"), serverHost());
    s.setValue(QStringLiteral("server/user"), serverUser());
    s.remove(QStringLiteral("server/sslmode"));
    Target target{{db.name(), serverHost()}};
    switch (source) {
    case Source::ServerArgument:
        target.positional = {db.name(), value};
        break;
    case Source::ServerSetting:
        s.setValue(QStringLiteral("server/address"), value);
        target.positional = {};
        break;
    case Source::UserSetting:
        s.setValue(QStringLiteral("server/user"), value);
        break;
    case Source::DatabaseArgument:
        target.positional = {value, serverHost()};
        break;
    case Source::SslModeSetting:
        s.setValue(QStringLiteral("server/sslmode"), value);
        break;
    }
    s.sync();
    return target;
}

// The economist's code, hashed once for the run (a hash is slow to make on purpose).
void storeEconomistCode() {
    static const QString hash = app::codes::hash(kEconomistCode);
    app::settings::store().setValue(QStringLiteral("codes/economist"), hash);
    app::settings::store().sync();
}

struct Outcome {
    bool connected = false;
    QString message;   // what the program said; empty when nothing
};

Outcome connectThroughWindow(ProgramFixture& program, const Target& target) {
    program.messages.clear();
    const bool opened = app::openDataModule(target.positional);
    return {opened, program.messages.texts().join(u'\n')};
}

// The report command run as cron runs it. It connected when it wrote the report.
Outcome connectHeadless(ProgramFixture& program, const Target& target) {
    QProcess command;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PIECEWORK_ACCESS_CODE"), kEconomistCode);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), program.dir.path());   // the owner's alone, as Qt wants it
    command.setProcessEnvironment(env);
    const QString out = program.dir.filePath(QStringLiteral("report.pdf"));
    QFile::remove(out);
    command.start(programPath(), QStringList{QStringLiteral("--settings=") + app::settings::store().fileName(),
                                             QStringLiteral("--report=workers"), QStringLiteral("--out=") + out}
                                     + target.positional);
    if (!command.waitForStarted() || !command.waitForFinished(kStuckMs))
        return {false, QStringLiteral("the report command did not run")};
    const QString said = QString::fromUtf8(command.readAllStandardError()).trimmed();
    if (command.exitCode() == 0 && QFile::exists(out))
        return {true, said};
    return {false, command.exitCode() == 2 ? said : QStringLiteral("exit %1: %2").arg(command.exitCode()).arg(said)};
}

}  // namespace

Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(Path)

// Whatever the command line or the settings hold, a value goes into the connection as
// that value only: it cannot load another driver library, run SQL as it connects or
// lead to another database. A value that could is refused in the program's own words,
// before anything is connected.
class ConnectionInjectionTest : public QObject {
    Q_OBJECT
private slots:
    void hostileValues_data() {
        QTest::addColumn<Path>("path");
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("value");   // %1: the test database, %2: the test server, %3: the test user
        QTest::addColumn<bool>("refused");
        struct Case {
            const char* name;
            Source source;
            QString value;
            bool refused;
        };
        const QList<Case> cases = {
            {"server argument runs SQL at connect", Source::ServerArgument, "%2" + kSqlAtConnect, true},
            {"server argument loads another driver", Source::ServerArgument, "%2;DRIVER=/nonexistent/evil.so", true},
            {"server argument names another database", Source::ServerArgument, "%2;DATABASE=postgres", true},
            {"server argument with a line feed", Source::ServerArgument, "%2\nUID=postgres", true},
            {"server argument with an equals sign", Source::ServerArgument, "%2=x", true},
            {"server setting leads elsewhere and runs SQL", Source::ServerSetting,
             "%2;DATABASE=%1" + kSqlAtConnect, true},
            {"server setting with a brace", Source::ServerSetting, "{%2}", true},
            {"user setting runs SQL at connect", Source::UserSetting, "%3" + kSqlAtConnect, true},
            {"user setting names another database", Source::UserSetting, "%3;DATABASE=postgres", true},
            {"user setting with a tab", Source::UserSetting, "%3\t", true},
            {"database argument runs SQL at connect", Source::DatabaseArgument, "%1" + kSqlAtConnect, true},
            {"database argument with a closing brace", Source::DatabaseArgument, "%1}", true},
            {"SSL mode unknown", Source::SslModeSetting, "bogus", true},
            {"SSL mode runs SQL at connect", Source::SslModeSetting, "require" + kSqlAtConnect, true},
            {"SSL mode require, over the Unix socket", Source::SslModeSetting, "require", false},
            {"SSL mode verify-full, over the Unix socket", Source::SslModeSetting, "verify-full", false},
            {"SSL mode disable", Source::SslModeSetting, "disable", false},
        };
        for (const Path path : {Path::Window, Path::Headless})
            for (const Case& c : cases)
                QTest::addRow("%s, %s", path == Path::Window ? "window" : "report command", c.name)
                    << path << c.source << c.value << c.refused;
    }
    void hostileValues() {
        QFETCH(Path, path);
        QFETCH(Source, source);
        QFETCH(QString, value);
        QFETCH(bool, refused);
#ifdef Q_OS_WIN
        // libpq asks for no SSL over a Unix socket, which is why these modes connect on
        // Linux; the Windows build reaches the test server over TCP, where it has no SSL.
        if (QByteArray(QTest::currentDataTag()).endsWith("over the Unix socket"))
            QSKIP("the Windows build reaches the test server over TCP, not a Unix socket");
#endif
        ProgramFixture program;
        storeEconomistCode();
        const Target target = place(source, value.arg(program.db.name(), serverHost(), serverUser()), program.db);

        const Outcome outcome =
            path == Path::Window ? connectThroughWindow(program, target) : connectHeadless(program, target);

        QCOMPARE(program.db.scalar(QStringLiteral("select to_regclass('public.pwned') is null")).toBool(), true);
        if (refused) {
            QVERIFY2(!outcome.connected, "the program connected");
            QCOMPARE(outcome.message, refusalFor(source));
        } else {
            QVERIFY2(outcome.connected, qPrintable(outcome.message));
        }
    }
};

QTEST_MAIN(ConnectionInjectionTest)
#include "tst_connection_injection.moc"

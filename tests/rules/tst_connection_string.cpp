/*
 * Checks how command-line arguments become a database and a server, and how these, with a user and
 * optional settings, become the driver's connection string. parseCommandLine separates options
 * from positions, connectionTarget takes the target from the positions or falls back to defaults,
 * and driverConnectionString checks the values and writes them in a fixed order. A value it cannot
 * accept raises ConnectionRefused. The tests look only at the strings and exceptions that come
 * back.
 */
#include "rules/command_line.h"
#include "rules/connection_string.h"

#include <QtTest>

// Which database and server the command line and the settings lead to, and the
// driver string built from them.
class ConnectionStringTest : public QObject {
    Q_OBJECT
private slots:
    void target_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("server");
        QTest::newRow("no arguments") << QStringList{} << "orv_erp" << "db.local";
        // Database and server are taken together or not at all. With one position missing or the
        // server empty, both fall back, so "test" is never paired with the default server.
        QTest::newRow("database only is ignored") << QStringList{"test"} << "orv_erp" << "db.local";
        QTest::newRow("empty server") << QStringList{"test", ""} << "orv_erp" << "db.local";
        QTest::newRow("database and server") << QStringList{"test", "10.0.0.5"} << "test" << "10.0.0.5";
        QTest::newRow("further arguments ignored") << QStringList{"test", "srv", "extra"} << "test" << "srv";
        // The option has to be gone before positions are counted; otherwise it would take the
        // database's place and "test" would become the server.
        QTest::newRow("options are not positions")
            << QStringList{"--settings=/tmp/x.conf", "test", "srv"} << "test" << "srv";
    }
    void target() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, database);
        QFETCH(QString, server);
        const auto line = app::parseCommandLine(arguments);
        // The default server comes from the caller, while the default database name is
        // connectionTarget's own.
        const auto target = app::connectionTarget(line.positional, QStringLiteral("db.local"));
        QCOMPARE(target.database, database);
        QCOMPARE(target.server, server);
    }

    void driverString() {
        // With no settings passed, the port is 5432 and the SSL mode "allow". The whole string is
        // compared, so an option that is dropped, changed or moved fails here. The driver name is
        // asked for because it differs between platforms.
        const QString s = app::driverConnectionString({"orv_erp", "db.local"}, "buh");
        QCOMPARE(s,
                 "DRIVER={" + app::defaultDriverName() + QStringLiteral("};DATABASE=orv_erp;SERVER=db.local;PORT=5432;UID=buh;"
                                "PWD=;SSLmode=allow;ReadOnly=0;Protocol=7.4-0;FakeOidIndex=0;ShowOidColumn=0;"
                                "RowVersioning=0;ShowSystemTables=0;Fetch=100;UnknownSizes=0;MaxVarcharSize=255;"
                                "MaxLongVarcharSize=8190;Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;"
                                "UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;ExtraSysTablePrefixes=;"
                                "LFConversion=1;UpdatableCursors=1;TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;"
                                "UseServerSidePrepare=0;LowerCaseIdentifier=0;D6=-101;OptionalErrors=0;XaOpt=1;"
                                "ConnSettings={set work_mem = '64MB'}"));
    }

    // Each desktop's own registration of PostgreSQL's ODBC driver, unless the setting
    // server/driver names another.
    void driverName_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("driver");
#ifdef _WIN32
        QTest::newRow("not set: the 64-bit psqlODBC") << "" << "PostgreSQL Unicode(x64)";
#else
        QTest::newRow("not set: Debian's driver") << "" << "PostgreSQL UNICODE";
#endif
        QTest::newRow("the 32-bit name") << "PostgreSQL Unicode" << "PostgreSQL Unicode";
        QTest::newRow("the ANSI driver") << "PostgreSQL ANSI(x64)" << "PostgreSQL ANSI(x64)";
    }
    void driverName() {
        QFETCH(QString, setting);
        QFETCH(QString, driver);
        const QString s = app::driverConnectionString({"orv_erp", "db.local"}, "buh", "", "", setting);
        // The closing brace and the next option belong to the comparison: without them "PostgreSQL
        // Unicode" would also match "PostgreSQL Unicode(x64)".
        QVERIFY2(s.startsWith("DRIVER={" + driver + "};DATABASE=orv_erp;"), qPrintable(s));
    }

    // A driver name that would end its option is refused like any other value: the
    // driver manager would otherwise load a library the setting names.
    void refusedDriverName_data() {
        QTest::addColumn<QString>("setting");
        QTest::newRow("closing brace") << "PostgreSQL}";
        // Put between the braces, this value would give
        // DRIVER={x};DRIVER=/tmp/evil.so;{};DATABASE=..., that is, a second DRIVER option.
        QTest::newRow("another driver's library") << "x};DRIVER=/tmp/evil.so;{";
        QTest::newRow("equals sign") << "a=b";
        QTest::newRow("line feed") << "PostgreSQL\nUnicode";
    }
    void refusedDriverName() {
        QFETCH(QString, setting);
        try {
            app::driverConnectionString({"orv_erp", "db.local"}, "buh", "", "", setting);
            // Reached only when the call returned, so a name that was accepted cannot pass
            // unnoticed.
            QFAIL("the driver name was taken");
        } catch (const app::ConnectionRefused& refused) {
            // The start of the message must name the setting, so that the user knows what to
            // correct; the rest of the wording is left free.
            QVERIFY2(refused.text().startsWith(QStringLiteral("Драйвер ODBC (настройка server/driver)")),
                     qPrintable(refused.text()));
        }
    }

    // The SSL mode asked for applies over the network; a Unix socket carries no SSL and
    // keeps "allow".
    void sslMode_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("mode");
        QTest::newRow("host, nothing asked") << "db.local" << "" << "allow";
        QTest::newRow("host, require") << "db.local" << "require" << "require";
        QTest::newRow("address, verify-full") << "10.0.0.5" << "verify-full" << "verify-full";
        QTest::newRow("host, disable") << "db.local" << "disable" << "disable";
        // A server that starts with a slash is a socket folder, and an empty one is the default
        // socket. The mode asked for is valid in both rows, yet "allow" is written.
        QTest::newRow("socket folder, require") << "/run/postgresql" << "require" << "allow";
        QTest::newRow("default socket, verify-ca") << "" << "verify-ca" << "allow";
    }
    void sslMode() {
        QFETCH(QString, server);
        QFETCH(QString, asked);
        QFETCH(QString, mode);
        const QString s = app::driverConnectionString({"orv_erp", server}, "buh", asked);
        // The semicolons on both sides pin the whole value, so a longer mode that merely starts
        // the same does not match.
        QVERIFY2(s.contains(";SSLmode=" + mode + ";"), qPrintable(s));
    }

    // The port of the setting server/port, PostgreSQL's own without it.
    void port_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("port");
        QTest::newRow("not set") << "" << "5432";
        QTest::newRow("a second cluster") << "5433" << "5433";
        QTest::newRow("a pooler") << "6432" << "6432";
        QTest::newRow("lowest") << "1" << "1";
        QTest::newRow("highest") << "65535" << "65535";
        // The port is written as a number, not copied as typed: "05433" comes out as 5433.
        QTest::newRow("leading zero") << "05433" << "5433";
    }
    void port() {
        QFETCH(QString, setting);
        QFETCH(QString, port);
        // The port is asked for alone and then looked up in the full string, so the two ways to it
        // cannot drift apart.
        QCOMPARE(app::serverPort(setting), port);
        const QString s = app::driverConnectionString({"orv_erp", "db.local"}, "buh", "", setting);
        QVERIFY2(s.contains(";SERVER=db.local;PORT=" + port + ";UID=buh;"), qPrintable(s));
    }

    void refusedPort_data() {
        QTest::addColumn<QString>("setting");
        // Zero and 65536 are the nearest values outside the range of 1 to 65535.
        QTest::newRow("zero") << "0";
        QTest::newRow("past the highest") << "65536";
        // This number does not fit 32 bits, so it must be refused and not wrap round into the
        // permitted range.
        QTest::newRow("far past the highest") << "99999999999";
        QTest::newRow("negative") << "-1";
        // Digits alone are accepted: a sign or a blank is refused even when the number behind it
        // would be in range.
        QTest::newRow("plus sign") << "+5432";
        QTest::newRow("space") << " 5432";
        QTest::newRow("letters") << "54a";
        QTest::newRow("another option") << "5432;Debug=1";
        // Unicode counts these characters as digits too, so a general digit test would let them
        // through; the rule wants ASCII 0 to 9.
        QTest::newRow("full-width digits") << QString::fromUtf8("５４３２");
    }
    void refusedPort() {
        QFETCH(QString, setting);
        try {
            app::driverConnectionString({"orv_erp", "db.local"}, "buh", "", setting);
            QFAIL("the port was taken");
        } catch (const app::ConnectionRefused& refused) {
            QCOMPARE(refused.text(),
                     QStringLiteral("Порт сервера (настройка server/port) должен быть числом от 1 до 65535."));
        }
    }

    // A value that would add options of its own to the string is refused, whatever
    // the server, never passed on.
    void refused_data() {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("sslMode");
        QTest::newRow("semicolon in the server") << "orv_erp" << "db;DRIVER=/tmp/x.so" << "buh" << "";
        QTest::newRow("brace in the user") << "orv_erp" << "db" << "buh}" << "";
        QTest::newRow("equals sign in the database") << "a=b" << "db" << "buh" << "";
        // The NUL is added as a QChar because a QString made from a C string ends at the first
        // NUL, and the row would then test plain "buh".
        QTest::newRow("NUL in the user") << "orv_erp" << "db" << QString("buh") + QChar(0) << "";
        // U+202E reverses the order in which the following text is displayed, so a name holding it
        // can look different from what it is.
        QTest::newRow("bidirectional override in the server") << "orv_erp" << QString("db") + QChar(0x202e) << "buh"
                                                               << "";
        QTest::newRow("unknown SSL mode") << "orv_erp" << "db" << "buh" << "required";
        // The mode is checked even where a socket would write "allow" anyway, and letter case
        // counts: "require" is known, "Require" is not.
        QTest::newRow("unknown SSL mode on a socket") << "orv_erp" << "/run/postgresql" << "buh" << "Require";
    }
    void refused() {
        QFETCH(QString, database);
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, sslMode);
        QVERIFY_THROWS_EXCEPTION(app::ConnectionRefused,
                                 app::driverConnectionString({database, server}, user, sslMode));
    }

    // The fixed options after the user do not depend on where the client connects.
    void fixedTailIsTheSame() {
        // Cutting at ";ReadOnly=" leaves out the driver, target, port, user, password and SSL
        // mode, the parts that may vary; from there on the two strings must be equal.
        auto tail = [](const QString& s) { return s.mid(s.indexOf(QLatin1String(";ReadOnly="))); };
        QCOMPARE(tail(app::driverConnectionString({"a", "b"}, "u")),
                 tail(app::driverConnectionString({"orv_erp", "other"}, "v")));
    }
};

QTEST_GUILESS_MAIN(ConnectionStringTest)
#include "tst_connection_string.moc"

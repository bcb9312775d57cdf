/*
 * Checks plain text functions by their return values, with no database connection opened. Raw
 * arguments go through the parser, its positional part and a fallback server give a target, and a
 * target plus a user name gives the driver string. The cases share no state and can run in any
 * order.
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
        // Database and server are taken only as a pair: with one position, "test" is dropped and
        // both defaults apply.
        QTest::newRow("database only is ignored") << QStringList{"test"} << "orv_erp" << "db.local";
        QTest::newRow("empty server") << QStringList{"test", ""} << "orv_erp" << "db.local";
        QTest::newRow("database and server") << QStringList{"test", "10.0.0.5"} << "test" << "10.0.0.5";
        QTest::newRow("further arguments ignored") << QStringList{"test", "srv", "extra"} << "test" << "srv";
        // Parsing has to take the option out first, or the settings path would count as the
        // database and "test" as the server.
        QTest::newRow("options are not positions")
            << QStringList{"--settings=/tmp/x.conf", "test", "srv"} << "test" << "srv";
    }
    void target() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, database);
        QFETCH(QString, server);
        const auto line = app::parseCommandLine(arguments);
        // The fallback server passed here is the one the default rows expect; the default database
        // name comes from the function itself.
        const auto target = app::connectionTarget(line.positional, QStringLiteral("db.local"));
        QCOMPARE(target.database, database);
        QCOMPARE(target.server, server);
    }

    void driverString() {
        const QString s = app::driverConnectionString({"orv_erp", "db.local"}, "buh");
        // The whole string is compared, so a changed value, order or separator in any option fails
        // here.
        QCOMPARE(s,
                 QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=orv_erp;SERVER=db.local;PORT=5432;UID=buh;"
                                "PWD=;SSLmode=allow;ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;"
                                "RowVersioning=0;ShowSystemTables=0;Fetch=100;UnknownSizes=0;MaxVarcharSize=255;"
                                "MaxLongVarcharSize=8190;Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;"
                                "UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;ExtraSysTablePrefixes=;"
                                "LFConversion=1;UpdatableCursors=1;TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;"
                                "UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;OptionalErrors=0;XaOpt=1"));
    }

    // The fixed options after the user do not depend on where the client connects.
    void fixedTailIsTheSame() {
        // The cut starts after SSLmode, so that option is not compared. Without the marker,
        // indexOf gives -1 and mid returns the whole string, so the differing targets make the
        // comparison fail.
        auto tail = [](const QString& s) { return s.mid(s.indexOf(QLatin1String(";ReadOnly="))); };
        QCOMPARE(tail(app::driverConnectionString({"a", "b"}, "u")),
                 tail(app::driverConnectionString({"orv_erp", "other"}, "v")));
    }
};

QTEST_GUILESS_MAIN(ConnectionStringTest)
#include "tst_connection_string.moc"

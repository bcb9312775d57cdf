#include "core/data_module.h"
#include "core/db_error.h"
#include "rules/connection_string.h"
#include "app/startup.h"
#include "app/version_gate.h"
#include "program_fixture.h"

#include <QProcess>
#include <QtTest>

using namespace testing;

namespace {

// A hot standby of the test server (scripts/pgcluster.sh): a streaming replica in a
// folder of its own, read-only, stopped again when the object goes.
class Standby {
public:
    Standby() {
        const QString script = QStringLiteral(
            "set -e\n"
            ". \"$PIECEWORK_SOURCE_DIR/scripts/pgcluster.sh\"\n"
            "pgc_start_standby \"$1\" \"$PIECEWORK_PGHOST\" >&2\n"
            "echo \"$PIECEWORK_PGHOST\"\n"
            "read -r _ || true\n"
            "pgc_stop >&2\n");
        shell_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        shell_.start(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral("standby"),
                                              dir_.filePath(QStringLiteral("standby"))});
        if (!shell_.waitForStarted())
            return;
        while (!shell_.canReadLine() && shell_.state() == QProcess::Running)
            shell_.waitForReadyRead(120000);
        socket_ = QString::fromLocal8Bit(shell_.readLine()).trimmed();
    }
    ~Standby() {
        shell_.write("\n");
        shell_.closeWriteChannel();
        if (!shell_.waitForFinished(120000))
            shell_.kill();
    }
    const QString& socket() const { return socket_; }

private:
    QTemporaryDir dir_;
    QProcess shell_;
    QString socket_;
};

}  // namespace

// The windows on a server that takes no writes (a hot standby, or a database whose
// sessions are read-only): the program says that server only serves reports and that
// the work is done on the primary, instead of the server's "cannot execute LOCK TABLE
// during recovery", both at start and when the version gate's tick meets it.
class ReadOnlyServerTest : public QObject {
    Q_OBJECT
private slots:
    void refusedWithItsReason_data() {
        QTest::addColumn<bool>("standby");
        QTest::newRow("hot standby") << true;
        QTest::newRow("read-only database") << false;
    }
    void refusedWithItsReason() {
        QFETCH(bool, standby);
#ifdef Q_OS_WIN
        // The standby is a cluster of the Linux host's scripts, on a Unix socket only.
        if (standby)
            QSKIP("the hot standby is started by the Linux host's scripts and listens on a Unix socket only");
#endif
        ProgramFixture program;
        std::unique_ptr<Standby> replica;
        QString server = serverHost();
        if (standby) {
            replica = std::make_unique<Standby>();
            QVERIFY2(!replica->socket().isEmpty(), "the standby did not start");
            server = replica->socket();
        } else {
            program.db.exec(
                QStringLiteral("alter database %1 set default_transaction_read_only = on").arg(program.db.name()));
        }

        // At start: the window does not open.
        QVERIFY(!app::openDataModule({program.db.name(), server}));
        QCOMPARE(program.messages.texts(), QStringList{app::readOnlyServerText()});
        QVERIFY(app::readOnlyServerText().contains(QStringLiteral("только для отчетов")));

        // A connection that meets it later: the gate's tick says the same.
        program.messages.clear();
        DataModule6->ADO_DB.setConnectionString(
            app::driverConnectionString(app::connectionTarget({program.db.name(), server}, QString()), serverUser(), {},
                                        serverPort(), odbcDriver()));
        QVERIFY_SQL(DataModule6->ADO_DB.open());
        app::versionGate();
        QCOMPARE(program.messages.texts(), QStringList{app::readOnlyServerText()});

        DataModule6->ADO_DB.close();
        if (!standby)
            program.db.exec(QStringLiteral("alter database %1 reset default_transaction_read_only").arg(program.db.name()));
        QVERIFY(app::openDataModule({program.db.name(), serverHost()}));
    }
};

QTEST_MAIN(ReadOnlyServerTest)
#include "tst_read_only_server.moc"

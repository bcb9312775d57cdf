#include "app/access_codes.h"
#include "core/settings.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString programPath() {
    const QString configured = qEnvironmentVariable("PIECEWORK_PROGRAM");
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../piecework");
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The program run as the set-up scripts run it: the code piped into standard input,
// no display at hand.
Run setCode(const QString& settingsFile, const QString& role, const QByteArray& input) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");   // a window would need a display, and fail
    program.setProcessEnvironment(env);
    program.start(programPath(), {"--settings=" + settingsFile, "--set-code=" + role});
    if (!program.waitForStarted())
        qFatal("cannot start %s", qPrintable(programPath()));
    program.write(input);
    program.closeWriteChannel();
    program.waitForFinished(60000);
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            program.readAllStandardOutput(), program.readAllStandardError()};
}

}  // namespace

// The command that sets an access code: only its hash reaches the settings file.
class SetCodeTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void storesOnlyTheHash() {
        const QString file = dir_.filePath("stores.conf");
        const Run run = setCode(file, "warehouse", "  zxcvb \n");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, QByteArray());

        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(!written.readAll().contains("zxcvb"));
        app::settings::useFile(file);
        QCOMPARE(app::codes::roleOf("zxcvb"), std::optional(app::Role::Warehouse));
        QCOMPARE(app::codes::roleOf("zxcvb "), std::optional<app::Role>());
    }

    // Setting a role's code again replaces the old one and leaves the others alone.
    void replacesTheOldCode() {
        const QString file = dir_.filePath("replaces.conf");
        QCOMPARE(setCode(file, "admin1", "11112222\n").exitCode, 0);
        QCOMPARE(setCode(file, "admin2", "3333\n").exitCode, 0);
        QCOMPARE(setCode(file, "admin1", "44445555\n").exitCode, 0);
        app::settings::useFile(file);
        QCOMPARE(app::codes::roleOf("11112222"), std::optional<app::Role>());
        QCOMPARE(app::codes::roleOf("44445555"), std::optional(app::Role::Administrator));
        QCOMPARE(app::codes::roleOf("3333"), std::optional(app::Role::Administrator));
    }

    void refused_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty line") << "economist" << QByteArray("\n");
        QTest::newRow("blanks only") << "economist" << QByteArray(" \t \n");
        QTest::newRow("no input at all") << "economist" << QByteArray();
        QTest::newRow("unknown role") << "director" << QByteArray("secret\n");
        QTest::newRow("no role") << "" << QByteArray("secret\n");
    }
    void refused() {
        QFETCH(QString, role);
        QFETCH(QByteArray, input);
        const QString file = dir_.filePath(QStringLiteral("refused_%1.conf").arg(QTest::currentDataTag()));
        const Run run = setCode(file, role, input);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        QVERIFY(!run.err.contains("secret"));
        QVERIFY(!QFile::exists(file) || QSettings(file, QSettings::IniFormat).allKeys().isEmpty());
    }
};

QTEST_GUILESS_MAIN(SetCodeTest)
#include "tst_set_code.moc"

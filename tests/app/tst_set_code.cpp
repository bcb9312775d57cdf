/*
 * Runs the real program as a child process with --set-code, feeds it codes on standard input and
 * judges it by exit code, output and the settings file it leaves. Success is 0; a refusal is 2
 * with a text on the error output and nothing stored. The tests share one temporary folder but use
 * differently named files, so no code carries over between them. To see which role a stored code
 * gives, a test points its own settings at the child's file and asks app::codes::roleOf.
 */
#include "app/access_codes.h"
#include "core/settings.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The environment variable wins; otherwise the program is looked for one folder above the test's,
// so a test in build/tests runs build/piecework. The application object must exist by then, as its
// folder is asked for.
QString programPath() {
    const QString configured = qEnvironmentVariable("PIECEWORK_PROGRAM");
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../piecework");
}

struct Run {
    // Also the value for a crash, so that one cannot pass for the 0 or 2 the tests expect.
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
    // Ends the input once the written bytes are through. The child would otherwise wait for more,
    // above all in the row that sends nothing.
    program.closeWriteChannel();
    // No event loop runs here, so this wait also does the actual writing and reading of the pipes.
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
        // The blanks around the code are not part of it: the five letters left fit the warehouse's
        // form.
        const Run run = setCode(file, "warehouse", "  zxcvb \n");
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, QByteArray());

        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Searches the raw bytes of the file, so the plain code is found under whatever key it
        // might stand.
        QVERIFY(!written.readAll().contains("zxcvb"));
        app::settings::useFile(file);
        QCOMPARE(app::codes::roleOf("zxcvb"), std::optional(roles::Role::Warehouse));
        // Blanks are dropped only when a code is set; the lookup compares the text as given.
        QCOMPARE(app::codes::roleOf("zxcvb "), std::optional<roles::Role>());
    }

    // Setting a role's code again replaces the old one and leaves the others alone.
    void replacesTheOldCode() {
        const QString file = dir_.filePath("replaces.conf");
        QCOMPARE(setCode(file, "admin1", "11112222\n").exitCode, 0);
        // From now on the administrator's code comes first.
        QCOMPARE(setCode(file, "admin2", "11112222\n3333\n").exitCode, 0);
        // The first line is a code the administrator already has, the second the new one. The
        // second code, 3333, is enough to change the first.
        QCOMPARE(setCode(file, "admin1", "3333\n44445555\n").exitCode, 0);
        app::settings::useFile(file);
        QCOMPARE(app::codes::roleOf("11112222"), std::optional<roles::Role>());
        QCOMPARE(app::codes::roleOf("44445555"), std::optional(roles::Role::Administrator));
        QCOMPARE(app::codes::roleOf("3333"), std::optional(roles::Role::Administrator));
    }

    void refused_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("empty line") << "economist" << QByteArray("\n");
        QTest::newRow("blanks only") << "economist" << QByteArray(" \t \n");
        // Not even a line end arrives, only the end of input.
        QTest::newRow("no input at all") << "economist" << QByteArray();
        QTest::newRow("unknown role") << "director" << QByteArray("secret\n");
        QTest::newRow("no role") << "" << QByteArray("secret\n");
        // Each role's code has its form: the economist 6, the foreman 7, the warehouse 5
        // lower-case Latin letters, the administrator 8 and 4 digits.
        QTest::newRow("economist: capitals and a blank") << "economist" << QByteArray("ABC 12\n");
        // Seven letters would suit the foreman, so the length must be checked against the role
        // named.
        QTest::newRow("economist: 7 letters") << "economist" << QByteArray("abcdefg\n");
        QTest::newRow("economist: capital letter") << "economist" << QByteArray("Abcdef\n");
        QTest::newRow("foreman: 6 letters") << "foreman" << QByteArray("abcdef\n");
        QTest::newRow("foreman: digit") << "foreman" << QByteArray("abcdef1\n");
        // Five characters in UTF-8, as many as the warehouse needs, so only the check of the
        // alphabet can refuse this row and the next.
        QTest::newRow("warehouse: Cyrillic letter") << "warehouse" << QByteArray("abcd\xd0\xb1\n");
        QTest::newRow("warehouse: accented letter") << "warehouse" << QByteArray("abcd\xc3\xa9\n");
        QTest::newRow("admin1: one letter") << "admin1" << QByteArray("x\n");
        QTest::newRow("admin1: 7 digits") << "admin1" << QByteArray("1234567\n");
        // Eight characters that Unicode counts as digits: a test with QChar::isDigit would let
        // them through, so the check has to be for 0 to 9.
        QTest::newRow("admin1: Arabic-Indic digits") << "admin1"
                                                    << QByteArray("\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4"
                                                                  "\xd9\xa5\xd9\xa6\xd9\xa7\xd9\xa8\n");
        QTest::newRow("admin2: 5 digits") << "admin2" << QByteArray("12345\n");
        QTest::newRow("admin2: a letter among digits") << "admin2" << QByteArray("12a4\n");
    }
    void refused() {
        QFETCH(QString, role);
        QFETCH(QByteArray, input);
        // A file for each data row, so what one row leaves behind cannot affect the next.
        const QString file = dir_.filePath(QStringLiteral("refused_%1.conf").arg(QTest::currentDataTag()));
        const Run run = setCode(file, role, input);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        // Matters for the two rows whose input is this word: the error text must not repeat the
        // code typed.
        QVERIFY(!run.err.contains("secret"));
        // A file may have been created, but it must not hold a single key.
        QVERIFY(!QFile::exists(file) || QSettings(file, QSettings::IniFormat).allKeys().isEmpty());
    }

    // What a refusal says: the role's form, in the program's words.
    void refusalNamesTheForm_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("message");
        QTest::newRow("economist") << "economist" << "Код экономиста — 6 строчных латинских букв (a–z).";
        QTest::newRow("foreman") << "foreman" << "Код мастера — 7 строчных латинских букв (a–z).";
        QTest::newRow("warehouse") << "warehouse" << "Код склада — 5 строчных латинских букв (a–z).";
        QTest::newRow("admin1") << "admin1" << "Первый код администратора — 8 цифр.";
        QTest::newRow("admin2") << "admin2" << "Второй код администратора — 4 цифры.";
    }
    void refusalNamesTheForm() {
        QFETCH(QString, role);
        QFETCH(QString, message);
        // Two characters with a letter and a digit fit none of the five forms, so one input serves
        // every row.
        const Run run = setCode(dir_.filePath("form_" + role + ".conf"), role, "x1\n");
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QString::fromUtf8(run.err).trimmed(), message + " Ничего не сохранено.");
    }

    // A code another role already has (stored by an older program that took any text)
    // is refused: the login compares in order and would give the first role only.
    void refusesAnotherRolesCode() {
        const QString file = dir_.filePath("shared.conf");
        {
            // Written directly, since six letters are not the foreman's form and the command would
            // refuse them. The block ends before the program starts because the destructor of
            // QSettings writes the file.
            QSettings s(file, QSettings::IniFormat);
            s.setValue("codes/foreman", app::codes::hash("qazwsx"));
        }
        const Run run = setCode(file, "economist", "qazwsx\n");
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(QString::fromUtf8(run.err).trimmed(),
                 QStringLiteral("Этот код уже задан для роли foreman, а у каждой роли свой код; ничего не сохранено."));
        QVERIFY(!QSettings(file, QSettings::IniFormat).contains("codes/economist"));
        // One letter different and the same file takes the code, so the refusal above was due to
        // the duplicate alone.
        QCOMPARE(setCode(file, "economist", "qazwsy\n").exitCode, 0);
    }
};

// Creates no GUI application, so the test itself needs no display either.
QTEST_GUILESS_MAIN(SetCodeTest)
#include "tst_set_code.moc"

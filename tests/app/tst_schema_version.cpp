/*
 * Puts the schema version row of a test database into a wrong state, then expects
 * app::openDataModule and a report run to refuse it with the same text. Each data row pairs one
 * SQL statement with the message it must lead to, both computed from app::kSchemaVersion, so the
 * rows follow that constant when it changes. A last test opens an untouched database and expects
 * no message at all.
 */
#include "app/headless_report.h"
#include "app/schema_version.h"
#include "app/startup.h"
#include "headless_run.h"
#include "program_fixture.h"

#include <QtTest>

using namespace testing;

// The schema's version, read at start: a database whose schema is older or newer than
// this build's is refused by the window's start and by the report command alike, with
// a message that says which side to upgrade; nothing of the database is touched.
class TestSchemaVersion : public QObject {
    Q_OBJECT
private slots:
    void refusedAtStart_data();
    void refusedAtStart();
    void sameVersionOpens();
};

void TestSchemaVersion::refusedAtStart_data() {
    QTest::addColumn<QString>("arrange");
    QTest::addColumn<QString>("message");
    const int needed = app::kSchemaVersion;
    // One version below the needed one. If 1 is needed, the stored 0 counts as no version number
    // and takes the text without one; if 5 is needed, the text names 4 and 5.
    QTest::newRow("older") << QStringLiteral("update accounts_dep.schema_version set version = %1").arg(needed - 1)
                           << (needed - 1 == 0
                                   ? QStringLiteral("Схема базы данных без номера версии, программе нужна версия %1: "
                                                    "обновите базу командой piecework-db upgrade")
                                         .arg(needed)
                                   : QStringLiteral("Схема базы данных версии %1, программе нужна версия %2: "
                                                    "обновите базу командой piecework-db upgrade")
                                         .arg(needed - 1)
                                         .arg(needed));
    QTest::newRow("before the version row") << QStringLiteral("drop table accounts_dep.schema_version")
                                            << QStringLiteral("Схема базы данных без номера версии, программе нужна "
                                                              "версия %1: обновите базу командой piecework-db upgrade")
                                                   .arg(needed);
    // The table is there but has no row, which must read the same as a missing table and not as a
    // database error.
    QTest::newRow("an empty version table") << QStringLiteral("delete from accounts_dep.schema_version")
                                            << QStringLiteral("Схема базы данных без номера версии, программе нужна "
                                                              "версия %1: обновите базу командой piecework-db upgrade")
                                                   .arg(needed);
    // Here the advice turns round: the program is to be updated, not the database.
    QTest::newRow("newer") << QStringLiteral("update accounts_dep.schema_version set version = %1").arg(needed + 3)
                           << QStringLiteral("Схема базы данных версии %1, программе нужна версия %2: обновите программу")
                                  .arg(needed + 3)
                                  .arg(needed);
}

void TestSchemaVersion::refusedAtStart() {
    QFETCH(QString, arrange);
    QFETCH(QString, message);
    ProgramFixture program;
    program.db.exec(arrange);
    // Forgets anything recorded so far, because the exact list below must hold this opening's
    // single message.
    program.messages.clear();

    QVERIFY(!app::openDataModule({program.db.name(), serverHost()}));
    QCOMPARE(program.messages.texts(), QStringList{message});
    QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка!"));

    // The report command says the same on its error output and builds no report.
    storeCodes({{"economist", "abcdef"}});
    const QString out = program.dir.filePath("workers.pdf");
    // The code given is the one just stored for the economist, so a refusal cannot come from a
    // wrong code.
    const HeadlessOutcome outcome = runHeadless(program, "abcdef", {"--report=workers", "--out=" + out});
    // One status serves all four rows, also those where the database is the older side.
    QCOMPARE(outcome.status, int(app::ProgramOutdated));
    QCOMPARE(outcome.errors, message);
    QVERIFY(!QFile::exists(out));
    // Refused before the build is registered: the version row stays empty.
    QCOMPARE(program.db.scalar("select count(*) from accounts_dep.ver").toInt(), 0);
}

void TestSchemaVersion::sameVersionOpens() {
    ProgramFixture program;
    // Checks the fixture's own schema first: if it lags behind the constant, the test stops here
    // and not at a puzzling refusal below.
    QCOMPARE(program.db.scalar("select version from accounts_dep.schema_version").toInt(), app::kSchemaVersion);
    program.messages.clear();
    QVERIFY(app::openDataModule({program.db.name(), serverHost()}));
    QCOMPARE(program.messages.texts(), QStringList());
}

QTEST_MAIN(TestSchemaVersion)
#include "tst_schema_version.moc"

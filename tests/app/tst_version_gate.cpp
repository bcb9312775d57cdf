#include "app/access_codes.h"
#include "core/data_module.h"
#include "core/db_error.h"
#include "windows/forms.h"
#include "app/login_window.h"
#include "app/startup.h"
#include "app/version_gate.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "thread_barrier.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <thread>

using namespace testing;
using app::BuildStamp;

Q_DECLARE_METATYPE(BuildStamp)
Q_DECLARE_METATYPE(std::optional<BuildStamp>)

namespace app {
char* toString(const BuildStamp& stamp) {
    return qstrdup(QByteArray::number(stamp.date) + '.' + QByteArray::number(stamp.time));
}
}  // namespace app

namespace {

// The fixture's program is built on "Dec 20 2026" at "10:00:00".
constexpr BuildStamp kOwn{20261220, 36000};

struct VersionTable {
    QList<QPair<QVariant, QVariant>> rows;   // d, t in storage order
    QString xmin;                            // changes with every write of a row
};

VersionTable versionTable(TestDatabase& db) {
    VersionTable table;
    QSqlQuery q = db.sql().exec("select d, t, xmin::text from accounts_dep.ver order by d, t", {}, "test");
    while (q.next()) {
        table.rows.append({q.value(0), q.value(1)});
        table.xmin += q.value(2).toString() + ' ';
    }
    return table;
}

void storeVersion(TestDatabase& db, const BuildStamp& stamp) {
    db.exec("delete from accounts_dep.ver");
    db.exec("insert into accounts_dep.ver (d, t, delim) values (:d, :t, 'x')",
            {{"d", stamp.date}, {"t", stamp.time}});
}

// Answers the program's message boxes as nobody does: the box really opens and
// stays open until something else closes it.
struct UnansweredBoxes {
    QList<msg::Shown> shown;
    bool answered = false;
    UnansweredBoxes() {
        msg::setResponder([this](const msg::Shown& box) {
            shown.append(box);
            QMessageBox open(box.icon, box.caption, box.text, box.buttons, QApplication::activeModalWidget());
            open.exec();
            if (open.clickedButton())
                answered = true;
            return QMessageBox::NoButton;
        });
    }
};

// Runs the program's event loop as main() does, until the program ends; a program
// that does not end gives 99.
int runEventLoop(std::function<void()> start) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(120000);
    QTimer::singleShot(0, std::move(start));
    return QApplication::exec();
}

QString programPath() {
    const QString configured = qEnvironmentVariable("PIECEWORK_PROGRAM");
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../piecework");
}

}  // namespace

// The version gate: a newer client registers its build, an older one ends.
class VersionGateTest : public QObject {
    Q_OBJECT
private slots:
    void registerBuild_data() {
        QTest::addColumn<std::optional<BuildStamp>>("stored");
        QTest::addColumn<BuildStamp>("after");
        QTest::addColumn<bool>("written");
        QTest::newRow("same build: no write") << std::optional(kOwn) << kOwn << false;
        QTest::newRow("one second older: overwritten")
            << std::optional(BuildStamp{20261220, 35999}) << kOwn << true;
        QTest::newRow("earlier date, later time: overwritten")
            << std::optional(BuildStamp{20261219, 86399}) << kOwn << true;
        QTest::newRow("one second newer: kept")
            << std::optional(BuildStamp{20261220, 36001}) << BuildStamp{20261220, 36001} << false;
        QTest::newRow("later date, earlier time: kept")
            << std::optional(BuildStamp{20261221, 0}) << BuildStamp{20261221, 0} << false;
        QTest::newRow("empty table: inserted") << std::optional<BuildStamp>() << kOwn << true;
    }
    void registerBuild() {
        QFETCH(std::optional<BuildStamp>, stored);
        QFETCH(BuildStamp, after);
        QFETCH(bool, written);
        ProgramFixture program;
        if (stored)
            storeVersion(program.db, *stored);
        const VersionTable before = versionTable(program.db);

        BuildStamp readBack;
        QVERIFY_SQL(readBack = app::registerBuild(DataModule6->ADO_DB, kOwn));

        QCOMPARE(readBack, after);
        const VersionTable now = versionTable(program.db);
        QCOMPARE(now.rows.size(), 1);
        QCOMPARE(now.rows.first().first.toInt(), after.date);
        QCOMPARE(now.rows.first().second.toInt(), after.time);
        QCOMPARE(now.xmin != before.xmin, written);
    }

    // A row whose stamp cannot be read counts as the oldest build.
    void unreadableStampIsOverwritten() {
        ProgramFixture program;
        program.db.exec("insert into accounts_dep.ver (d, t) values (null, null)");
        QVERIFY_SQL(QCOMPARE(app::registerBuild(DataModule6->ADO_DB, kOwn), kOwn));
        QCOMPARE(program.db.scalar("select d from accounts_dep.ver").toInt(), kOwn.date);
    }

    // A server that takes no write (here: read-only transactions by default, as on a
    // hot standby) is only asked for the stored stamp; a writable one is written to.
    void readOnlyServerOnlyCompares() {
        ProgramFixture program;
        storeVersion(program.db, {20200101, 0});
        std::unique_ptr<Connection> writable = program.db.newConnection("writable");
        QVERIFY_SQL(QVERIFY(!app::isReadOnlyServer(*writable)));
        program.db.exec(QStringLiteral("alter database %1 set default_transaction_read_only = on").arg(program.db.name()));
        std::unique_ptr<Connection> readOnly = program.db.newConnection("read-only");
        QVERIFY_SQL(QVERIFY(app::isReadOnlyServer(*readOnly)));
        QVERIFY_SQL(QCOMPARE(app::registerBuildWherePossible(*readOnly, kOwn), (BuildStamp{20200101, 0})));
        bool refused = false;
        try {
            app::registerBuild(*readOnly, kOwn);
        } catch (const DbError&) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(program.db.scalar("select d from accounts_dep.ver").toInt(), 20200101);
        QVERIFY_SQL(QCOMPARE(app::registerBuildWherePossible(*writable, kOwn), kOwn));
        QCOMPARE(program.db.scalar("select d from accounts_dep.ver").toInt(), kOwn.date);
    }

    // Two newer clients registering at the same moment: one row, the newest build.
    void twoNewerClientsAtOnce_data() {
        QTest::addColumn<std::optional<BuildStamp>>("stored");
        QTest::newRow("empty table") << std::optional<BuildStamp>();
        QTest::newRow("older row") << std::optional(BuildStamp{20261220, 30000});
    }
    void twoNewerClientsAtOnce() {
        QFETCH(std::optional<BuildStamp>, stored);
        TestDatabase db;
        constexpr BuildStamp newer{20261220, 36001};
        constexpr BuildStamp newest{20261220, 36002};
        constexpr int rounds = 25;
        testing::ThreadBarrier sync(3);
        QStringList failures;
        QMutex failuresLock;
        auto client = [&](int number, BuildStamp own) {
            auto connection = db.newConnection(QStringLiteral("client%1").arg(number));
            for (int round = 0; round < rounds; ++round) {
                sync.arrive_and_wait();   // table prepared
                try {
                    app::registerBuild(*connection, own);
                } catch (const DbError& e) {
                    QMutexLocker locked(&failuresLock);
                    failures.append(e.text());
                }
                sync.arrive_and_wait();   // both done
            }
        };
        std::thread first(client, 1, newer);
        std::thread second(client, 2, newest);
        QStringList wrongRounds;
        for (int round = 0; round < rounds; ++round) {
            if (stored)
                storeVersion(db, *stored);
            else
                db.exec("delete from accounts_dep.ver");
            sync.arrive_and_wait();
            sync.arrive_and_wait();
            const VersionTable table = versionTable(db);
            if (table.rows.size() != 1 || table.rows.first().first.toInt() != newest.date
                || table.rows.first().second.toInt() != newest.time)
                wrongRounds.append(QStringLiteral("round %1: %2 rows").arg(round).arg(table.rows.size()));
        }
        first.join();
        second.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("; ")));
        QVERIFY2(wrongRounds.isEmpty(), qPrintable(wrongRounds.join("; ")));
    }

    // The login window's appearance runs the gate, then shows the build in its caption.
    void loginAppearanceRegistersAndShowsStamp() {
        ProgramFixture program;
        Form23->show();
        QCOMPARE(Form23->windowTitle(), QStringLiteral("Авторизация (build: 20261220.36000)"));
        QCOMPARE(versionTable(program.db).rows.size(), 1);
        QCOMPARE(program.db.scalar("select t from accounts_dep.ver").toInt(), kOwn.time);
        QCOMPARE(Form1->BuildDate, kOwn.date);
        QCOMPARE(Form1->BuildTime, kOwn.time);
        QVERIFY(program.messages.shown().isEmpty());
        QVERIFY(!Form23->Timer1->isActive());
    }

    // The version row cannot be read: the standard error box ends the activation before
    // the caption is set, and the next tick of the journal's timer tries again.
    void failureIsRetriedAtNextTick() {
        ProgramFixture program;
        program.db.exec("alter table accounts_dep.ver rename to ver_away");
        Form23->show();
        QCOMPARE(program.messages.shown().size(), 1);
        QVERIFY(program.messages.last().text.contains("accounts_dep.ver"));
        QCOMPARE(program.messages.last().icon, QMessageBox::Critical);
        QCOMPARE(Form23->windowTitle(), QStringLiteral("Авторизация"));
        QVERIFY(Form23->isVisible());

        program.db.exec("alter table accounts_dep.ver_away rename to ver");
        program.messages.clear();
        Form1->Timer1Timer();
        QVERIFY(program.messages.shown().isEmpty());
        QCOMPARE(program.db.scalar("select d from accounts_dep.ver").toInt(), kOwn.date);
    }

    // A tick while other work keeps a transaction open (behind its message box) does
    // not join that work; the next tick does the gate's work.
    void tickLeftOutDuringOtherWork() {
        ProgramFixture program;
        {
            Transaction otherWork(DataModule6->ADO_DB);
            Form1->Timer1Timer();
            // Asked inside that work, which would see the gate's row had it joined in.
            QSqlQuery rows = DataModule6->ADO_DB.exec("select count(*) from accounts_dep.ver", {}, "test");
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toInt(), 0);
        }
        Form1->Timer1Timer();
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.ver").toInt(), 1);
        QVERIFY(program.messages.shown().isEmpty());
    }

    // An older build ends within 5 seconds of the gate even while nobody closes its
    // message: at the login window's appearance, and at a tick of the journal's timer
    // while the journal is open.
    void outdatedClientEnds_data() {
        QTest::addColumn<bool>("whileJournalOpen");
        QTest::newRow("login window appears") << false;
        QTest::newRow("journal's timer while the journal is open") << true;
    }
    void outdatedClientEnds() {
        QFETCH(bool, whileJournalOpen);
        ProgramFixture program;
        QVERIFY(app::codes::store("admin2", "2468"));
        constexpr BuildStamp newerBuild{20261220, 36001};
        if (!whileJournalOpen)
            storeVersion(program.db, newerBuild);
        UnansweredBoxes boxes;
        bool journalWasOpen = false;

        const int exitCode = runEventLoop([&] {
            Form23->show();
            if (!whileJournalOpen)
                return;
            // Another client with a newer build connects while this one works.
            whenModalOpens([&](QWidget* journal) {
                journalWasOpen = journal == Form1;
                storeVersion(program.db, newerBuild);
                Form1->Timer1Timer();
            });
            QTest::keyClicks(Form23->Edit1, "2468");
            QTest::mouseClick(Form23->Button1, Qt::LeftButton);
        });

        QCOMPARE(exitCode, 0);
        QCOMPARE(journalWasOpen, whileJournalOpen);
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text,
                 QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."));
        QCOMPARE(boxes.shown.first().caption, QStringLiteral("Ошибка"));
        QCOMPARE(boxes.shown.first().icon, QMessageBox::Critical);
        QVERIFY(!boxes.answered);
        QVERIFY(!Form23->isVisible());
        QVERIFY(!Form1->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        const VersionTable table = versionTable(program.db);
        QCOMPARE(table.rows.first().first.toInt(), newerBuild.date);
        QCOMPARE(table.rows.first().second.toInt(), newerBuild.time);
    }

    // The program itself, started as a user starts it, ends by itself when a newer
    // build has registered, with its message left open.
    void outdatedProgramEndsByItself() {
        TestDatabase db;
        storeVersion(db, {29991231, 0});
        QTemporaryDir dir;
        const QString settingsFile = dir.filePath("piecework.conf");
        {
            QSettings s(settingsFile, QSettings::IniFormat);
            storeServerSettings(s);
        }
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(programPath(), {db.name(), serverHost(), "--settings=" + settingsFile});
        QVERIFY2(program.waitForStarted(), qPrintable(programPath() + ": " + program.errorString()));
        QVERIFY2(program.waitForFinished(120000), "the outdated program did not end");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(db.scalar("select d from accounts_dep.ver").toInt(), 29991231);
    }
};

QTEST_MAIN(VersionGateTest)
#include "tst_version_gate.moc"

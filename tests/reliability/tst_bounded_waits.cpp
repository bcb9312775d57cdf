#include "app/access_codes.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/settings.h"
#include "app/startup.h"
#include "app/version_gate.h"
#include "fault_support.h"
#include "floor_rows.h"
#include "window_actions.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reference/norm_grid.h"
#include "reference/norms_window.h"
#include "timesheet/timesheet_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#ifndef Q_OS_WIN
#include <signal.h>
#endif

using namespace testing;
using namespace reliability;

namespace {

const QDate kDay(2026, 3, 10);

// The program's bounds, set in its settings and taken up as at start.
void setLimits(TestDatabase& db, int statementSeconds, int lockSeconds) {
    auto& s = app::settings::store();
    s.setValue(QStringLiteral("server/statement_timeout"), statementSeconds);
    s.setValue(QStringLiteral("server/lock_timeout"), lockSeconds);
    s.sync();
    QVERIFY(app::openDataModule({db.name(), serverHost()}));
}

// Another client, on a thread and a connection of its own, whose open transaction
// holds a lock until it is let go; a program that waits without a bound meets the
// holder giving up after kStuckMs, which fails the test instead of hanging it.
class LockHolder {
public:
    LockHolder(const TestDatabase& db, const QString& statement) {
        std::promise<void> locked;
        std::future<void> lockedFuture = locked.get_future();
        thread_ = std::thread([&db, statement, &locked, this] {
            auto connection = db.newConnection(QStringLiteral("lock_holder"));
            {
                Transaction transaction(*connection);
                connection->exec(statement, {}, QStringLiteral("taking the lock"));
                locked.set_value();
                std::unique_lock lock(mutex_);
                if (!letGo_.wait_for(lock, std::chrono::milliseconds(kStuckMs), [this] { return done_; }))
                    gaveUp_ = true;
            }
        });
        lockedFuture.wait();
    }
    ~LockHolder() { letGo(); }
    void letGo() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        letGo_.notify_all();
        if (thread_.joinable())
            thread_.join();
        if (gaveUp_)
            QFAIL("the program waited for the lock without a bound");
    }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable letGo_;
    bool done_ = false;
    bool gaveUp_ = false;
};

enum class Action { RecordSave, MonthRebuild, NormsEdit };

QString lockFor(Action action) {
    switch (action) {
    case Action::RecordSave:
        return QStringLiteral("lock table accounts_dep.smena in exclusive mode");
    case Action::MonthRebuild:
        return QStringLiteral("lock table accounts_dep.h_tabel in exclusive mode");
    case Action::NormsEdit:
        return QStringLiteral("lock table accounts_dep.norm in exclusive mode");
    }
    return {};
}

// The action as a person does it in its window.
void act(Action action, const Floor& floor) {
    switch (action) {
    case Action::RecordSave:
        Form1->today = [] { return kDay; };
        Form1->show();
        Form1->CBox1->setChecked(false);
        QVERIFY2(addRecordInEditor(floor), "the record editor did not open");
        break;
    case Action::MonthRebuild:
        Form19->ComboBox1->setCurrentIndex(kDay.month() - 1);
        Form19->selectYear(kDay.year());
        QVERIFY_SQL(Form19->ComboBox1Change());
        Form19->show();
        QTest::mouseClick(Form19->Button1, Qt::LeftButton);   // "Перестроить"
        Form19->hide();
        break;
    case Action::NormsEdit:
        editFirstNormPrice(floor);
        break;
    }
}

#ifndef Q_OS_WIN
// A server process stopped (as by a debugger, or a machine that hangs), and started
// again when the test is done with it.
class StoppedBackend {
public:
    explicit StoppedBackend(int pid) : pid_(pid) { stopped_ = ::kill(pid_, SIGSTOP) == 0; }
    ~StoppedBackend() {
        if (stopped_)
            ::kill(pid_, SIGCONT);
    }
    bool stopped() const { return stopped_; }

private:
    int pid_;
    bool stopped_ = false;
};
#endif

// The other session of the database that waits for a lock, 0 when none does in time.
int lockWaiter(TestDatabase& db) {
    int pid = 0;
    waitUntil([&] {
        for (int other : otherSessions(db.sql()))
            if (waitsForLock(db.sql(), other))
                pid = other;
        return pid != 0;
    });
    return pid;
}

}  // namespace

Q_DECLARE_METATYPE(Action)

// No action waits without a word: a lock another client keeps and a statement the
// server does not finish are bounded by the settings, end in the standard error box
// and leave nothing half-written; the version gate's tick waits with the window
// answering; the command without a window gives up on a server that does not answer.
class BoundedWaitsTest : public QObject {
    Q_OBJECT
private slots:
    void lockWaitEnds_data() {
        QTest::addColumn<Action>("action");
        QTest::newRow("record save") << Action::RecordSave;
        QTest::newRow("month rebuild") << Action::MonthRebuild;
        QTest::newRow("norms edit") << Action::NormsEdit;
    }
    void lockWaitEnds() {
        QFETCH(Action, action);
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        if (action == Action::MonthRebuild)
            addRecord(program.db, floor, 0, 0, kDay, 1, 8);   // the month has something to write
        setLimits(program.db, 60, 1);
        const QMap<QString, QString> before = databaseContents(program.db);
        {
            LockHolder other(program.db, lockFor(action));
            act(action, floor);
        }
        QCOMPARE(program.messages.shown().size(), 1);
        QVERIFY2(isStandardError(program.messages.last()), qPrintable(program.messages.last().text));
        QVERIFY2(program.messages.last().text.contains(QStringLiteral("lock timeout")),
                 qPrintable(program.messages.last().text));
        const QMap<QString, QString> after = databaseContents(program.db);
        QVERIFY2(after == before, qPrintable(changedTables(before, after).join(", ")));

        // Once the lock is gone the same action works.
        program.messages.clear();
        act(action, floor);
        QCOMPARE(program.messages.texts(), QStringList());
        QVERIFY(databaseContents(program.db) != before);
    }

    // A statement the server works on for longer than the bound (a slow trigger of the
    // time sheet, put there by another tool) is ended by the server.
    void longStatementEnds() {
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        addRecord(program.db, floor, 0, 0, kDay, 1, 8);
        program.db.exec("create function accounts_dep.slow() returns trigger language plpgsql as"
                        " $$ begin perform pg_sleep(60); return new; end $$");
        program.db.exec("create trigger slow before insert on accounts_dep.h_tabel"
                        " for each row execute function accounts_dep.slow()");
        setLimits(program.db, 1, 1);
        const QMap<QString, QString> before = databaseContents(program.db);
        act(Action::MonthRebuild, floor);
        QCOMPARE(program.messages.shown().size(), 1);
        QVERIFY2(isStandardError(program.messages.last()), qPrintable(program.messages.last().text));
        QVERIFY2(program.messages.last().text.contains(QStringLiteral("statement timeout")),
                 qPrintable(program.messages.last().text));
        QVERIFY(databaseContents(program.db) == before);
    }

    // Another session keeps the version row locked at the journal's tick.
    void gateTickKeepsWindowAnswering_data() {
        QTest::addColumn<bool>("letGoInTime");
        QTest::newRow("lock let go while the tick waits") << true;
        QTest::newRow("lock kept past the bound") << false;
    }
    void gateTickKeepsWindowAnswering() {
        QFETCH(bool, letGoInTime);
        ProgramFixture program;
        setLimits(program.db, 60, 2);
        Form1->today = [] { return kDay; };
        Form1->versionGate = [] { app::versionGate(); };
        Form1->show();
        Form1->CBox1->setChecked(false);

        LockHolder other(program.db, QStringLiteral("lock table accounts_dep.ver in access exclusive mode"));
        Form1->Timer1Timer();
        // The tick came back with the lock still held, and the window takes a click.
        QTest::mouseClick(Form1->CBox1, Qt::LeftButton);
        QVERIFY(Form1->CBox1->isChecked());
        if (letGoInTime)
            QTimer::singleShot(700, [&] { other.letGo(); });
        QTest::qWait(3500);
        other.letGo();

        const QVariant stored = program.db.scalar("select d from accounts_dep.ver");
        if (letGoInTime) {
            QCOMPARE(program.messages.texts(), QStringList());
            QCOMPARE(stored.toInt(), 20261220);
        } else {
            QCOMPARE(program.messages.shown().size(), 1);
            QVERIFY2(isStandardError(program.messages.last()), qPrintable(program.messages.last().text));
            QVERIFY2(program.messages.last().text.contains(QStringLiteral("lock timeout")),
                     qPrintable(program.messages.last().text));
            QVERIFY(!stored.isValid());
            // The next tick registers the build.
            program.messages.clear();
            Form1->Timer1Timer();
            QCOMPARE(program.messages.texts(), QStringList());
            QCOMPARE(program.db.scalar("select d from accounts_dep.ver").toInt(), 20261220);
        }
        Form1->hide();
    }

    // The scheduled report's server process stops while it waits: the command gives
    // up after twice the statement bound, with exit status 1 and a message.
    void headlessGivesUpOnStoppedServer() {
#ifdef Q_OS_WIN
        QSKIP("the server's process is stopped with a signal of the Linux host");
#else
        ProgramFixture program;
        QVERIFY(app::codes::store(QStringLiteral("economist"), QStringLiteral("abcdef")));
        auto& s = app::settings::store();
        s.setValue(QStringLiteral("server/statement_timeout"), 2);
        s.setValue(QStringLiteral("server/lock_timeout"), 60);
        s.sync();
        const QString binary = QCoreApplication::applicationDirPath() + QStringLiteral("/../piecework");
        QVERIFY2(QFile::exists(binary), qPrintable(binary));
        const QString out = program.dir.filePath(QStringLiteral("scheduled.pdf"));

        LockHolder other(program.db, QStringLiteral("lock table accounts_dep.ver in access exclusive mode"));
        QProcess piecework;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), program.dir.path());
        environment.insert(QStringLiteral("PIECEWORK_ACCESS_CODE"), QStringLiteral("abcdef"));
        piecework.setProcessEnvironment(environment);
        piecework.start(binary, {QStringLiteral("--settings=") + s.fileName(), QStringLiteral("--report=workers"),
                                 QStringLiteral("--out=") + out, program.db.name(), serverHost()});
        QVERIFY(piecework.waitForStarted());
        const int waiting = lockWaiter(program.db);
        QVERIFY2(waiting, "the command never waited for the version row");
        StoppedBackend stopped(waiting);
        QVERIFY(stopped.stopped());
        other.letGo();

        QVERIFY2(piecework.waitForFinished(60000), "the command still waits for the stopped server");
        const QString errors = QString::fromLocal8Bit(piecework.readAllStandardError());
        QCOMPARE(piecework.exitCode(), 1);
        QVERIFY2(errors.contains(QStringLiteral("Сервер БД не отвечает дольше 4 с")), qPrintable(errors));
        QVERIFY(!QFile::exists(out));
#endif
    }
};

QTEST_MAIN(BoundedWaitsTest)
#include "tst_bounded_waits.moc"

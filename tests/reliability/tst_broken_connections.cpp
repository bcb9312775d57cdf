#include "core/data_module.h"
#include "core/db_error.h"
#include "windows/forms.h"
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
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace testing;
using namespace reliability;

namespace {

// The actions whose sessions are cut: each writes several statements in one
// transaction, or, for the norms, one statement on its own.
enum class Action { RecordSave, Deletion, MonthRebuild, NormsEdit };

// How the session goes away.
enum class Fault {
    CutMidAction,     // ended on the server while the action waits inside its transaction
    LostWhileIdle,    // ended while the program waits for the user
    ServerRestarted,  // the server stopped and started again while the program waits
    ServerDown,       // the server stopped when the action starts, started again after it
};

const QDate kDay(2026, 3, 10);
const QDate kLaterDay(2026, 3, 20);

// Two workers with one operation; what each action finds before it runs.
Floor arrange(TestDatabase& db, Action action) {
    Floor floor(db, 2, 1);
    const QVariant first = floor.workers.at(0);
    switch (action) {
    case Action::RecordSave:
        // The worker's time sheet row of the month is there already: the save ends by
        // writing into it.
        db.exec("insert into accounts_dep.h_tabel (w_id, smena, month, year, d1) values (:w, 1, 3, 2026, 6)",
                {{"w", first}});
        break;
    case Action::Deletion:
        addRecord(db, floor, 0, 0, kDay, 1, 8);
        db.exec("insert into accounts_dep.h_tabel (w_id, smena, month, year, d10) values (:w, 1, 3, 2026, 8)",
                {{"w", first}});
        break;
    case Action::MonthRebuild:
        // The first worker's row is out of date; the second worker has no row yet and
        // gets one on the 20th.
        addRecord(db, floor, 0, 0, kDay, 1, 8);
        addRecord(db, floor, 1, 0, kLaterDay, 1, 5);
        db.exec("insert into accounts_dep.h_tabel (w_id, smena, month, year, d10, d11) values (:w, 1, 3, 2026, 3, 9)",
                {{"w", first}});
        break;
    case Action::NormsEdit:
        break;
    }
    return floor;
}

// What another client holds so that the action stops after its first writes: the
// time sheet row the record save and the deletion write last, the row the rebuild
// inserts for the second worker on the 20th, the norm being edited.
QStringList lockStatements(Action action) {
    switch (action) {
    case Action::RecordSave:
    case Action::Deletion:
        return {QStringLiteral("select 1 from accounts_dep.h_tabel where w_id = :first for update")};
    case Action::MonthRebuild:
        return {QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year) values (:second, 1, 3, 2026)")};
    case Action::NormsEdit:
        return {QStringLiteral("select 1 from accounts_dep.norm where id = :norm for update")};
    }
    return {};
}

SqlParams lockParams(const Floor& floor, Action action) {
    switch (action) {
    case Action::RecordSave:
    case Action::Deletion:
        return {{"first", floor.workers.at(0)}};
    case Action::MonthRebuild:
        return {{"second", floor.workers.at(1)}};
    case Action::NormsEdit:
        return {{"norm", floor.norms.at(0)}};
    }
    return {};
}

void showJournal() {
    Form1->today = [] { return kDay; };
    if (!Form1->isVisible())
        Form1->show();
    Form1->CBox1->setChecked(false);
}

// Runs the action through the windows as a person does: `prepare` opens and fills
// what the action needs, `beforeTrigger` runs just before the click or key that
// writes, and the windows opened for it are closed again.
void act(Action action, const Floor& floor, const std::function<void()>& beforeTrigger) {
    switch (action) {
    case Action::RecordSave: {
        showJournal();
        QVERIFY2(addRecordInEditor(floor, beforeTrigger), "the record editor did not open");
        break;
    }
    case Action::Deletion:
        showJournal();
        QTest::mouseClick(Form1->Button8, Qt::LeftButton);   // "Обновить"
        DataModule6->Smena1.first();
        beforeTrigger();
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);   // the question is answered Yes
        break;
    case Action::MonthRebuild:
        Form19->ComboBox1->setCurrentIndex(kDay.month() - 1);
        Form19->selectYear(kDay.year());
        QVERIFY_SQL(Form19->ComboBox1Change());
        Form19->show();
        beforeTrigger();
        QTest::mouseClick(Form19->Button1, Qt::LeftButton);   // "Перестроить"
        Form19->hide();
        break;
    case Action::NormsEdit:
        editFirstNormPrice(floor, beforeTrigger);
        break;
    }
}

// The program's sessions on the server, ended from the test's own connection.
void endProgramSessions(TestDatabase& db) {
    for (int pid : otherSessions(db.sql())) {
        db.exec("select pg_terminate_backend(:pid)", {{"pid", pid}});
        QVERIFY2(waitUntil([&] { return sessionGone(db.sql(), pid); }), "a session outlived its termination");
    }
}

// The suite's own server, so that it can be stopped and started: a throwaway cluster
// made by the same helper as the test command's, with the schema in its template.
class OwnServer {
public:
    OwnServer() {
        if (!dir_.isValid())
            qFatal("no scratch folder for the test's own server");
        run(QStringLiteral("psql -X -q -v ON_ERROR_STOP=1 -c \"CREATE DATABASE piecework_template ENCODING 'UTF8'"
                           " LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8' TEMPLATE template0\""
                           " && psql -X -q -v ON_ERROR_STOP=1 -d piecework_template -f \"$source/db/schema.sql\""));
        qputenv("PIECEWORK_PGHOST", dir_.filePath(QStringLiteral("socket")).toUtf8());
        qputenv("PIECEWORK_PGUSER", "piecework");
        qputenv("PGPASSFILE", dir_.filePath(QStringLiteral("pgpass")).toUtf8());
        qputenv("PIECEWORK_TEST_TEMPLATE", "piecework_template");
    }
    ~OwnServer() { run(QStringLiteral("pgc_stop")); }
    void stop() { run(QStringLiteral("pgc_stop")); }
    void start() { run(QStringLiteral("true")); }
    void restart() { run(QStringLiteral("pgc_stop && pgc_start \"$dir\" throwaway")); }

private:
    // Starts the server (if it is not running) and runs `commands` in the same shell.
    void run(const QString& commands) {
        const QString source = qEnvironmentVariable("PIECEWORK_SOURCE_DIR");
        if (source.isEmpty())
            qFatal("PIECEWORK_SOURCE_DIR is not set: run the tests through the test command");
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("source"), source);
        env.insert(QStringLiteral("dir"), dir_.path());
        shell.setProcessEnvironment(env);
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral(". \"$source/scripts/pgcluster.sh\" && pgc_start \"$dir\" throwaway"
                                                          " >/dev/null && ")
                                               + commands});
        if (!shell.waitForFinished(120000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
            qFatal("the test's own server failed: %s", shell.readAll().constData());
    }

    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/pwfault.XXXXXX")};
};

// The standard error box, with its one button and a text that says something.
bool isStandardErrorWithText(const msg::Shown& box) {
    return isStandardError(box) && box.buttons == QMessageBox::Ok && !box.text.isEmpty();
}

}  // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(Fault)

// The server side of the program's one connection goes away: in the middle of an
// action, while the program waits for the user, or with the whole server stopping
// (the suite runs on a server of its own for that). What the action writes is there
// whole or not at all, a failure is shown in the standard error box, and the next
// action works on the reopened connection.
class BrokenConnectionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<OwnServer> server_;

private slots:
    // The suite's own server is made, stopped and started by the cluster helper, a bash
    // script on a Unix socket: the Windows build's tests, under Wine, cannot wait for a
    // Linux program, so there the sessions are cut on the test command's server and the
    // cases that stop the server are skipped.
    void initTestCase() {
#ifndef Q_OS_WIN
        server_ = std::make_unique<OwnServer>();
#endif
    }
    void cleanupTestCase() { server_.reset(); }

    void sessionGoesAway_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<Fault>("fault");
        const std::pair<const char*, Action> actions[] = {{"record save", Action::RecordSave},
                                                          {"deletion", Action::Deletion},
                                                          {"month rebuild", Action::MonthRebuild},
                                                          {"norms edit", Action::NormsEdit}};
        for (const auto& [name, action] : actions) {
            QTest::addRow("%s: session cut while it waits inside", name) << action << Fault::CutMidAction;
            QTest::addRow("%s: session lost before it starts", name) << action << Fault::LostWhileIdle;
            QTest::addRow("%s: server restarted before it starts", name) << action << Fault::ServerRestarted;
            QTest::addRow("%s: server down when it starts", name) << action << Fault::ServerDown;
        }
    }
    void sessionGoesAway() {
        QFETCH(Action, action);
        QFETCH(Fault, fault);
#ifdef Q_OS_WIN
        if (fault == Fault::ServerRestarted || fault == Fault::ServerDown)
            QSKIP("the test's own server is stopped and started by bash, a Linux program, which a Windows program"
                  " under Wine cannot wait for");
#endif

        // What the action leaves when nothing goes wrong.
        QMap<QString, QString> done;
        {
            ProgramFixture program;
            const Floor floor = arrange(program.db, action);
            act(action, floor, [] {});
            for (const msg::Shown& box : program.messages.shown())
                QVERIFY2(!isStandardErrorWithText(box), qPrintable(QStringLiteral("fails without a fault: ") + box.text));
            done = databaseContents(program.db);
        }

        ProgramFixture program;
        const Floor floor = arrange(program.db, action);
        const QMap<QString, QString> before = databaseContents(program.db);
        QVERIFY(before != done);
        LockingClient other(program.db, lockStatements(action), lockParams(floor, action));
        act(action, floor, [&] {
            switch (fault) {
            case Fault::CutMidAction:
                other.cut(backendPid(DataModule6->ADO_DB));
                break;
            case Fault::LostWhileIdle:
                endProgramSessions(program.db);
                break;
            case Fault::ServerRestarted:
                server_->restart();
                break;
            case Fault::ServerDown:
                server_->stop();
                break;
            }
        });
        QCOMPARE(other.finish(), QString());
        if (fault == Fault::ServerDown)
            server_->start();

        const QMap<QString, QString> after = databaseContents(program.db);
        QList<msg::Shown> errors;
        for (const msg::Shown& box : program.messages.shown())
            if (isStandardErrorWithText(box))
                errors.append(box);
        if (fault == Fault::LostWhileIdle || fault == Fault::ServerRestarted) {
            // Nothing had been done yet when the session went: the action works at once.
            QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).text));
            QVERIFY2(after == done, qPrintable(changedTables(done, after).join(", ")));
        } else if (after == before) {
            qInfo("nothing written, the standard error box: %s", qPrintable(errors.value(0).text));
            // With the server down, what the window reloads afterwards fails as well.
            if (fault == Fault::ServerDown)
                QVERIFY(!errors.isEmpty());
            else
                QCOMPARE(errors.size(), 1);
        } else {
            qInfo("done whole on the reopened connection");
            // A statement of its own is tried again on the reopened connection.
            QVERIFY2(after == done, qPrintable(QStringLiteral("half-written: ") + changedTables(done, after).join(", ")));
            QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).text));
        }

        // The program goes on, and the same action done again works.
        program.messages.clear();
        act(action, floor, [] {});
        for (const msg::Shown& box : program.messages.shown())
            QVERIFY2(!isStandardErrorWithText(box), qPrintable(box.text));
        const QMap<QString, QString> again = databaseContents(program.db);
        QVERIFY2(again == done, qPrintable(changedTables(done, again).join(", ")));
    }
};

QTEST_MAIN(BrokenConnectionsTest)
#include "tst_broken_connections.moc"

#include "app/version_gate.h"

#include "core/connection.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "app/login_window.h"
#include "core/message_box.h"
#include "core/session_limits.h"
#include "journal/shift_journal.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

namespace app {

namespace {

// The server's own registration: it writes the stamp only when it is newer (or the
// table is empty), under a lock of the table that no workstation may take itself,
// and returns the stamp stored afterwards. It refuses a stamp later than tomorrow.
const QString kRegister = QStringLiteral(
    "select d, t from accounts_dep.register_build(cast(:d as integer), cast(:t as integer))");
const QString kStoredStamp = QStringLiteral(
    "select coalesce(d, 0) as d, coalesce(t, 0) as t from accounts_dep.ver "
    "order by 1 desc, 2 desc limit 1");

// A hot standby (a streaming replica still recovering) and a server or session set to
// read-only transactions accept no write at all.
const QString kReadOnlyServer = QStringLiteral(
    "select case when pg_is_in_recovery() or current_setting('transaction_read_only') = 'on'"
    " then 1 else 0 end");

const QString kAction = QStringLiteral("Проверка версии программы");
const QString kOutdated = QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин.");

bool gGateRunning = false;

// How long one try of a tick waits for the version row's lock, and the pause before
// the next try: short enough that the window does not seem to stop.
constexpr int kGateTryMs = 200;
constexpr int kGateRetryMs = 500;

}  // namespace

BuildStamp storedBuild(Connection& db) {
    QSqlQuery stored = db.exec(kStoredStamp, {}, kAction);
    if (!stored.next())
        return {};
    return {stored.value(0).toInt(), stored.value(1).toInt()};
}

BuildStamp registerBuild(Connection& db, const BuildStamp& own, int lockWaitMs) {
    const SqlParams stamp{{QStringLiteral("d"), own.date}, {QStringLiteral("t"), own.time}};
    Transaction tx(db);
    if (lockWaitMs > 0)
        db.exec(QStringLiteral("set local lock_timeout = %1").arg(lockWaitMs), {}, kAction);
    QSqlQuery stored = db.exec(kRegister, stamp, kAction);
    const BuildStamp result = stored.next() ? BuildStamp{stored.value(0).toInt(), stored.value(1).toInt()}
                                            : BuildStamp{};
    tx.commit();
    return result;
}

bool isReadOnlyServer(Connection& db) {
    QSqlQuery answer = db.exec(kReadOnlyServer, {}, kAction);
    return answer.next() && answer.value(0).toInt() == 1;
}

QString readOnlyServerText() {
    return QStringLiteral(
        "Этот сервер БД принимает только чтение (резервный сервер, реплика основного): он служит только для"
        " отчетов командой piecework --report. Записи табеля, справочники и цены ведутся на основном сервере"
        " БД: подключитесь к нему.");
}

BuildStamp registerBuildWherePossible(Connection& db, const BuildStamp& own) {
    return isReadOnlyServer(db) ? storedBuild(db) : registerBuild(db, own);
}

namespace {

// One try of a tick; a row that another session keeps locked is tried again a moment
// later (the window answers meanwhile) until the lock bound of the settings has passed
// since the tick began, which ends in the standard error box.
void tryGate(const QDeadlineTimer& givingUp, const std::function<void()>& passed) {
    if (!DataModule6) {
        gGateRunning = false;
        return;
    }
    bool tryAgain = DataModule6->ADO_DB.inTransaction();
    bool ran = false;
    if (!tryAgain)
        guarded([&] {
            const BuildStamp own = programBuildStamp();
            if (Form1) {
                Form1->BuildDate = own.date;
                Form1->BuildTime = own.time;
            }
            BuildStamp stored;
            try {
                stored = registerBuild(DataModule6->ADO_DB, own, kGateTryMs);
            } catch (const DbError& e) {
                // A server that became read-only since the start (SQLSTATE 25006,
                // "cannot execute LOCK TABLE during recovery"): said in the system's words.
                if (e.sqlState() == QLatin1String("25006")) {
                    msg::error(readOnlyServerText());
                    return;
                }
                tryAgain = e.sqlState() == QLatin1String("55P03") && !givingUp.hasExpired();   // lock not available
                if (!tryAgain)
                    throw;
                return;
            }
            if (stored > own) {
                if (Form23)
                    Form23->Timer1->start();
                msg::error(kOutdated);
                terminateApplication();
                return;
            }
            ran = true;
        });
    if (tryAgain && !givingUp.hasExpired()) {
        QTimer::singleShot(kGateRetryMs, qApp, [givingUp, passed] { tryGate(givingUp, passed); });
        return;
    }
    gGateRunning = false;
    if (ran && passed)
        passed();
}

}  // namespace

void versionGate(std::function<void()> passed) {
    // Left out while the gate's own message is open or a tick's tries go on, and while
    // other work holds a transaction open on the connection (behind a message box): the
    // gate's lock and a failure of its statements must not become part of that work.
    if (gGateRunning || !DataModule6 || DataModule6->ADO_DB.inTransaction())
        return;
    gGateRunning = true;
    tryGate(QDeadlineTimer(std::chrono::seconds(sessionLimits().value.lockSeconds)), passed);
}

void terminateApplication() {
    // exit() leaves every running event loop, the nested ones of modal windows and
    // message boxes included, and keeps new ones from starting.
    QCoreApplication::exit(0);
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->isVisible())
            window->hide();
}

}  // namespace app

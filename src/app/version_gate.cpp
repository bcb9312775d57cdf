#include "app/version_gate.h"

#include "core/connection.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "core/guard.h"
#include "app/login_window.h"
#include "core/message_box.h"
#include "journal/shift_journal.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

namespace app {

namespace {

// SHARE ROW EXCLUSIVE conflicts with itself and with every writer of the table, so
// registrations run one after another; plain readers are not held up.
const QString kLockVersionRow = QStringLiteral("lock table accounts_dep.ver in share row exclusive mode");
// An unreadable (NULL) stamp counts as 0, the oldest.
const QString kRegisterNewer = QStringLiteral(
    "update accounts_dep.ver set d = :d, t = :t "
    "where (coalesce(d, 0), coalesce(t, 0)) < (cast(:d as integer), cast(:t as integer))");
const QString kInsertIntoEmpty = QStringLiteral(
    "insert into accounts_dep.ver (d, t) select cast(:d as integer), cast(:t as integer) "
    "where not exists (select 1 from accounts_dep.ver)");
const QString kStoredStamp = QStringLiteral(
    "select coalesce(d, 0) as d, coalesce(t, 0) as t from accounts_dep.ver "
    "order by 1 desc, 2 desc limit 1");

const QString kAction = QStringLiteral("Проверка версии программы");
const QString kOutdated = QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин.");

bool gGateRunning = false;

}  // namespace

BuildStamp registerBuild(Connection& db, const BuildStamp& own) {
    const SqlParams stamp{{QStringLiteral("d"), own.date}, {QStringLiteral("t"), own.time}};
    {
        Transaction tx(db);
        db.exec(kLockVersionRow, {}, kAction);
        db.exec(kRegisterNewer, stamp, kAction);
        db.exec(kInsertIntoEmpty, stamp, kAction);
        tx.commit();
    }
    QSqlQuery stored = db.exec(kStoredStamp, {}, kAction);
    if (!stored.next())
        return {};
    return {stored.value(0).toInt(), stored.value(1).toInt()};
}

void versionGate() {
    // Left out while the gate's own message is open, and while other work holds a
    // transaction open on the connection (behind a message box): the gate's lock and
    // a failure of its statements must not become part of that work.
    if (gGateRunning || !DataModule6 || DataModule6->ADO_DB.inTransaction())
        return;
    gGateRunning = true;
    guarded([] {
        const BuildStamp own = programBuildStamp();
        if (Form1) {
            Form1->BuildDate = own.date;
            Form1->BuildTime = own.time;
        }
        const BuildStamp stored = registerBuild(DataModule6->ADO_DB, own);
        if (stored > own) {
            if (Form23)
                Form23->Timer1->start();
            msg::error(kOutdated);
            terminateApplication();
        }
    });
    gGateRunning = false;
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

#pragma once

// Tools of the fault suite: other clients that hold locks and cut sessions, and
// read-backs of the whole database to see that a failed action left nothing behind.
#include "core/connection.h"
#include "core/db_error.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <thread>

namespace reliability {

// How long a client may take to reach a state the test waits for (a lock wait, a
// session gone) before the test gives up: a stuck program, not a slow one.
constexpr int kStuckMs = 60000;

// The program under test: the build's own, or the one named by PIECEWORK_PROGRAM.
inline QString programPath() {
    const QString configured = qEnvironmentVariable("PIECEWORK_PROGRAM");
    if (!configured.isEmpty())
        return configured;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../piecework"));
}

// The server process that serves a connection.
inline int backendPid(Connection& connection) {
    QSqlQuery query = connection.exec(QStringLiteral("select pg_backend_pid()"), {}, QStringLiteral("backend pid"));
    return query.next() ? query.value(0).toInt() : 0;
}

// Polls `condition` until it holds; false when it still does not after kStuckMs.
inline bool waitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(kStuckMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A session reads the activity of the others once per transaction; a client that
// watches from inside its own transaction has to ask for a fresh reading each time.
inline void freshActivity(Connection& observer) {
    observer.exec(QStringLiteral("select pg_stat_clear_snapshot()"), {}, QStringLiteral("fresh activity"));
}

inline bool waitsForLock(Connection& observer, int pid) {
    freshActivity(observer);
    QSqlQuery query = observer.exec(
        QStringLiteral("select wait_event_type from pg_stat_activity where pid = :pid"), {{QStringLiteral("pid"), pid}},
        QStringLiteral("lock wait"));
    return query.next() && query.value(0).toString() == QLatin1String("Lock");
}

inline bool sessionGone(Connection& observer, int pid) {
    freshActivity(observer);
    QSqlQuery query = observer.exec(QStringLiteral("select count(*) from pg_stat_activity where pid = :pid"),
                                    {{QStringLiteral("pid"), pid}}, QStringLiteral("session gone"));
    return query.next() && query.value(0).toInt() == 0;
}

// The sessions of the database other than the asking one.
inline QList<int> otherSessions(Connection& observer) {
    freshActivity(observer);
    QList<int> pids;
    QSqlQuery query = observer.exec(QStringLiteral("select pid from pg_stat_activity"
                                                   " where datname = current_database() and pid <> pg_backend_pid()"),
                                    {}, QStringLiteral("sessions"));
    while (query.next())
        pids.append(query.value(0).toInt());
    return pids;
}

// Another client, on a thread and a connection of its own, that takes a lock the
// program's actions are going to need: its own open transaction runs `lockStatements`
// (a row locked "for update", a row inserted and not yet committed), so that an action
// stops inside its transaction after its first writes. It then waits until the
// sessions it is told about all wait for that lock and either lets go of the lock by
// rolling back (`release`) or by committing its own writes (`commit`), or first ends
// one session on the server with pg_terminate_backend, as a dropped network or a
// killed server process would, waits until that session is gone and rolls back (`cut`).
class LockingClient {
public:
    LockingClient(const testing::TestDatabase& db, QStringList lockStatements, SqlParams params = {})
        : db_(db), lockStatements_(std::move(lockStatements)), params_(std::move(params)) {}
    ~LockingClient() {
        if (thread_.joinable())
            thread_.join();
    }
    LockingClient(const LockingClient&) = delete;
    LockingClient& operator=(const LockingClient&) = delete;

    // Takes the lock; once the sessions `waiters` all wait for it, rolls back. The lock
    // is held when this returns.
    void release(QList<int> waiters) { start(std::move(waiters), 0, false); }
    // Takes the lock; once the sessions `waiters` all wait for it, commits. The lock is
    // held when this returns.
    void commit(QList<int> waiters) { start(std::move(waiters), 0, true); }
    // Takes the lock; once session `victim` waits for it, ends that session, then rolls
    // back. The lock is held when this returns.
    void cut(int victim) { start({victim}, victim, false); }

    // Waits for the client to finish. Empty when everything went as planned, otherwise
    // what went wrong.
    QString finish() {
        if (thread_.joinable())
            thread_.join();
        return failure_;
    }

private:
    void start(QList<int> waiters, int victim, bool commitAtEnd) {
        std::promise<void> locked;
        std::future<void> lockedFuture = locked.get_future();
        thread_ = std::thread([this, waiters, victim, commitAtEnd, &locked] { run(waiters, victim, commitAtEnd, locked); });
        lockedFuture.wait();
    }

    void run(const QList<int>& waiters, int victim, bool commitAtEnd, std::promise<void>& locked) {
        bool signalled = false;
        try {
            auto connection = db_.newConnection(QStringLiteral("locker_%1").arg(waiters.value(0)));
            Transaction transaction(*connection);
            for (const QString& statement : lockStatements_)
                connection->exec(statement, params_, QStringLiteral("taking the lock"));
            locked.set_value();
            signalled = true;
            for (int pid : waiters)
                if (!waitUntil([&] { return waitsForLock(*connection, pid); })) {
                    failure_ = QStringLiteral("session %1 never waited for the lock").arg(pid);
                    return;
                }
            if (victim) {
                connection->exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), victim}},
                                 QStringLiteral("ending the session"));
                if (!waitUntil([&] { return sessionGone(*connection, victim); }))
                    failure_ = QStringLiteral("session %1 outlived its termination").arg(victim);
            }
            if (commitAtEnd)
                transaction.commit();
            // Otherwise leaving the scope rolls the lock's transaction back.
        } catch (const DbError& e) {
            failure_ = e.text();
        }
        if (!signalled)
            locked.set_value();
    }

    const testing::TestDatabase& db_;
    QStringList lockStatements_;
    SqlParams params_;
    std::thread thread_;
    QString failure_;
};

// Every row of every table the program reads or writes, as text per table, read on
// the test's own connection: two read-backs are equal exactly when no row changed.
// Ids are left out, since a rolled-back insert still uses up its id: an action done
// after a failed one reads back as the same action done at once.
inline QMap<QString, QString> databaseContents(testing::TestDatabase& db) {
    QStringList tables;
    {
        QSqlQuery query = db.sql().exec(
            QStringLiteral("select table_schema || '.' || table_name from information_schema.tables"
                           " where table_type = 'BASE TABLE' and table_schema in"
                           " ('accounts_dep', 'cmn_contractor', 'cmn_gds_and_srv', 'hrms_staffpos',"
                           "  'cmn_department', 'adm_role')"
                           " order by 1"),
            {}, QStringLiteral("tables"));
        while (query.next())
            tables.append(query.value(0).toString());
    }
    // The change log says what was changed, by whom; when, and under which ids of the
    // rows, differs between two runs of the same action.
    const QString logRow = QStringLiteral(
        "to_jsonb(whole_row) - 'id' - 'logged_at' - 'row_id'"
        " || jsonb_build_object('old_values', whole_row.old_values - 'id', 'new_values', whole_row.new_values - 'id')");
    QMap<QString, QString> contents;
    for (const QString& table : tables) {
        // The names come from the catalogue above, never from a typed value.
        const QString row = table == QLatin1String("accounts_dep.change_log") ? logRow
                                                                               : QStringLiteral("to_jsonb(whole_row) - 'id'");
        QSqlQuery query = db.sql().exec(
            QStringLiteral("select coalesce(string_agg(r, E'\\n' order by r), '')"
                           " from (select (%2)::text as r from %1 whole_row) rows").arg(table, row), {},
            QStringLiteral("contents"));
        contents.insert(table, query.next() ? query.value(0).toString() : QString());
    }
    return contents;
}

// The tables whose rows differ between two read-backs, for failure messages.
inline QStringList changedTables(const QMap<QString, QString>& before, const QMap<QString, QString>& after) {
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed.append(it.key());
    for (auto it = before.begin(); it != before.end(); ++it)
        if (!after.contains(it.key()))
            changed.append(it.key());
    return changed;
}

}  // namespace reliability

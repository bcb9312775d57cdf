#include "core/connection.h"
#include "core/db_error.h"
#include "test_database.h"

#include <QtTest>

using namespace testing;

// Transactions on a real session: what a refused COMMIT leaves behind.
class ConnectionTest : public QObject {
    Q_OBJECT
private slots:
    // A unique constraint checked only at COMMIT: the commit fails, nothing of the
    // transaction stays, and the connection is back in autocommit, so the next write
    // is seen by another client without any commit of its own.
    void refusedCommitRollsBackToAutocommit() {
        TestDatabase db;
        db.exec("create table deferred_keys (k int, constraint deferred_keys_k unique (k) deferrable initially deferred)");
        auto client = db.newConnection(QStringLiteral("refused_commit"));
        {
            Transaction tx(*client);
            client->exec(QStringLiteral("insert into deferred_keys values (1), (1)"), {}, QStringLiteral("Запись"));
            QVERIFY(client->inTransaction());
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QVERIFY(!client->inTransaction());
        QCOMPARE(db.scalar("select count(*) from deferred_keys").toInt(), 0);

        client->exec(QStringLiteral("insert into deferred_keys values (2)"), {}, QStringLiteral("Запись"));
        QCOMPARE(db.scalar("select count(*) from deferred_keys where k = 2").toInt(), 1);

        // And a transaction after it commits as usual.
        {
            Transaction tx(*client);
            client->exec(QStringLiteral("insert into deferred_keys values (3)"), {}, QStringLiteral("Запись"));
            tx.commit();
        }
        QVERIFY(!client->inTransaction());
        QCOMPARE(db.scalar("select count(*) from deferred_keys").toInt(), 2);
    }

    // A refused commit of a nested transaction's outer scope leaves no depth behind:
    // the next transaction begins afresh instead of joining a dead one.
    void refusedCommitLeavesNoNestedDepth() {
        TestDatabase db;
        db.exec("create table deferred_keys (k int, constraint deferred_keys_k unique (k) deferrable initially deferred)");
        auto client = db.newConnection(QStringLiteral("nested_commit"));
        {
            Transaction outer(*client);
            {
                Transaction inner(*client);
                client->exec(QStringLiteral("insert into deferred_keys values (1), (1)"), {}, QStringLiteral("Запись"));
                inner.commit();
            }
            QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
        }
        QVERIFY(!client->inTransaction());
        {
            Transaction tx(*client);
            client->exec(QStringLiteral("insert into deferred_keys values (5)"), {}, QStringLiteral("Запись"));
            // Not yet visible to another client: this is a transaction of its own.
            QCOMPARE(db.scalar("select count(*) from deferred_keys").toInt(), 0);
            tx.commit();
        }
        QCOMPARE(db.scalar("select count(*) from deferred_keys").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(ConnectionTest)
#include "tst_connection.moc"

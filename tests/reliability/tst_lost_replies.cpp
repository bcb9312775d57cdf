// Linux only (not built for Windows): the relay that loses replies stands where a
// server's Unix socket would be (reliability/cutting_proxy.h); the Windows build has
// no such relay over TCP yet.
#include "rules/connection_string.h"
#include "core/data_module.h"
#include "core/db_error.h"
#include "core/save_messages.h"
#include "floor_rows.h"
#include "window_actions.h"
#include "windows/forms.h"
#include "cutting_proxy.h"
#include "fault_support.h"
#include "program_fixture.h"
#include "reference/operation_type_editor.h"
#include "reference/operation_type_list.h"
#include "reference/worker_editor.h"
#include "reference/worker_list.h"
#include "../reference/list_openers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace testing;
using namespace reliability;

namespace {

// The program's connection, reopened through the proxy.
void connectThrough(const CuttingProxy& proxy, TestDatabase& db) {
    Connection& connection = DataModule6->ADO_DB;
    connection.close();
    connection.setConnectionString(app::driverConnectionString({db.name(), proxy.folder()}, serverUser()));
    QVERIFY_SQL(connection.open());
}

// What is added through a list's editor, as a person adds it.
enum class Addition { Worker, OperationType };

ReferenceList* listOf(Addition addition) {
    return addition == Addition::Worker ? static_cast<ReferenceList*>(Form5) : Form8;
}

// "Добавить", the name typed, "Записать"; `again` runs while the editor is still open
// after that click (a person's next try), before the editor is closed. Whether the
// editor was still open after the first click.
bool add(Addition addition, const QString& name, const std::function<void(QDialog*)>& again = {}) {
    ReferenceList* list = listOf(addition);
    bool stayedOpen = false;
    list_openers::onEditor([&](QDialog* editor) {
        auto* field = editor->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        QVERIFY(field);
        list_openers::typeText(field, name);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        stayedOpen = editor->isVisible();
        if (stayedOpen && again)
            again(editor);
    });
    QTest::mouseClick(list->Button1, Qt::LeftButton);
    return stayedOpen;
}

int countOf(TestDatabase& db, Addition addition, const QString& name) {
    return db
        .scalar(addition == Addition::Worker ? QStringLiteral("select count(*) from accounts_dep.person where fio = :n")
                                             : QStringLiteral("select count(*) from accounts_dep.vid_oper where vid = :n"),
                {{"n", name}})
        .toInt();
}

}  // namespace

Q_DECLARE_METATYPE(Addition)

// The server has done a statement, but its reply is lost with the connection. The
// program reconnects; what reads is asked again and answers as if nothing happened,
// what writes is never done a second time and the person is told to look.
class LostRepliesTest : public QObject {
    Q_OBJECT
private slots:
    // The reply to the write's COMMIT is lost: written or not, nobody knows until the
    // rows are read again. The editor says so and closes, and the list reads its rows
    // again (or says why it cannot, when no new session opens), so that the same
    // addition cannot be sent again blindly.
    void writeNotRepeated_data() {
        QTest::addColumn<Addition>("addition");
        QTest::addColumn<bool>("serverOutOfReach");
        for (const bool out : {false, true}) {
            const char* reach = out ? "no new session" : "new session";
            QTest::addRow("worker, %s", reach) << Addition::Worker << out;
            QTest::addRow("operation type, %s", reach) << Addition::OperationType << out;
        }
    }
    void writeNotRepeated() {
        QFETCH(Addition, addition);
        QFETCH(bool, serverOutOfReach);
        ProgramFixture program;
        CuttingProxy proxy(serverHost());
        connectThrough(proxy, program.db);
        list_openers::openFromMenu(listOf(addition));
        const QString name = QStringLiteral("Потерянный ответ");

        proxy.refuseConnections(serverOutOfReach);
        proxy.cutAfterReply("COMMIT");
        const bool stayedOpen = add(addition, name);
        QCOMPARE(proxy.cuts(), 1);
        QCOMPARE(countOf(program.db, addition, name), 1);
        QVERIFY2(!stayedOpen, "the editor stays open for the same addition again");
        QVERIFY(!program.messages.shown().isEmpty());
        QCOMPARE(program.messages.shown().first().text, save_messages::kMayBeWritten);
        if (serverOutOfReach) {
            // The list could not be read again, and says so.
            QCOMPARE(program.messages.shown().size(), 2);
            QVERIFY(isStandardError(program.messages.last()));
        } else {
            QCOMPARE(program.messages.shown().size(), 1);
            QVERIFY(list_openers::shownValues(listOf(addition)->dataset(),
                                              addition == Addition::Worker ? QStringLiteral("fio") : QStringLiteral("vid"))
                        .contains(name));
        }

        // The connection works again, for writes too.
        proxy.refuseConnections(false);
        program.messages.clear();
        add(addition, name + QStringLiteral(" 2"));
        QCOMPARE(program.messages.texts(), QStringList());
        QCOMPARE(countOf(program.db, addition, name + QStringLiteral(" 2")), 1);
        list_openers::closeAfter(listOf(addition));
    }

    // The reply to the INSERT is lost before the COMMIT: the server rolls the
    // transaction back with its session, so nothing is written, whether a new session
    // opens or not; a person's second "Записать" then stores the row once.
    void writeBeforeCommitStoredOnce_data() { writeNotRepeated_data(); }
    void writeBeforeCommitStoredOnce() {
        QFETCH(Addition, addition);
        QFETCH(bool, serverOutOfReach);
        ProgramFixture program;
        CuttingProxy proxy(serverHost());
        connectThrough(proxy, program.db);
        list_openers::openFromMenu(listOf(addition));
        const QString name = QStringLiteral("Потерянный ответ");

        proxy.refuseConnections(serverOutOfReach);
        proxy.cutAfterReply("INSERT 0 1");
        int countWhileOpen = -1;
        const bool stayedOpen = add(addition, name, [&](QDialog* editor) {
            countWhileOpen = countOf(program.db, addition, name);
            proxy.refuseConnections(false);
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        });
        QCOMPARE(proxy.cuts(), 1);
        QCOMPARE(countOf(program.db, addition, name), 1);
        if (stayedOpen) {
            QCOMPARE(countWhileOpen, 0);
            QVERIFY(!program.messages.shown().isEmpty());
            QVERIFY(isStandardError(program.messages.shown().first()));
        } else {
            // The transaction's first statement is tried again on a new session.
            QVERIFY(!serverOutOfReach);
            QCOMPARE(program.messages.texts(), QStringList());
        }
        list_openers::closeAfter(listOf(addition));
    }

    // A record added through the journal's editor, the reply to its COMMIT lost.
    void recordNotRepeated_data() {
        QTest::addColumn<bool>("serverOutOfReach");
        QTest::newRow("new session") << false;
        QTest::newRow("no new session") << true;
    }
    void recordNotRepeated() {
        QFETCH(bool, serverOutOfReach);
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        CuttingProxy proxy(serverHost());
        connectThrough(proxy, program.db);
        Form1->today = [] { return QDate::currentDate(); };
        Form1->show();

        bool stayedOpen = true;
        QVERIFY(addRecordInEditor(
            floor,
            [&] {
                proxy.refuseConnections(serverOutOfReach);
                proxy.cutAfterReply("COMMIT");
            },
            [&] { stayedOpen = Form11->isVisible(); }));
        QCOMPARE(proxy.cuts(), 1);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.smena").toInt(), 1);
        QVERIFY(!program.messages.shown().isEmpty());
        QCOMPARE(program.messages.shown().first().text, save_messages::kMayBeWritten);
        QVERIFY2(!stayedOpen, "the editor stays open for the same record again");
        Form1->hide();
    }

    // A write of its own (a worker taken off the list) whose reply is lost while no new
    // session opens: the box says the change may have been written.
    void writeOfItsOwnUnknown() {
        ProgramFixture program;
        list_openers::addWorker(program.db, QStringLiteral("Иванов"));
        CuttingProxy proxy(serverHost());
        connectThrough(proxy, program.db);
        list_openers::openFromMenu(Form5);
        list_openers::clickRow(Form5, 0);

        proxy.refuseConnections(true);
        proxy.cutAfterReply("DELETE 1");
        QTest::mouseClick(Form5->Button3, Qt::LeftButton);   // "Удалить", answered Yes
        QCOMPARE(proxy.cuts(), 1);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.person").toInt(), 0);
        QVERIFY(!program.messages.shown().isEmpty());
        QVERIFY(isStandardError(program.messages.last()));
        QVERIFY2(program.messages.last().text.contains(QStringLiteral("изменение могло быть записано")),
                 qPrintable(program.messages.last().text));
        proxy.refuseConnections(false);
        list_openers::closeAfter(Form5);
    }

    // A read whose reply was lost is simply asked again.
    void readAskedAgain() {
        ProgramFixture program;
        list_openers::addWorker(program.db, QStringLiteral("Иванов"));
        list_openers::addWorker(program.db, QStringLiteral("Петров"));
        CuttingProxy proxy(serverHost());
        connectThrough(proxy, program.db);

        proxy.cutAfterReply("SELECT 2");
        list_openers::openFromMenu(Form5);
        QCOMPARE(proxy.cuts(), 1);
        QCOMPARE(program.messages.texts(), QStringList());
        QCOMPARE(Form5->dataset().recordCount(), 2);
        list_openers::closeAfter(Form5);
    }

    // Inside a transaction a lost reply ends the transaction: the server rolls it back.
    // Its first statement is tried again in a new one and is there once.
    void transactionNotRepeated() {
        ProgramFixture program;
        CuttingProxy proxy(serverHost());
        connectThrough(proxy, program.db);
        Connection& connection = DataModule6->ADO_DB;

        proxy.cutAfterReply("INSERT 0 1");
        QVERIFY_SQL({
            Transaction tx(connection);
            connection.exec(QStringLiteral("insert into accounts_dep.vid_oper (vid) values ('Сварка')"), {}, "test");
            tx.commit();
        });
        QCOMPARE(proxy.cuts(), 1);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.vid_oper where vid = 'Сварка'").toInt(), 1);

        // A later statement's reply lost: the transaction is gone with its session and
        // the program says so; nothing of it is written.
        proxy.cutAfterReply("UPDATE 1");
        bool refused = false;
        try {
            Transaction tx(connection);
            connection.exec(QStringLiteral("insert into accounts_dep.vid_oper (vid) values ('Резка')"), {}, "test");
            connection.exec(QStringLiteral("update accounts_dep.vid_oper set vid = 'Гибка' where vid = 'Резка'"), {}, "test");
            tx.commit();
        } catch (const DbError&) {
            refused = true;
        }
        QCOMPARE(proxy.cuts(), 2);
        QVERIFY(refused);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.vid_oper where vid in ('Резка', 'Гибка')").toInt(), 0);
    }
};

QTEST_MAIN(LostRepliesTest)
#include "tst_lost_replies.moc"

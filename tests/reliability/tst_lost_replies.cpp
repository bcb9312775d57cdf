#include "rules/connection_string.h"
#include "core/data_module.h"
#include "core/db_error.h"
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

bool isStandardError(const msg::Shown& box) {
    return box.caption == msg::standardErrorCaption() && box.icon == QMessageBox::Critical;
}

// What is added through a list's editor, as a person adds it.
enum class Addition { Worker, OperationType };

ReferenceList* listOf(Addition addition) {
    return addition == Addition::Worker ? static_cast<ReferenceList*>(Form5) : Form8;
}

void add(Addition addition, const QString& name) {
    ReferenceList* list = listOf(addition);
    list_openers::onEditor([&](QDialog* editor) {
        auto* field = editor->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        QVERIFY(field);
        list_openers::typeText(field, name);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    QTest::mouseClick(list->Button1, Qt::LeftButton);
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
    void writeNotRepeated_data() {
        QTest::addColumn<Addition>("addition");
        QTest::newRow("worker") << Addition::Worker;
        QTest::newRow("operation type") << Addition::OperationType;
    }
    void writeNotRepeated() {
        QFETCH(Addition, addition);
        ProgramFixture program;
        CuttingProxy proxy(serverHost());
        connectThrough(proxy, program.db);
        list_openers::openFromMenu(listOf(addition));
        const QString name = QStringLiteral("Потерянный ответ");

        proxy.cutAfterReply("INSERT 0 1");
        add(addition, name);
        QCOMPARE(proxy.cuts(), 1);
        QCOMPARE(countOf(program.db, addition, name), 1);
        QCOMPARE(program.messages.shown().size(), 1);
        QVERIFY2(isStandardError(program.messages.last()), qPrintable(program.messages.last().text));
        QVERIFY2(program.messages.last().text.contains(QStringLiteral("могло быть записано")),
                 qPrintable(program.messages.last().text));

        // The connection works again, for writes too.
        program.messages.clear();
        add(addition, name + QStringLiteral(" 2"));
        QCOMPARE(program.messages.texts(), QStringList());
        QCOMPARE(countOf(program.db, addition, name + QStringLiteral(" 2")), 1);
        list_openers::closeAfter(listOf(addition));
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

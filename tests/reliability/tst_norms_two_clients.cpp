#include "core/data_module.h"
#include "windows/forms.h"
#include "fault_support.h"
#include "floor_rows.h"
#include "program_fixture.h"
#include "reference/norm_grid.h"
#include "reference/norms_window.h"
#include "reference/operation_list.h"
#include "../reference/list_openers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace testing;
using namespace reliability;

namespace {

// The floor's one operation with two norms: 100 pieces at 7 with no bonus, 200 at 6.
struct TwoNorms {
    Floor floor;
    int first;
    int second;
    explicit TwoNorms(TestDatabase& db)
        : floor(db, 1, 1), first(floor.norms.at(0)),
          second(db.scalar("insert into accounts_dep.norm (o_id, norma, prize, price) values (:o, 200, 0, 6) returning id",
                           {{"o", floor.operations.at(0)}})
                     .toInt()) {}
    int operation() const { return floor.operations.at(0); }
};

// The norms window over the operation, opened as the operations list opens it (shown
// without blocking, so the test can click into it).
void openNorms(int operation) {
    list_openers::openFromMenu(Form4);
    QVERIFY(DataModule6->Oper.locate(QStringLiteral("id"), operation));
    Form22->norm.close();
    Form22->norm.setParam(QStringLiteral("o_id"), operation);
    QVERIFY_SQL(Form22->norm.open());
    Form22->show();
}

void clickCell(int row, int column) {
    NormGrid* grid = Form22->DBGrid1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, column)).center());
}

// Types into a cell of the grid and leaves it with Tab, which stores the row.
void typeIntoCell(int row, int column, const QString& text) {
    NormGrid* grid = Form22->DBGrid1;
    clickCell(row, column);
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : grid->findChildren<QLineEdit*>(QStringLiteral("InplaceEditor")))
        if (open->isVisible())
            editor = open;
    QVERIFY2(editor, "no cell editor opened");
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Tab);
}

int normsOf(TestDatabase& db, int operation) {
    return db.scalar("select count(*) from accounts_dep.norm where o_id = :o", {{"o", operation}}).toInt();
}

// Another client of this build deleting a norm, as its norms window does.
const QString kOtherClientDeletes = QStringLiteral(
    "with siblings as (select id from accounts_dep.norm"
    "                  where o_id = (select o_id from accounts_dep.norm where id = :id)"
    "                  order by id for update)"
    " delete from accounts_dep.norm where id = :id and (select count(*) from siblings) > 1");

}  // namespace

// Two clients at the norms of one operation: the operation keeps at least one norm,
// checked on the server's rows rather than on the rows a window read, and a stored
// row writes only the cell that was edited.
class NormsTwoClientsTest : public QObject {
    Q_OBJECT
private slots:
    // The window still shows two norms when the other client's deletion leaves one.
    void lastNormKept_data() {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("other client deleted first") << false;
        QTest::newRow("both delete at the same moment") << true;
    }
    void lastNormKept() {
        QFETCH(bool, atOnce);
        ProgramFixture program;
        const TwoNorms norms(program.db);
        openNorms(norms.operation());
        QCOMPARE(Form22->model()->storedRows(), 2);
        clickCell(1, 0);   // the second norm

        if (atOnce) {
            // The other client's deletion is under way when the window's starts.
            LockingClient other(program.db, {kOtherClientDeletes}, {{"id", norms.first}});
            other.commit({backendPid(DataModule6->ADO_DB)});
            QTest::mouseClick(Form22->Button2, Qt::LeftButton);   // "Удалить"
            QCOMPARE(other.finish(), QString());
        } else {
            program.db.exec("delete from accounts_dep.norm where id = :id", {{"id", norms.first}});
            QTest::mouseClick(Form22->Button2, Qt::LeftButton);
        }

        QCOMPARE(program.messages.texts(), QStringList());
        QCOMPARE(normsOf(program.db, norms.operation()), 1);
        QCOMPARE(program.db.scalar("select id from accounts_dep.norm where o_id = :o", {{"o", norms.operation()}}).toInt(),
                 norms.second);
        // The window shows what is left, and the operation is still listed with its price.
        QCOMPARE(Form22->model()->storedRows(), 1);
        QTest::mouseClick(Form22->Button1, Qt::LeftButton);   // "Сохранить"
        QVERIFY(DataModule6->Oper.locate(QStringLiteral("id"), norms.operation()));
        list_openers::closeAfter(Form4);
    }

    // The other client changed or deleted the norm after the window read it; the
    // window's user then changes its price.
    void editAfterOtherClient_data() {
        QTest::addColumn<QString>("otherClient");
        QTest::addColumn<bool>("gone");
        QTest::newRow("bonus changed") << "update accounts_dep.norm set prize = 15 where id = :id" << false;
        QTest::newRow("norm changed") << "update accounts_dep.norm set norma = 150 where id = :id" << false;
        QTest::newRow("norm deleted") << "delete from accounts_dep.norm where id = :id" << true;
    }
    void editAfterOtherClient() {
        QFETCH(QString, otherClient);
        QFETCH(bool, gone);
        ProgramFixture program;
        const TwoNorms norms(program.db);
        openNorms(norms.operation());
        const QString before = program.db.scalar("select to_jsonb(n) - 'price' from accounts_dep.norm n where id = :id",
                                                 {{"id", norms.first}}).toString();
        const int row = 0;   // norma 100, the first norm
        program.db.exec(otherClient, {{"id", norms.first}});
        const QString afterOther = program.db.scalar("select to_jsonb(n) - 'price' from accounts_dep.norm n where id = :id",
                                                     {{"id", norms.first}}).toString();
        QVERIFY(afterOther != before);

        typeIntoCell(row, 1, QStringLiteral("5,5"));   // "Цена"

        if (gone) {
            QCOMPARE(program.messages.texts(),
                     QStringList{QStringLiteral("Норматив удален другим пользователем, изменение не записано!")});
            QCOMPARE(normsOf(program.db, norms.operation()), 1);
        } else {
            QCOMPARE(program.messages.texts(), QStringList());
            QCOMPARE(program.db.scalar("select price from accounts_dep.norm where id = :id", {{"id", norms.first}})
                         .toDouble(),
                     5.5);
            // Everything but the price is as the other client left it.
            QCOMPARE(program.db.scalar("select to_jsonb(n) - 'price' from accounts_dep.norm n where id = :id",
                                       {{"id", norms.first}}).toString(),
                     afterOther);
        }
        QCOMPARE(program.db.scalar("select price from accounts_dep.norm where id = :id", {{"id", norms.second}}).toDouble(),
                 6.0);
        Form22->hide();
        list_openers::closeAfter(Form4);
    }
};

QTEST_MAIN(NormsTwoClientsTest)
#include "tst_norms_two_clients.moc"

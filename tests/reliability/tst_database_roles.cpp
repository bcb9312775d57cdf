/*
 * Crosses four database roles with six pieces of window work and checks that the server lets each
 * pair through or refuses it. roleWork_data lists the pairs; roleWork prepares the rows, connects
 * as a user of the role and hands the work to doWork, which drives the program's shared windows.
 * The verdict comes from the messages shown and from the database contents before and after the
 * work.
 */
#include "rules/connection_string.h"
#include "core/data_module.h"
#include "core/db_error.h"
#include "windows/forms.h"
#include "app/version_gate.h"
#include "fault_support.h"
#include "floor_rows.h"
#include "window_actions.h"
#include "workstation_user.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reference/worker_editor.h"
#include "reference/worker_list.h"
#include "timesheet/timesheet_window.h"
#include "workstation_user.h"
#include "../reference/list_openers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace testing;
using namespace reliability;

namespace {

// The prepared record, the journal's current day and the time sheet's month all use this date, so
// the windows open on the row the test put in.
const QDate kDay(2026, 3, 10);

// What a workstation does, through its windows.
enum class Work { OpenJournal, AddRecord, AcceptRecord, AddWorker, RebuildMonth, ReadTimeSheet };

void showJournal() {
    // As the login leaves them: every record is listed.
    for (int shift = 1; shift <= 4; ++shift)
        DataModule6->shiftDataset(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
    Form1->today = [] { return kDay; };
    Form1->show();
    Form1->CBox1->setChecked(false);
}

void doWork(Work work, const Floor& floor) {
    switch (work) {
    case Work::OpenJournal:
        showJournal();
        QTest::mouseClick(Form1->Button8, Qt::LeftButton);   // "Обновить"
        break;
    case Work::AddRecord:
        showJournal();
        QVERIFY2(addRecordInEditor(floor), "the record editor did not open");
        break;
    case Work::AcceptRecord: {
        showJournal();
        // visualRect answers in viewport coordinates, so the clicks go to the viewport. Row 0 is
        // the record that roleWork added.
        DataGrid* grid = Form1->DBGrid2;
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        break;
    }
    case Work::AddWorker:
        list_openers::openFromMenu(Form5);
        // The handler is set before Button1 is clicked, because a modal editor holds that click
        // until it closes.
        list_openers::onEditor([](QDialog*) {
            list_openers::typeText(Form2->Edit1, QStringLiteral("Новиков"));
            QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(Form5->Button1, Qt::LeftButton);
        list_openers::closeAfter(Form5);
        break;
    case Work::RebuildMonth:
    case Work::ReadTimeSheet:
        // The box counts months from 0, so March, month 3, is index 2. Reading and rebuilding
        // share these steps; only rebuilding clicks Button1.
        Form19->ComboBox1->setCurrentIndex(kDay.month() - 1);
        Form19->selectYear(kDay.year());
        Form19->ComboBox1Change();
        Form19->show();
        if (work == Work::RebuildMonth)
            QTest::mouseClick(Form19->Button1, Qt::LeftButton);   // "Перестроить"
        Form19->hide();
        break;
    }
}

}  // namespace

// QTest keeps column values in QVariant, so addColumn and QFETCH need the type declared here.
Q_DECLARE_METATYPE(Work)

// The database guards the data whatever a client offers: each workstation's database
// user, a member of its role's group role, does its role's work through the windows,
// and a write its role may not make is refused by the server (here forced through
// windows that the role's login would have disabled) with the standard error box,
// leaving nothing written.
class DatabaseRolesTest : public QObject {
    Q_OBJECT
private slots:
    void roleWork_data() {
        QTest::addColumn<QString>("groupRole");
        QTest::addColumn<Work>("work");
        QTest::addColumn<bool>("allowed");
        const struct {
            const char* role;
            QList<Work> allowed;
        } roles[] = {
            {"piecework_economist", {Work::OpenJournal, Work::ReadTimeSheet}},
            {"piecework_foreman", {Work::OpenJournal, Work::AddRecord, Work::ReadTimeSheet}},
            {"piecework_warehouse", {Work::OpenJournal, Work::AcceptRecord, Work::ReadTimeSheet}},
            {"piecework_administrator",
             {Work::OpenJournal, Work::AddRecord, Work::AcceptRecord, Work::AddWorker, Work::RebuildMonth,
              Work::ReadTimeSheet}},
        };
        const std::pair<const char*, Work> works[] = {
            {"open the journal", Work::OpenJournal}, {"add a record", Work::AddRecord},
            {"accept a record", Work::AcceptRecord}, {"add a worker", Work::AddWorker},
            {"rebuild the month", Work::RebuildMonth}, {"read the time sheet", Work::ReadTimeSheet}};
        // Four roles by six works give 24 rows. Adding 10 skips "piecework_", so a row reads
        // "foreman: add a record". A work absent from a role's list, such as AddRecord for the
        // economist, gets allowed = false.
        for (const auto& role : roles)
            for (const auto& [name, work] : works)
                QTest::addRow("%s: %s", role.role + 10, name) << QString::fromLatin1(role.role) << work
                                                              << role.allowed.contains(work);
    }
    void roleWork() {
        QFETCH(QString, groupRole);
        QFETCH(Work, work);
        QFETCH(bool, allowed);
        // Declared before the fixture and so destroyed after it: the user outlives the program.
        WorkstationUser user(groupRole);
        ProgramFixture program;
        const Floor floor(program.db, 2, 1);
        addRecord(program.db, floor, 1, 0, kDay, 1, 6);   // the other worker's, not yet accepted
        connectAs(user, program.db);

        // Every workstation registers its build.
        app::versionGate();
        // The messages are not cleared after this, so an empty list here means that the first box
        // found below came from doWork.
        QCOMPARE(program.messages.texts(), QStringList());
        QCOMPARE(program.db.scalar("select d from accounts_dep.ver").toInt(), 20261220);

        // Taken after the version gate, so that whatever the gate writes does not count as a
        // change made by the work.
        const QMap<QString, QString> before = databaseContents(program.db);
        doWork(work, floor);
        const QMap<QString, QString> after = databaseContents(program.db);
        // An allowed write must change the database and an allowed read must not: for OpenJournal
        // writes is false, so after has to equal before.
        const bool writes = work != Work::OpenJournal && work != Work::ReadTimeSheet;
        if (allowed) {
            QVERIFY2(program.messages.texts().isEmpty(), qPrintable(program.messages.texts().join(" | ")));
            QCOMPARE(after != before, writes);
        } else {
            // A failed QVERIFY leaves the test, so first() below is not reached on an empty list.
            QVERIFY(!program.messages.shown().isEmpty());
            QVERIFY2(isStandardError(program.messages.shown().first()), qPrintable(program.messages.texts().join(" | ")));
            QVERIFY2(program.messages.shown().first().text.contains(QStringLiteral("permission denied")),
                     qPrintable(program.messages.shown().first().text));
            QVERIFY2(after == before, qPrintable(changedTables(before, after).join(", ")));
        }
    }
};

QTEST_MAIN(DatabaseRolesTest)
#include "tst_database_roles.moc"

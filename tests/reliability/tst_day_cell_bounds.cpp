#include "core/data_module.h"
#include "core/db_error.h"
#include "windows/forms.h"
#include "fault_support.h"
#include "floor_rows.h"
#include "program_fixture.h"
#include "timesheet/timesheet_window.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace testing;
using namespace reliability;

namespace {

const QDate kDay(2026, 3, 10);

// The month's time sheet rebuilt through its window, as a person does.
void rebuildMonth(const QDate& day) {
    Form19->ComboBox1->setCurrentIndex(day.month() - 1);
    Form19->selectYear(day.year());
    QVERIFY_SQL(Form19->ComboBox1Change());
    Form19->show();
    QTest::mouseClick(Form19->Button1, Qt::LeftButton);   // "Перестроить"
    Form19->hide();
}

}  // namespace

// Hours written by another tool straight into the records: the server takes only
// what a time sheet day cell can hold, so the month's rebuild always goes through.
class DayCellBoundsTest : public QObject {
    Q_OBJECT
private slots:
    void recordHoursAsStored_data() {
        QTest::addColumn<int>("hours");
        QTest::addColumn<bool>("stored");
        QTest::newRow("none") << 0 << true;
        QTest::newRow("a whole day") << 24 << true;
        QTest::newRow("more than a day") << 25 << false;
        QTest::newRow("beyond a day cell") << 40000 << false;
        QTest::newRow("negative") << -1 << false;
    }
    void recordHoursAsStored() {
        QFETCH(int, hours);
        QFETCH(bool, stored);
        ProgramFixture program;
        const Floor floor(program.db, 1, 3);
        // The worker's other records of the day are full days as well: their sum is the
        // largest a day cell gets from records a floor can have.
        for (int operation = 1; operation < 3; ++operation)
            addRecord(program.db, floor, 0, operation, kDay, 1, 24);
        try {
            addRecord(program.db, floor, 0, 0, kDay, 1, hours);
            QVERIFY2(stored, "the server stored hours that no day has");
        } catch (const DbError& e) {
            QVERIFY2(!stored, qPrintable(e.text()));
            QCOMPARE(e.sqlState(), QStringLiteral("23514"));   // check violation
        }

        rebuildMonth(kDay);
        QCOMPARE(program.messages.texts(), QStringList());
        QCOMPARE(timeSheetFaults(program.db), QStringList());
        QCOMPARE(program.db.scalar("select d10 from accounts_dep.h_tabel where w_id = :w", {{"w", floor.workers.at(0)}})
                     .toInt(),
                 48 + (stored ? hours : 0));
    }
};

QTEST_MAIN(DayCellBoundsTest)
#include "tst_day_cell_bounds.moc"

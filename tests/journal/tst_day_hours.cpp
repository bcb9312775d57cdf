/*
 * Checks that recomputing a worker's day cell gives the sum of the matching records, and that a
 * missing time sheet row is inserted or left alone as the caller asks. Each test starts a
 * ProgramFixture, seeds workers, a product and an operation through makeFloor, then calls
 * day_hours on the shared DataModule6 and looks at the outcome. The table-driven test covers the
 * sums and both missing-row modes. The others cover a repeated insert, a rolled back caller and a
 * failing query.
 */
#include "core/data_module.h"
#include "core/db_error.h"
#include "timesheet/day_hours.h"
#include "test_floor.h"
#include "program_fixture.h"

#include <QtTest>

using namespace testing;
using namespace test_floor;
using day_hours::MissingRow;

// QFETCH and addColumn carry the enum through QVariant, which needs this declaration at global
// scope, ahead of its first use in the class.
Q_DECLARE_METATYPE(MissingRow)

// The day hours recomputation: one day cell of a worker's time sheet row follows the
// summed hours of the worker's records of that date and shift.
class DayHoursTest : public QObject {
    Q_OBJECT

    struct Floor {
        int worker = 0;
        int other = 0;
        int product = 0;
        int operation = 0;
    };

    static Floor makeFloor(TestDatabase& db) {
        Floor f;
        f.worker = addWorker(db, QStringLiteral("Иванов И.И."));
        f.other = addWorker(db, QStringLiteral("Петров П.П."));
        f.product = addProduct(db, QStringLiteral("ПР-100"));
        // Takes the product's id, so the product has to be inserted first.
        f.operation = addNormedOperation(db, QStringLiteral("Сварка"), 0, f.product);
        return f;
    }

    // Records that must not count: the worker's other shift and other day, and another
    // worker on the same date and shift.
    static void addNoise(TestDatabase& db, const Floor& f, const QDate& date, int shift) {
        // Shift 1 gets its noise in shift 2; shifts 2, 3 and 4 get it in shift 1.
        const int otherShift = shift == 1 ? 2 : 1;
        addRecord(db, {.date = date, .shift = otherShift, .worker = f.worker, .product = f.product,
                       .operation = f.operation, .time = 4});
        // The day before, or the day after when the date is the 1st, so the noise stays in the
        // same month and thus concerns the same time sheet row: March 31 gives March 30.
        addRecord(db, {.date = date.addDays(date.day() == 1 ? 1 : -1), .shift = shift, .worker = f.worker,
                       .product = f.product, .operation = f.operation, .time = 5});
        addRecord(db, {.date = date, .shift = shift, .worker = f.other, .product = f.product,
                       .operation = f.operation, .time = 6});
    }

private slots:
    void recompute_data() {
        QTest::addColumn<MissingRow>("missing");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("rowExists");
        QTest::addColumn<QList<int>>("recordHours");
        QTest::addColumn<int>("cell");   // -1: the worker has no row afterwards

        const QDate mid(2026, 3, 15);
        const QDate last(2026, 3, 31);
        QTest::newRow("update, one record") << MissingRow::LeaveAlone << mid << 1 << true << QList<int>{8} << 8;
        QTest::newRow("update, two records summed") << MissingRow::LeaveAlone << mid << 2 << true << QList<int>{8, 3} << 11;
        QTest::newRow("update, no record left gives 0") << MissingRow::LeaveAlone << mid << 3 << true << QList<int>{} << 0;
        QTest::newRow("update, last day of the month") << MissingRow::LeaveAlone << last << 4 << true << QList<int>{2} << 2;
        QTest::newRow("update, no row writes nothing") << MissingRow::LeaveAlone << mid << 1 << false << QList<int>{8} << -1;
        QTest::newRow("insert, makes the row") << MissingRow::Insert << mid << 1 << false << QList<int>{8, 1} << 9;
        QTest::newRow("insert, existing row keeps its other days") << MissingRow::Insert << last << 2 << true << QList<int>{6} << 6;
    }
    void recompute() {
        QFETCH(MissingRow, missing);
        QFETCH(QDate, date);
        QFETCH(int, shift);
        QFETCH(bool, rowExists);
        QFETCH(QList<int>, recordHours);
        QFETCH(int, cell);

        ProgramFixture program;
        const Floor f = makeFloor(program.db);
        addNoise(program.db, f, date, shift);
        // The loop index becomes the colour because two records alike in worker, operation,
        // product, date, shift and colour count as one record. Hours {8, 3} are stored with
        // colours 0 and 1.
        for (int i = 0; i < recordHours.size(); ++i)
            addRecord(program.db, {.date = date, .shift = shift, .worker = f.worker, .product = f.product,
                                   .operation = f.operation, .time = recordHours[i], .color = i});
        const int otherDays = 5;
        if (rowExists)
            addTimeSheetRow(program.db, f.worker, shift, date, otherDays);

        QVERIFY_SQL(day_hours::recompute(*DataModule6, f.worker, shift, date, missing));

        QCOMPARE(dayCell(program.db, f.worker, shift, date), cell);
        if (cell >= 0) {
            // A seeded row holds 5 in its 31 day cells, the tested one included, so the 30 others
            // must still add up to 150. With records of 8 and 3 the month is 150 + 11 = 161;
            // adding to the old cell instead of replacing it would give 166. A newly inserted row
            // has 0 in its other days.
            const int untouched = rowExists ? otherDays * 30 : 0;
            QCOMPARE(monthHours(program.db, f.worker, shift, date), untouched + cell);
        }
        // The conditional applies to the whole "or": one row if it existed or was to be inserted,
        // otherwise none.
        QCOMPARE(timeSheetRows(program.db), rowExists || missing == MissingRow::Insert ? 1 : 0);
        // Control belongs to the shared data module, so recompute must not leave it open for the
        // next user.
        QVERIFY(!DataModule6->Control.isOpen());
    }

    // The insert variant run twice still leaves one row: the second run updates it.
    void insertTwiceKeepsOneRow() {
        ProgramFixture program;
        const Floor f = makeFloor(program.db);
        const QDate date(2026, 5, 6);
        addRecord(program.db, {.date = date, .shift = 1, .worker = f.worker, .product = f.product,
                               .operation = f.operation, .time = 3});
        QVERIFY_SQL(day_hours::recompute(*DataModule6, f.worker, 1, date, MissingRow::Insert));
        addRecord(program.db, {.date = date, .shift = 1, .worker = f.worker, .product = f.product,
                               .operation = f.operation, .time = 4, .color = 1});
        // The second run sums both records again, 3 + 4 = 7, rather than adding only the new one.
        QVERIFY_SQL(day_hours::recompute(*DataModule6, f.worker, 1, date, MissingRow::Insert));
        QCOMPARE(timeSheetRows(program.db), 1);
        QCOMPARE(dayCell(program.db, f.worker, 1, date), 7);
    }

    // Inside a transaction the write is the caller's: rolled back, nothing stays.
    void joinsTheCallersTransaction() {
        ProgramFixture program;
        const Floor f = makeFloor(program.db);
        const QDate date(2026, 5, 6);
        addRecord(program.db, {.date = date, .shift = 1, .worker = f.worker, .product = f.product,
                               .operation = f.operation, .time = 3});
        // The seeded 1 differs from the 3 recorded hours, so a write that outlived the rollback
        // would show.
        addTimeSheetRow(program.db, f.worker, 1, date, 1);
        {
            // The block ends without a commit, and leaving it rolls the transaction back. The cell
            // must therefore be read after the closing brace.
            Transaction transaction(DataModule6->ADO_DB);
            QVERIFY_SQL(day_hours::recompute(*DataModule6, f.worker, 1, date, MissingRow::LeaveAlone));
        }
        QCOMPARE(dayCell(program.db, f.worker, 1, date), 1);
    }

    void failureLeavesControlClosed() {
        ProgramFixture program;
        const Floor f = makeFloor(program.db);
        // Renaming the hours column makes the summing query fail on the server, which exercises
        // the error path without any records.
        program.db.exec(QStringLiteral("alter table accounts_dep.smena rename column time to hours"));
        QVERIFY_THROWS_EXCEPTION(DbError, day_hours::summedHours(*DataModule6, f.worker, 1, QDate(2026, 5, 6)));
        QVERIFY(!DataModule6->Control.isOpen());
    }
};

// The moc include has to follow because a class with Q_OBJECT is defined in this source file
// rather than in a header.
QTEST_MAIN(DayHoursTest)
#include "tst_day_hours.moc"

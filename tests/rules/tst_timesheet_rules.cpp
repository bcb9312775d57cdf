/*
 * Checks the calendar and cell-look rules of the time sheet without any window. The fixed tables
 * pin down known months and looks, while the calendar sweep compares the weekend rule with QDate
 * over many years. Months are passed as 1 to 12, and the first weekday of a month is the value
 * from which the weekend rule works out every later day.
 */
#include "rules/timesheet_rules.h"

#include <QDate>
#include <QtTest>

using timesheet::CellLook;
using timesheet::DayColumn;
using timesheet::Ink;

// Makes both types known to Qt's meta-type system, which addColumn and QFETCH use to carry values.
// The macro belongs at global scope, ahead of the first use.
Q_DECLARE_METATYPE(DayColumn)
Q_DECLARE_METATYPE(CellLook)

class TestTimesheetRules : public QObject {
    Q_OBJECT
private slots:
    void dayColumns_data();
    void dayColumns();
    void weekendRuleMatchesTheCalendar();
    void cellLooks_data();
    void cellLooks();
    void years();
};

// The first weekday counts from Sunday as 1 to Saturday as 7: January 2023 starts on a Sunday and
// gives 1, April 2023 on a Saturday and gives 7. QDate counts differently, from Monday as 1, so
// the two numbers must not be mixed.
void TestTimesheetRules::dayColumns_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("firstWeekday");
    QTest::addColumn<QList<int>>("weekends");
    QTest::addColumn<int>("lastDay");

    QTest::newRow("April 2023 starts on a Saturday")
        << 4 << 2023 << 7 << QList<int>{1, 2, 8, 9, 15, 16, 22, 23, 29, 30} << 30;
    QTest::newRow("leap February 2024") << 2 << 2024 << 5 << QList<int>{3, 4, 10, 11, 17, 18, 24, 25} << 29;
    QTest::newRow("February 2023") << 2 << 2023 << 4 << QList<int>{4, 5, 11, 12, 18, 19, 25, 26} << 28;
    QTest::newRow("January 2023 starts on a Sunday")
        << 1 << 2023 << 1 << QList<int>{1, 7, 8, 14, 15, 21, 22, 28, 29} << 31;
}

void TestTimesheetRules::dayColumns() {
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, firstWeekday);
    QFETCH(QList<int>, weekends);
    QFETCH(int, lastDay);

    QCOMPARE(timesheet::firstWeekday(month, year), firstWeekday);
    QCOMPARE(timesheet::daysInMonth(month, year), lastDay);
    // The loop runs to 31 in every month because days past the end have a kind of their own: in
    // February 2023, days 29 to 31 must come out as AfterMonthEnd.
    for (int day = 1; day <= 31; ++day) {
        const DayColumn expected = day > lastDay          ? DayColumn::AfterMonthEnd
                                   : weekends.contains(day) ? DayColumn::Weekend
                                                            : DayColumn::Weekday;
        // The day is the failure message, since the row name alone tells only the month.
        QVERIFY2(timesheet::dayColumn(month, year, day) == expected, qPrintable(QString::number(day)));
    }
}

void TestTimesheetRules::weekendRuleMatchesTheCalendar() {
    for (int year = 2007; year <= 2030; ++year)
        for (int month = 1; month <= 12; ++month) {
            const int w = timesheet::firstWeekday(month, year);
            for (int day = 1; day <= timesheet::daysInMonth(month, year); ++day) {
                // QDate gives 6 for Saturday and 7 for Sunday, while `w` uses the Sunday-first
                // count. For April 2023 `w` is 7, and days 1 and 2 must match QDate's 6 and 7.
                const int weekday = QDate(year, month, day).dayOfWeek();
                QCOMPARE(timesheet::isWeekend(w, day), weekday == 6 || weekday == 7);
            }
        }
}

// A look holds the ink, the bold flag and the green flag, in that order. Hours of 8 are bold, and
// the 9 and 12 rows add green. On a weekday 8 takes the window text ink, but 9 keeps the column's.
// Selection overrides the hours, so a selected 9 looks like a plain cell.
void TestTimesheetRules::cellLooks_data() {
    QTest::addColumn<int>("hours");
    QTest::addColumn<DayColumn>("column");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<CellLook>("look");

    QTest::newRow("0 on a weekday: silver") << 0 << DayColumn::Weekday << false << CellLook{Ink::Silver, false, false};
    QTest::newRow("0 on a weekend: stays red") << 0 << DayColumn::Weekend << false << CellLook{Ink::Column, false, false};
    QTest::newRow("0 after the month: hidden") << 0 << DayColumn::AfterMonthEnd << false
                                               << CellLook{Ink::Column, false, false};
    QTest::newRow("8 on a weekday: bold") << 8 << DayColumn::Weekday << false << CellLook{Ink::WindowText, true, false};
    QTest::newRow("8 on a weekend: bold red") << 8 << DayColumn::Weekend << false << CellLook{Ink::Column, true, false};
    QTest::newRow("9: bold on green") << 9 << DayColumn::Weekday << false << CellLook{Ink::Column, true, true};
    QTest::newRow("12 on a weekend: bold red on green") << 12 << DayColumn::Weekend << false
                                                        << CellLook{Ink::Column, true, true};
    QTest::newRow("5: as the column") << 5 << DayColumn::Weekday << false << CellLook{};
    QTest::newRow("5 on a weekend: as the column") << 5 << DayColumn::Weekend << false << CellLook{};
    QTest::newRow("selected 9: plain") << 9 << DayColumn::Weekday << true << CellLook{};
    QTest::newRow("selected 0: plain") << 0 << DayColumn::Weekday << true << CellLook{};
}

void TestTimesheetRules::cellLooks() {
    QFETCH(int, hours);
    QFETCH(DayColumn, column);
    QFETCH(bool, selected);
    QFETCH(CellLook, look);
    const CellLook got = timesheet::dayCellLook(hours, column, selected);
    // The fields are compared one by one so that a failure shows which differs; the ink is cast so
    // that QCOMPARE can print it as a number.
    QCOMPARE(static_cast<int>(got.ink), static_cast<int>(look.ink));
    QCOMPARE(got.bold, look.bold);
    QCOMPARE(got.moneyGreen, look.moneyGreen);
}

void TestTimesheetRules::years() {
    const QStringList years = timesheet::yearList(2026);
    // The list runs from 2007 to one year past the argument, so 2026 gives 2027 − 2007 + 1 = 21
    // entries.
    QCOMPARE(years.first(), QStringLiteral("2007"));
    QCOMPARE(years.last(), QStringLiteral("2027"));
    QCOMPARE(years.size(), 21);
    QCOMPARE(timesheet::nearestYearIndex(years, 2023), years.indexOf("2023"));
    // Years outside the list clamp to its nearer end: 2005 gives index 0 and 2040 gives 20. An
    // empty list has no valid index and gives -1.
    QCOMPARE(timesheet::nearestYearIndex(years, 2005), 0);
    QCOMPARE(timesheet::nearestYearIndex(years, 2040), years.size() - 1);
    QCOMPARE(timesheet::nearestYearIndex({}, 2023), -1);
    QCOMPARE(timesheet::monthNames().size(), 12);
    // The name list is zero-based, so month 3 is at index 2.
    QCOMPARE(timesheet::monthNames()[2], QStringLiteral("Март"));
}

QTEST_GUILESS_MAIN(TestTimesheetRules)
#include "tst_timesheet_rules.moc"

/*
 * Table-driven checks of the closed-period rules: calendar dates go in, and the returned texts,
 * flags and dates are compared with fixed expectations. Qt Test fills a table from each slot
 * ending in _data and then runs the slot of the same name once per row, where QFETCH reads a
 * column by its name and type. The closing date itself counts as closed, and a null QDate means
 * that nothing is closed. The Russian texts are compared whole, so new wording in the rules needs
 * the same wording here.
 */
#include "rules/closed_period.h"

#include <QtTest>

// Where a closing date ends what may change: the days up to it, the months with one of
// those days, the reports whose days reach it, and the whole months the closing window
// moves it by.
class TestClosedPeriodRules : public QObject {
    Q_OBJECT
private slots:
    void reportNote_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");   // excluded, as the reports count
        QTest::addColumn<QDate>("closedUntil");
        QTest::addColumn<QString>("note");
        const QDate nov1(2026, 11, 1), dec1(2026, 12, 1);
        QTest::newRow("nothing closed") << nov1 << dec1 << QDate() << "";
        // The end is excluded, so the last day reported is 30 November. Closing on that day covers
        // the whole report, and the note needs no date.
        QTest::newRow("closed to the last day") << nov1 << dec1 << QDate(2026, 11, 30) << " (период закрыт)";
        QTest::newRow("closed to the day before the last")
            << nov1 << dec1 << QDate(2026, 11, 29) << " (период закрыт по 29.11.2026)";
        QTest::newRow("closed to the day before the first") << nov1 << dec1 << QDate(2026, 10, 31) << "";
        QTest::newRow("closed on the first day") << nov1 << dec1 << nov1 << " (период закрыт по 01.11.2026)";
        QTest::newRow("closed past the period") << nov1 << dec1 << QDate(2027, 1, 31) << " (период закрыт)";
    }
    void reportNote() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, closedUntil);
        QFETCH(QString, note);
        QCOMPARE(closed_period::reportNote(from, to, closedUntil), note);
        // The status is held only to being empty exactly when the note is; its wording is not
        // compared.
        QCOMPARE(closed_period::reportStatus(from, to, closedUntil).isEmpty(), note.isEmpty());
    }

    void months_data() {
        QTest::addColumn<QDate>("closedUntil");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("hasClosedDay");
        QTest::newRow("the closed month") << QDate(2026, 11, 30) << 11 << 2026 << true;
        QTest::newRow("the month after") << QDate(2026, 11, 30) << 12 << 2026 << false;
        // One closed day is enough: 1 December counts although the other thirty days are open.
        QTest::newRow("a month closed in part") << QDate(2026, 12, 1) << 12 << 2026 << true;
        QTest::newRow("a year before") << QDate(2026, 1, 31) << 12 << 2025 << true;
        QTest::newRow("nothing closed") << QDate() << 1 << 2000 << false;
        // QDate has no year 0, so this month forms no date and must not count as an early, closed
        // one.
        QTest::newRow("no year chosen") << QDate(2026, 11, 30) << 11 << 0 << false;
    }
    void months() {
        QFETCH(QDate, closedUntil);
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(bool, hasClosedDay);
        QCOMPARE(closed_period::hasClosedDay(month, year, closedUntil), hasClosedDay);
    }

    // The window closes up to a month's last day and reopens the whole last closed
    // month, also when the date stands inside a month.
    void closingWindowDates_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("closing");
        QTest::addColumn<QDate>("reopening");
        QTest::newRow("end of November") << QDate(2026, 11, 30) << QDate(2026, 11, 30) << QDate(2026, 10, 31);
        QTest::newRow("February of a leap year") << QDate(2028, 2, 3) << QDate(2028, 2, 29) << QDate(2028, 1, 31);
        // The month before January lies in the previous year, so both the month and the year have
        // to step back.
        QTest::newRow("January") << QDate(2027, 1, 15) << QDate(2027, 1, 31) << QDate(2026, 12, 31);
    }
    void closingWindowDates() {
        QFETCH(QDate, day);
        QFETCH(QDate, closing);
        QFETCH(QDate, reopening);
        QCOMPARE(closed_period::closingDateOf(day), closing);
        QCOMPARE(closed_period::reopeningDateOf(day), reopening);
    }

    void refusalWritesTheDateDayFirst() {
        QCOMPARE(closed_period::refusal(QDate(2026, 11, 30)), QStringLiteral("Период по 30.11.2026 закрыт, изменение невозможно"));
        // A single-digit day and month keep their leading zero.
        QCOMPARE(closed_period::notice(QDate(2027, 1, 5)), QStringLiteral("Период по 05.01.2027 закрыт"));
    }
};

QTEST_MAIN(TestClosedPeriodRules)
#include "tst_closed_period_rules.moc"

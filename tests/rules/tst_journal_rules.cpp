/*
 * Checks three small rules that depend only on their arguments: which dates are days off, which
 * marks count as accepted and what a toggle turns them into, and which period covers the month
 * before a given day. No clock is read, as today's date is passed in, so the results do not depend
 * on when the tests run.
 */
#include "rules/journal_rules.h"

#include <QtTest>

// The journal's day-off, acceptance and opening rules, without windows or server.
class JournalRulesTest : public QObject {
    Q_OBJECT
private slots:
    void weekend_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("weekend");
        QTest::newRow("Friday") << QDate(2026, 12, 18) << false;
        QTest::newRow("Saturday") << QDate(2026, 12, 19) << true;
        QTest::newRow("Sunday") << QDate(2026, 12, 20) << true;
        QTest::newRow("Monday") << QDate(2026, 12, 21) << false;
    }
    void weekend() {
        QFETCH(QDate, date);
        QFETCH(bool, weekend);
        QCOMPARE(journal::isWeekend(date), weekend);
    }

    void marks_data() {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("toggled");
        QTest::newRow("ok") << "ok" << true << "no";
        // Two spellings count as accepted, but toggling writes only "no" and "ok": "да" becomes
        // "no", and a second toggle gives "ok", not "да" again.
        QTest::newRow("да") << "да" << true << "no";
        QTest::newRow("no") << "no" << false << "ok";
        QTest::newRow("empty") << "" << false << "ok";
        // Marks are compared exactly, without folding case or trimming blanks. A mark that is not
        // recognised counts as not accepted, so its toggle is "ok".
        QTest::newRow("other letter case") << "OK" << false << "ok";
        QTest::newRow("with blanks") << " ok" << false << "ok";
        QTest::newRow("other text") << "нет" << false << "ok";
    }
    void marks() {
        QFETCH(QString, mark);
        QFETCH(bool, accepted);
        QFETCH(QString, toggled);
        QCOMPARE(journal::isAcceptedMark(mark), accepted);
        QCOMPARE(journal::toggledMark(mark), toggled);
    }

    void previousMonth_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("mid-year") << QDate(2026, 7, 15) << QDate(2026, 6, 1) << QDate(2026, 7, 1);
        // The end is excluded, so on the first of a month it equals today: 1 March gives all of
        // February.
        QTest::newRow("first of month") << QDate(2026, 3, 1) << QDate(2026, 2, 1) << QDate(2026, 3, 1);
        // January reaches back into the previous year, and day 31 must not shift either bound from
        // the first of its month.
        QTest::newRow("January") << QDate(2026, 1, 31) << QDate(2025, 12, 1) << QDate(2026, 1, 1);
    }
    void previousMonth() {
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const journal::Period period = journal::previousMonth(today);
        QCOMPARE(period.from, from);
        QCOMPARE(period.to, to);
    }
};

QTEST_GUILESS_MAIN(JournalRulesTest)
#include "tst_journal_rules.moc"

/*
 * Tests how the compiler's date and time texts become the two numbers shown in the login caption.
 * A date turns into the decimal number yyyymmdd and a time into seconds since midnight.
 */
#include "rules/build_stamp.h"

#include <QtTest>

// The build stamp read from the compiler's date and time texts.
class BuildStampTest : public QObject {
    Q_OBJECT
private slots:
    void date_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("date");
        // The compiler pads a single-digit day with a blank, which has to count as a leading zero:
        // 02, not 2.
        QTest::newRow("single-digit day after a blank") << QByteArray("Feb  2 2023") << 20230202;
        QTest::newRow("January") << QByteArray("Jan 31 2024") << 20240131;
        // Months with letters in common make sure that enough of the name is looked at to tell
        // them apart.
        QTest::newRow("June shares the n with January") << QByteArray("Jun 15 2022") << 20220615;
        QTest::newRow("March") << QByteArray("Mar 10 2023") << 20230310;
        QTest::newRow("April shares the r with March") << QByteArray("Apr  1 2023") << 20230401;
        QTest::newRow("May") << QByteArray("May 20 2023") << 20230520;
        QTest::newRow("July") << QByteArray("Jul  4 2023") << 20230704;
        QTest::newRow("August") << QByteArray("Aug 30 2023") << 20230830;
        QTest::newRow("September") << QByteArray("Sep  9 2023") << 20230909;
        QTest::newRow("October") << QByteArray("Oct 12 2023") << 20231012;
        QTest::newRow("November") << QByteArray("Nov 11 2023") << 20231111;
        QTest::newRow("December, the month no rule names") << QByteArray("Dec 25 2026") << 20261225;
        // Each unreadable part falls back on its own, year to 1900, month and day to 01; the rows
        // below lose one part at a time.
        QTest::newRow("unknown date") << QByteArray("??? ?? ????") << 19000101;
        QTest::newRow("unknown month only") << QByteArray("??? 14 2023") << 20230114;
        QTest::newRow("unknown day only") << QByteArray("Oct ?? 2023") << 20231001;
        QTest::newRow("unknown year only") << QByteArray("Oct 14 ????") << 19001014;
        QTest::newRow("no text at all") << QByteArray("") << 19000101;
    }
    void date() {
        QFETCH(QByteArray, text);
        QFETCH(int, date);
        QCOMPARE(app::buildDate(std::string_view(text.constData(), text.size())), date);
    }

    void time_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("time");
        // 32400 + 1140 + 3 = 33543, the same number that the caption test shows after the date.
        QTest::newRow("morning") << QByteArray("09:19:03") << 9 * 3600 + 19 * 60 + 3;
        QTest::newRow("midnight") << QByteArray("00:00:00") << 0;
        QTest::newRow("last second of the day") << QByteArray("23:59:59") << 86399;
        QTest::newRow("noon") << QByteArray("12:00:00") << 43200;
        QTest::newRow("unknown time") << QByteArray("??:??:??") << 0;
        QTest::newRow("no text at all") << QByteArray("") << 0;
    }
    void time() {
        QFETCH(QByteArray, text);
        // An unknown or empty time gives 0, the same value as midnight.
        QFETCH(int, time);
        QCOMPARE(app::buildTime(std::string_view(text.constData(), text.size())), time);
    }

    void caption() {
        QCOMPARE(app::loginCaption({20230202, 33543}), QStringLiteral("Авторизация (build: 20230202.33543)"));
    }
};

QTEST_GUILESS_MAIN(BuildStampTest)
#include "tst_build_stamp.moc"

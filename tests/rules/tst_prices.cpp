/*
 * Table-driven checks of the price arithmetic, the price text, the trimming of zeros and the
 * operation text. Qt Test runs each slot ending in `_data` first and then calls its partner once
 * per row. QFETCH finds a column by name and type, so a column renamed or retyped in one slot must
 * change in the other too. The rows share no state.
 */
#include "rules/number_value.h"
#include "rules/operation_text.h"
#include "rules/prices.h"

#include <QtTest>

// Piece prices and the operation text of a record: pure rules, no window, no server.
class PricesTest : public QObject {
    Q_OBJECT
private slots:
    // The factors multiply the base price of 7: a day off doubles it, shift 3 takes 1.2 times and
    // shift 4 takes 1.5 times. They stack, so a day off gives 7 × 2 × 1.2 = 16.8 with shift 3 and
    // 7 × 2 × 1.5 = 21 with shift 4.
    void multipliers_data() {
        QTest::addColumn<bool>("dayOff");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("shown");
        QTest::newRow("working day, shift 1") << false << 1 << "7";
        QTest::newRow("working day, shift 2") << false << 2 << "7";
        QTest::newRow("day off, shift 2") << true << 2 << "14";
        QTest::newRow("shift 3") << false << 3 << "8,4";
        QTest::newRow("overtime") << false << 4 << "10,5";
        QTest::newRow("day off, shift 3") << true << 3 << "16,8";
        QTest::newRow("day off, overtime") << true << 4 << "21";
        QTest::newRow("unknown shift adds nothing") << false << 7 << "7";
    }
    void multipliers() {
        QFETCH(bool, dayOff);
        QFETCH(int, shift);
        QFETCH(QString, shown);
        // Comparing the shown text checks both steps together, and the fixed Russian locale keeps
        // the expected comma independent of the machine.
        QCOMPARE(prices::priceText(prices::finalPrice(7, dayOff, shift), QLocale(QLocale::Russian)), shown);
    }

    // Halves go to the even neighbour, decided on the value scaled to 4 decimals.
    void rounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("7 x 1.2 is 8.4, not 8.3999") << 7 * 1.2 << 8.4;
        // A decimal like 0.12345 has no exact binary form, so the tie appears only after scaling:
        // 0.12345 becomes 1234.5 and goes to 1234, while 0.00135 becomes 13.5 and goes to 14.
        QTest::newRow("half down to even") << 0.12345 << 0.1234;
        QTest::newRow("half up to even") << 0.00135 << 0.0014;
        QTest::newRow("half to even with an integer part") << 2.71825 << 2.7182;
        QTest::newRow("half up with an integer part") << 10.00015 << 10.0002;
        QTest::newRow("smallest half goes to zero") << 0.00005 << 0.0;
        QTest::newRow("more than half") << 1.23456 << 1.2346;
        QTest::newRow("whole number") << 21.0 << 21.0;
    }
    void rounding() {
        QFETCH(double, value);
        QFETCH(double, rounded);
        // QCOMPARE lets doubles differ by a relative 1e-12 or so, far below one step in the fourth
        // decimal. An expected 0.0 gets no tolerance, so the smallest half must give exactly zero.
        QCOMPARE(prices::round4(value), rounded);
    }

    void text_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no trailing zeros") << 1.5 << "ru" << "1,5";
        QTest::newRow("whole number without separator") << 15.0 << "ru" << "15";
        QTest::newRow("zero") << 0.0 << "ru" << "0";
        QTest::newRow("four decimals at most") << 1.23456 << "ru" << "1,2346";
        QTest::newRow("no group separators") << 1234567.5 << "ru" << "1234567,5";
        QTest::newRow("the user's separator") << 8.4 << "en" << "8.4";
        // Rounding has to come before trimming: 2.99999 becomes 3.0000 and then loses its fraction
        // and separator.
        QTest::newRow("rounds to a whole number") << 2.99999 << "ru" << "3";
    }
    void text() {
        QFETCH(double, value);
        QFETCH(QString, language);
        QFETCH(QString, shown);
        QCOMPARE(prices::priceText(value, QLocale(language)), shown);
    }

    // The one trimming every number shown without its trailing zeros goes through.
    void trailingZeros_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("fraction zeros") << "12.500" << "12.5";
        QTest::newRow("all of the fraction") << "3.0000" << "3";
        // Without a decimal point the zeros are significant; cutting them would turn 1200 into 12.
        QTest::newRow("zeros of a whole number stay") << "1200" << "1200";
        QTest::newRow("negative zero") << "-0.000" << "0";
        QTest::newRow("negative") << "-0.250" << "-0.25";
        QTest::newRow("point alone") << "7." << "7";
        QTest::newRow("nothing to trim") << "0.125" << "0.125";
    }
    void trailingZeros() {
        QFETCH(QString, plain);
        QFETCH(QString, trimmed);
        QCOMPARE(numbers::withoutTrailingZeros(plain), trimmed);
    }

    void operationText_data() {
        QTest::addColumn<QString>("marka");
        QTest::addColumn<QString>("vid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("finished goods") << "СТ-100" << "Сборка" << 0 << "СТ-100; Сборка; Готовая продукция";
        QTest::newRow("blanks") << "СТ-100" << "Сборка" << 1 << "СТ-100; Сборка; Заготовки";
        QTest::newRow("names trimmed") << "  СТ-100 " << " Сборка  " << 1 << "СТ-100; Сборка; Заготовки";
    }
    void operationText() {
        QFETCH(QString, marka);
        QFETCH(QString, vid);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QCOMPARE(operation_text::compose(marka, vid, kind), text);
    }

    void paintOperation_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("paint");
        QTest::newRow("upper case") << "СТ-100; КРАСКА; Заготовки" << true;
        QTest::newRow("lower case") << "СТ-100; краска; Заготовки" << true;
        QTest::newRow("mixed case inside a word") << "СТ-100; ПоКрАсКа; Готовая продукция" << true;
        // The search covers the whole text, so a mark containing the word counts even when the
        // operation type is another one.
        QTest::newRow("in the mark") << "Краска-3; Сборка; Заготовки" << true;
        QTest::newRow("not paint") << "СТ-100; Сборка; Заготовки" << false;
        QTest::newRow("empty") << "" << false;
    }
    void paintOperation() {
        QFETCH(QString, text);
        QFETCH(bool, paint);
        QCOMPARE(operation_text::isPaintOperation(text), paint);
    }
};

// The rules need no window system, so a plain QCoreApplication is enough. The include after it
// brings in moc's output, which a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(PricesTest)
#include "tst_prices.moc"

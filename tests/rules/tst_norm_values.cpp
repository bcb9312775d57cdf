/*
 * Checks the reading of typed cell values and the writing of prices for the norms grid. parse
 * takes the column, the text and a locale, and returns either a value or an error message; the
 * column decides whether whole numbers or decimals are allowed. priceText and displayText give the
 * rounded form for the grid, and editText gives the full value that an editor starts from.
 */
#include "rules/norm_values.h"

#include <QtTest>

using norm_values::Column;

// How the norms grid reads typed values and shows prices, in a Russian locale.
class TestNormValues : public QObject {
    Q_OBJECT
    const QLocale ru{QLocale::Russian, QLocale::Russia};

private slots:
    void parse_data();
    void parse();
    void priceText_data();
    void priceText();
};

void TestNormValues::parse_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("value");  // invalid = refused
    // The columns go through the table as plain integers and are turned back into Column in
    // parse().
    const int norma = int(Column::Norma), price = int(Column::Price), prize = int(Column::Prize);
    QTest::newRow("norm") << norma << "120" << QVariant(120);
    QTest::newRow("norm with blanks around") << norma << " 7 " << QVariant(7);
    QTest::newRow("norm zero") << norma << "0" << QVariant(0);
    QTest::newRow("norm largest") << norma << "2147483647" << QVariant(2147483647);
    // One more than the largest signed 32-bit integer: it must be refused, not wrapped to a
    // negative norm.
    QTest::newRow("norm too large") << norma << "2147483648" << QVariant();
    QTest::newRow("norm negative") << norma << "-1" << QVariant();
    QTest::newRow("norm fraction") << norma << "1,5" << QVariant();
    QTest::newRow("norm grouped") << norma << "1 000" << QVariant();
    QTest::newRow("norm blank") << norma << "   " << QVariant();
    QTest::newRow("norm letters") << norma << "десять" << QVariant();
    QTest::newRow("bonus") << prize << "15" << QVariant(15);
    QTest::newRow("bonus with percent sign") << prize << "15%" << QVariant();
    QTest::newRow("price with comma") << price << "4,5" << QVariant(4.5);
    // A point is accepted beside the comma, although the Russian locale writes decimals with a
    // comma.
    QTest::newRow("price with point") << price << "4.5" << QVariant(4.5);
    QTest::newRow("price whole") << price << "7" << QVariant(7.0);
    QTest::newRow("price zero") << price << "0" << QVariant(0.0);
    QTest::newRow("price negative") << price << "-0,5" << QVariant();
    // A double holds this value easily; the limit is a rule for prices, and 1000000000 itself is
    // already outside it.
    QTest::newRow("price too large") << price << "1000000000" << QVariant();
    QTest::newRow("price overflowing") << price << "1e999" << QVariant();
    QTest::newRow("price infinity") << price << "inf" << QVariant();
    // NaN compares false with every bound, so a check for "below zero or above the limit" alone
    // would let it through.
    QTest::newRow("price not a number") << price << "nan" << QVariant();
    QTest::newRow("price two separators") << price << "4,5,1" << QVariant();
    QTest::newRow("price statement text") << price << "1; delete from accounts_dep.norm" << QVariant();
    // Checks that a very long input is refused with a short message; the size limit is tested in
    // parse().
    QTest::newRow("price pasted block") << price << QString(5000, u'9') << QVariant();
}

void TestNormValues::parse() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QVariant, value);
    const Column c = Column(column);
    const norm_values::Typed result = norm_values::parse(c, typed, ru);
    QCOMPARE(result.ok(), value.isValid());
    if (value.isValid()) {
        QCOMPARE(result.value, value);
        return;
    }
    // The message names the column and shows what was typed, cut short when long.
    QVERIFY2(result.error.contains(QStringLiteral("«%1»").arg(norm_values::title(c))), qPrintable(result.error));
    // Each text contains the empty string, so the check would prove nothing for blank input.
    // Twenty characters are enough for the rest, since a long text is cut in the message.
    if (!typed.trimmed().isEmpty())
        QVERIFY2(result.error.contains(typed.trimmed().left(20)), qPrintable(result.error));
    QVERIFY(result.error.size() < 200);
    // A title given by the caller takes the place of the column's own in the message.
    QVERIFY(norm_values::parse(c, typed, ru, QStringLiteral("min Цена")).error.contains(QStringLiteral("«min Цена»")));
}

void TestNormValues::priceText_data() {
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two decimals at least") << 4.5 << "4,50";
    QTest::newRow("third decimal when not zero") << 4.125 << "4,125";
    QTest::newRow("at most three decimals") << 4.12549 << "4,125";
    QTest::newRow("whole") << 12.0 << "12,00";
    QTest::newRow("zero") << 0.0 << "0,00";
    // The Russian locale would group this as 1 234,50 by default, so grouping has to be switched
    // off for prices.
    QTest::newRow("no group separator") << 1234.5 << "1234,50";
}

void TestNormValues::priceText() {
    QFETCH(double, price);
    QFETCH(QString, shown);
    QCOMPARE(norm_values::priceText(price, ru), shown);
    QCOMPARE(norm_values::displayText(Column::Price, price, ru), shown);
    // The editor starts from the full value, not the rounded display.
    QCOMPARE(ru.toDouble(norm_values::editText(Column::Price, price, ru)), price);
}

QTEST_GUILESS_MAIN(TestNormValues)
#include "tst_norm_values.moc"

#include "rules/display_mask.h"
#include "rules/number_value.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>
#include <random>

using report::Decimal;

class TestDisplayMask : public QObject {
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
    void parse_data();
    void parse();
    void sumsAreExact();
    void notANumberIsNoSummand_data();
    void notANumberIsNoSummand();
    void plainForms_data();
    void plainForms();
    void numericTextsReadAsTheCLocaleReadsThem();
};

void TestDisplayMask::masks_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");

    QTest::newRow("two decimals, half rounds up") << "12.345" << "#0.00" << "ru" << "12,35";
    QTest::newRow("two decimals, padded") << "7" << "#0.00" << "ru" << "7,00";
    QTest::newRow("two decimals, zero") << "0" << "#0.00" << "ru" << "0,00";
    QTest::newRow("leading digit kept") << "0.5" << "#0.00" << "ru" << "0,50";
    // The double nearest to 1.005 lies slightly below it and would round to 1.00; the exact
    // decimal is a true half and goes away from zero to 1.01.
    QTest::newRow("negative half away from zero") << "-1.005" << "#0.00" << "ru" << "-1,01";
    // The sign is settled after rounding, otherwise this would print "-0,00".
    QTest::newRow("negative rounding to zero has no sign") << "-0.004" << "#0.00" << "ru" << "0,00";
    // These 21 digits are more than a double can hold, so the text must not pass through one on
    // its way to the mask.
    QTest::newRow("long numeric text") << "123456789012345678.125" << "#0.00" << "ru" << "123456789012345678,13";
    QTest::newRow("english separator") << "12.345" << "#0.00" << "en" << "12.35";
    QTest::newRow("three decimals") << "2.5" << "#0.000" << "ru" << "2,500";
    QTest::newRow("three decimals rounded") << "0.12345" << "#0.000" << "ru" << "0,123";
    QTest::newRow("whole, half up") << "12.5" << "#0" << "ru" << "13";
    QTest::newRow("whole, below half") << "0.4" << "#0" << "ru" << "0";
    // Rounding a half to the even neighbour would give -2 here.
    QTest::newRow("whole, negative half") << "-2.5" << "#0" << "ru" << "-3";
    QTest::newRow("whole from numeric(28,6)") << "10.000000" << "#0" << "ru" << "10";
    QTest::newRow("optional third decimal absent") << "1.5" << "#0.00#" << "ru" << "1,50";
    QTest::newRow("optional third decimal present") << "1.234" << "#0.00#" << "ru" << "1,234";
    QTest::newRow("optional third decimal rounded") << "1.2345" << "#0.00#" << "ru" << "1,235";
    // A "#" after the point shows its digit only when it is not zero. Rounding comes first: 1.2301
    // becomes 1.230, and the last zero is then dropped.
    QTest::newRow("optional third decimal rounds away") << "1.2301" << "#0.00#" << "ru" << "1,23";
    QTest::newRow("grouped thousands") << "1234567.5" << "#,##0.00" << "ru" << QString("1\u00a0234\u00a0567,50");
    QTest::newRow("grouped, english") << "1234567.5" << "#,##0.00" << "en" << "1,234,567.50";
}

void TestDisplayMask::masks() {
    QFETCH(QString, value);
    QFETCH(QString, mask);
    QFETCH(QString, locale);
    QFETCH(QString, shown);
    const QLocale loc(locale == "ru" ? QLocale::Russian : QLocale::English,
                      locale == "ru" ? QLocale::Russia : QLocale::UnitedStates);
    const auto number = Decimal::parse(value);
    // The number is dereferenced below, so a text that fails to parse has to stop the row here.
    QVERIFY(number.has_value());
    QCOMPARE(report::formatMasked(*number, mask, loc), shown);
    // The same value arriving as a dataset's numeric text.
    QCOMPARE(report::formatValue(QVariant(value), mask, loc), shown);
}

void TestDisplayMask::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("exact");

    QTest::newRow("integer") << "42" << true << "42";
    // The trailing zeros survive, because the number of decimals is kept along with the value.
    QTest::newRow("server numeric") << "1234.5600" << true << "1234.5600";
    QTest::newRow("negative") << "-0.5" << true << "-0.5";
    QTest::newRow("no leading digit") << ".25" << true << "0.25";
    QTest::newRow("blanks around") << " 3 " << true << "3";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("text") << "abc" << false << "";
    QTest::newRow("two points") << "1.2.3" << false << "";
    QTest::newRow("exponent") << "1e5" << false << "";
}

void TestDisplayMask::parse() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, exact);
    const auto number = Decimal::parse(text);
    QCOMPARE(number.has_value(), valid);
    if (valid)
        QCOMPARE(number->toString(), exact);
}

void TestDisplayMask::sumsAreExact() {
    // Ten times 0.1 is 1 as a decimal; as doubles it is 0.9999999999999999.
    Decimal tenths;
    for (int i = 0; i < 10; ++i)
        tenths += Decimal::fromVariant(QVariant(QStringLiteral("0.1")));
    QCOMPARE(tenths.toPlainString(), QStringLiteral("1"));

    // A double has to enter by its short decimal form, 0.1 and 0.2. Added as doubles, the two give
    // 0.30000000000000004.
    Decimal fromDoubles = Decimal::fromVariant(0.1) + Decimal::fromVariant(0.2);
    QCOMPARE(fromDoubles.toPlainString(), QStringLiteral("0.3"));

    // Scales mix; null and empty add nothing.
    Decimal mixed = Decimal::fromVariant(QVariant(QStringLiteral("2.125000")))
        + Decimal::fromVariant(QVariant(qlonglong(3))) + Decimal::fromVariant(QVariant())
        + Decimal::fromVariant(QVariant(QString()));
    // The sum takes the larger number of decimals, six here, and the whole 3 is widened to match.
    // The checks below show that the plain form drops the zeros and that equality ignores them.
    QCOMPARE(mixed.toString(), QStringLiteral("5.125000"));
    QCOMPARE(report::plainNumber(mixed, QLocale(QLocale::Russian, QLocale::Russia)), QStringLiteral("5,125"));
    QVERIFY(mixed == *Decimal::parse(QStringLiteral("5.125")));

    // Beyond what a double holds exactly.
    Decimal big = *Decimal::parse(QStringLiteral("9999999999999999.99"))
        + *Decimal::parse(QStringLiteral("0.01"));
    // Near this size neighbouring doubles are 2 apart, so the hundredths would be lost.
    QCOMPARE(big.toString(), QStringLiteral("10000000000000000.00"));
}

void TestDisplayMask::notANumberIsNoSummand_data() {
    QTest::addColumn<QVariant>("value");
    QTest::newRow("letters") << QVariant(QStringLiteral("n/a"));
    // PostgreSQL's numeric type can hold NaN, and in floating-point arithmetic one such summand
    // would turn the whole total into NaN.
    QTest::newRow("numeric NaN") << QVariant(QStringLiteral("NaN"));
    QTest::newRow("float infinity as text") << QVariant(QStringLiteral("Infinity"));
    QTest::newRow("double infinity") << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("double NaN") << QVariant(std::numeric_limits<double>::quiet_NaN());
    // The comma belongs to the display. It is refused here, not guessed to be a decimal or a group
    // separator.
    QTest::newRow("comma, not the database's form") << QVariant(QStringLiteral("1463,00"));
}

// A total that silently left a value out would print a wrong sum as if it were right.
void TestDisplayMask::notANumberIsNoSummand() {
    QFETCH(QVariant, value);
    try {
        // The second argument is the name the message must repeat, so that the reader can find the
        // value.
        Decimal::fromVariant(value, QStringLiteral("summa"));
        QFAIL("a value that is no number was added");
    } catch (const numbers::NotANumber& e) {
        QVERIFY2(e.text().contains(QStringLiteral("summa")) && e.text().contains(QStringLiteral("не является числом")),
                 qPrintable(e.text()));
    }
}

void TestDisplayMask::plainForms_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("integer") << QVariant(qlonglong(-17)) << "-17";
    QTest::newRow("whole double") << QVariant(8.0) << "8";
    QTest::newRow("double") << QVariant(7.25) << "7,25";
    // Text is shown as it came and not read as a number, otherwise the leading zeros would be
    // lost.
    QTest::newRow("text stays") << QVariant(QStringLiteral("0012")) << "0012";
    QTest::newRow("date") << QVariant(QDateTime(QDate(2023, 3, 1), QTime(0, 0))) << "01.03.2023";
}

void TestDisplayMask::plainForms() {
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(report::plainText(value, QLocale(QLocale::Russian, QLocale::Russia)), shown);
}

// toDouble reads the database's numeric texts without a locale where they are plain
// decimals; every text must read as the C locale reads it (the same number, the same
// refusal), plain or not.
void TestDisplayMask::numericTextsReadAsTheCLocaleReadsThem() {
    QLocale c = QLocale::c();
    // By default the C locale takes commas as group separators, so "1,234" would read as 1234;
    // this option makes the reference refuse them.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    // The reference reading: blanks around the text are dropped, and a failed conversion or a
    // result that is not finite gives nullopt, meaning refusal.
    const auto expect = [&c](const QString& text) -> std::optional<double> {
        bool ok = false;
        const double number = c.toDouble(text.trimmed(), &ok);
        return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    };
    // Chosen edge cases. The text of 401 nines exceeds the range of a double, so the expected
    // answer is a refusal, not infinity.
    QStringList texts{"14.5920", "-3", "0", "-0.0", "007", "12.", ".5", "-.5", "-", "", "1.2.3", "+5", "1,5",
                      "1e5", "1E-3", " 7.25 ", "1 000", "NaN", "Infinity", "0.30000000000000004",
                      "123456789012345678901234567890.125", "9" + QString(400, u'9'), "--1", "1-", "٣"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937_64 random(25);
    for (int i = 0; i < 100000; ++i) {
        QString text = QString::number(random() % 100000000000ULL);
        const int decimals = static_cast<int>(random() % 8);
        // A number shorter than its decimals gets the point in front: "42" with five decimals
        // becomes ".42" and then "0.42". The sign is added last so that it stands before that
        // zero.
        if (decimals > 0)
            text.insert(std::max<qsizetype>(0, text.size() - decimals), u'.');
        if (text.startsWith(u'.'))
            text.prepend(u'0');
        if (random() & 1)
            text.prepend(u'-');
        texts.append(text);
    }
    // The comparison has no tolerance: both readings must reach the same double or both must
    // refuse.
    for (const QString& text : texts)
        QVERIFY2(numbers::toDouble(QVariant(text)) == expect(text), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestDisplayMask)
#include "tst_display_mask.moc"

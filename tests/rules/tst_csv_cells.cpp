/*
 * Checks the writing of semicolon-separated text, cell by cell and as a whole line. A value that
 * begins like a formula gets an apostrophe in front, and a value with a separator, a quote or a
 * carriage return is then put in quotes. A number column goes without the apostrophe only when the
 * entire value reads as a number.
 */
#include "rules/csv_cells.h"

#include <QtTest>

// The cells of the program's text files as a spreadsheet reads them: a text that
// would start a formula is kept as text, a number of a number column stays a number.
class TestCsvCells : public QObject {
    Q_OBJECT
private slots:
    void cells_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("numberColumn");
        QTest::addColumn<QString>("written");
        QTest::newRow("a name") << "Иванов И.И." << false << "Иванов И.И.";
        QTest::newRow("a sum") << "=1+2" << false << "'=1+2";
        // Both steps apply here: the apostrophe goes in front first, then the semicolon and the
        // quotes force quoting, with each inner quote doubled and the apostrophe inside.
        QTest::newRow("a link") << "=HYPERLINK(\"http://x\";\"a\")" << false
                                << "\"'=HYPERLINK(\"\"http://x\"\";\"\"a\"\")\"";
        QTest::newRow("plus") << "+1" << false << "'+1";
        QTest::newRow("minus word") << "-Петров" << false << "'-Петров";
        QTest::newRow("a negative number as text") << "-5" << false << "'-5";
        QTest::newRow("at") << "@SUM(A1)" << false << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1" << false << "'\t=1";
        // Unlike the tab, a carriage return would break the line, so this cell is quoted as well
        // as marked.
        QTest::newRow("carriage return") << "\r=1" << false << "\"'\r=1\"";
        QTest::newRow("inside only") << "a=1+2" << false << "a=1+2";
        QTest::newRow("separator") << "СТ-100; Сборка" << false << "\"СТ-100; Сборка\"";
        QTest::newRow("quote") << "марка \"А\"" << false << "\"марка \"\"А\"\"\"";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("number") << "42" << true << "42";
        QTest::newRow("negative number") << "-5" << true << "-5";
        QTest::newRow("decimal comma") << "-12,5" << true << "-12,5";
        QTest::newRow("decimal point") << "3.25" << true << "3.25";
        // The column's kind alone does not exempt a value: "-1+2" starts like a number but is not
        // one as a whole.
        QTest::newRow("a formula in a number column") << "-1+2" << true << "'-1+2";
        QTest::newRow("a sum in a number column") << "=1+2" << true << "'=1+2";
        QTest::newRow("words in a number column") << "-x" << true << "'-x";
    }
    void cells() {
        QFETCH(QString, value);
        QFETCH(bool, numberColumn);
        QFETCH(QString, written);
        QCOMPARE(csv::cell(value, numberColumn ? csv::Cell::Number : csv::Cell::Text), written);
    }

    // A line takes each column's kind, text where none is given.
    void lineOfKinds() {
        // Three values meet two kinds, so the third is written as text. The same "-5" stays bare
        // under Number and gets an apostrophe under Text.
        QCOMPARE(csv::line({"-5", "-5", "=A1"}, {csv::Cell::Number, csv::Cell::Text}),
                 QStringLiteral("-5;'-5;'=A1\r\n"));
    }
};

QTEST_MAIN(TestCsvCells)
#include "tst_csv_cells.moc"

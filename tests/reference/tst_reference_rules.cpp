/*
 * Tests free functions in three namespaces with data-driven slots: a slot ending in _data fills a
 * table of named rows, and Qt Test calls the slot of the same name without that ending once per
 * row. That slot fetches the columns by name and compares one function's result with the expected
 * value. Column names and types must agree within a pair, since they are matched at run time. The
 * slots share no state, so they can run in any order or one at a time.
 */
#include "reference/list_keys.h"
#include "rules/list_search.h"
#include "rules/product_groups.h"
#include "rules/product_rate.h"

#include <QKeyEvent>
#include <QtTest>

using namespace Qt::StringLiterals;

// The rules of the reference windows that need no widget and no database: the product
// group of a mark, the rate's text and key rule, and the search field's match.
class ReferenceRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The rows describe a prefix match that ignores letter case and surrounding blanks and lets a
    // longer code win over a shorter one. A mark without a known code is its own group: its first
    // three characters after the leading blanks, in their original case.
    void groupName_data() {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("group");
        QTest::newRow("plain code") << u"ПЛ-12"_s << u"Платик"_s;
        QTest::newRow("lower case counts") << u"пл-12"_s << u"Платик"_s;
        QTest::newRow("short code alone") << u"КР-3"_s << u"Кронштейны оцинкованные"_s;
        // The fallback would give "М2-" here, three characters, so the expected "М2" shows that a
        // real code matched.
        QTest::newRow("digit in code") << u"М2-40"_s << u"М2"_s;
        QTest::newRow("longer code wins over ПР") << u"ПРН-1"_s << u"Профиль Н-обр."_s;
        QTest::newRow("ПРГ") << u"ПРГ 20"_s << u"Профиль ГО"_s;
        QTest::newRow("Latin Z") << u"ПРZ 40"_s << u"Профиль Z-обр."_s;
        QTest::newRow("Latin z lower case") << u"прz 40"_s << u"Профиль Z-обр."_s;
        // Cyrillic З and Latin Z are different characters, so the Z code does not match and the
        // mark falls back to the shorter code ПР.
        QTest::newRow("Cyrillic З is not Z") << u"ПРЗ 40"_s << u"Профиль основной"_s;
        QTest::newRow("code with a blank") << u"ПРД У-2"_s << u"Профили дек. угловые"_s;
        QTest::newRow("ПРД В") << u"ПРД В-2"_s << u"Профили дек. вертикальные"_s;
        QTest::newRow("ПРД Г") << u"прд г-2"_s << u"Профили дек. горизонтальные"_s;
        // The blank is part of the code "ПРД Г". Without it "ПРДГ" matches nothing longer than ПР
        // and lands in the main profile group.
        QTest::newRow("ПРД without the blank") << u"ПРДГ"_s << u"Профиль основной"_s;
        // The escape is the Cyrillic А, which looks the same as the Latin A of the next row. The
        // code mixes alphabets, so "КР AL" in pure Latin misses it and gets the group of the plain
        // КР.
        QTest::newRow("Cyrillic А, Latin L") << u"КР \u0410L 15"_s << u"Кронштейны аллюминиевые"_s;
        QTest::newRow("Latin A is another code") << u"КР AL 15"_s << u"Кронштейны оцинкованные"_s;
        QTest::newRow("КЛОЦ") << u"КЛОЦ-7"_s << u"Кляммеры оцинкованные"_s;
        QTest::newRow("КЛ430") << u"КЛ430-1"_s << u"Кляммеры нерж., 430"_s;
        QTest::newRow("КЛ1304") << u"КЛ1304"_s << u"Кляммеры нерж., 12Х18"_s;
        QTest::newRow("С1КЛ") << u"С1КЛ-9"_s << u"Кляммеры поворотные"_s;
        QTest::newRow("С2КЛ") << u"С2КЛ-9"_s << u"Кляммеры дистанционные"_s;
        QTest::newRow("С3КЛ") << u"С3КЛ-9"_s << u"Кляммеры концевые"_s;
        QTest::newRow("ПП") << u"ПП-1"_s << u"Паранитовые прокладки"_s;
        QTest::newRow("САМ") << u"САМ 4.2"_s << u"Саморезы"_s;
        QTest::newRow("МДФ") << u"МДФ-1"_s << u"МДФ скобы"_s;
        QTest::newRow("УДЛ") << u"УДЛ-1"_s << u"Удленитель"_s;
        QTest::newRow("ПДГВ") << u"ПДГВ-1"_s << u"Профильи декоративн. горизонт.вертик."_s;
        QTest::newRow("surrounding blanks") << u"  ПЛ-1  "_s << u"Платик"_s;
        QTest::newRow("no code: first three characters") << u"Шайба 8"_s << u"Шай"_s;
        QTest::newRow("no code keeps letter case") << u"abcdef"_s << u"abc"_s;
        QTest::newRow("no code, after the blanks") << u"  xyz1"_s << u"xyz"_s;
        // A mark shorter than the codes it begins must not match them. The fallback then takes
        // what there is, two characters here and one in the next row.
        QTest::newRow("a prefix of a code only") << u"КЛ"_s << u"КЛ"_s;
        QTest::newRow("shorter than three") << u"Щ"_s << u"Щ"_s;
        // QCOMPARE treats a null and an empty QString as equal, so this row accepts either as the
        // group of an empty mark.
        QTest::newRow("empty") << QString() << QString();
    }
    void groupName() {
        QFETCH(QString, mark);
        QFETCH(QString, group);
        QCOMPARE(product_groups::groupName(mark), group);
    }

    // The server text loses its trailing zeros, a separator left bare and its leading zeros, and
    // then gets the decimal separator of the locale: "12.500000" becomes "12.5" and, in Russian,
    // "12,5".
    void rateDisplayText_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        QTest::newRow("fraction") << "12.500000" << "12,5" << "12.5";
        QTest::newRow("whole") << "3.000000" << "3" << "3";
        QTest::newRow("zero") << "0.000000" << "0" << "0";
        QTest::newRow("below one") << "0.250000" << "0,25" << "0.25";
        QTest::newRow("negative") << "-1.500000" << "-1,5" << "-1.5";
        // The sign goes too once no digit other than zero is left, so "-0" is not shown.
        QTest::newRow("negative zero") << "-0.000000" << "0" << "0";
        QTest::newRow("leading zeros") << "007.10" << "7,1" << "7.1";
        QTest::newRow("all decimals kept") << "1.000001" << "1,000001" << "1.000001";
        QTest::newRow("empty") << "" << "" << "";
        // Text that does not parse as a number comes back unchanged in both locales instead of
        // turning into zero or nothing.
        QTest::newRow("not a number") << "abc" << "abc" << "abc";
    }
    void rateDisplayText() {
        QFETCH(QString, server);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        // Both locales are built explicitly, so the result does not depend on the settings of the
        // machine that runs the test.
        QCOMPARE(product_rate::displayText(server, QLocale(QLocale::Russian, QLocale::Russia)), russian);
        QCOMPARE(product_rate::displayText(server, QLocale(QLocale::English, QLocale::UnitedStates)), english);
    }

    // A null QChar as the result means that the key is refused. Digits, the point and backspace
    // pass unchanged, and a comma is turned into a point.
    void rateKey_data() {
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<QChar>("passed");
        QTest::newRow("digit") << QChar(u'7') << QChar(u'7');
        QTest::newRow("zero") << QChar(u'0') << QChar(u'0');
        QTest::newRow("point") << QChar(u'.') << QChar(u'.');
        QTest::newRow("comma becomes a point") << QChar(u',') << QChar(u'.');
        QTest::newRow("backspace") << QChar(u'\b') << QChar(u'\b');
        QTest::newRow("Latin letter") << QChar(u'e') << QChar();
        QTest::newRow("Cyrillic letter") << QChar(u'б') << QChar();
        // Refusing the minus agrees with serverText, which does not accept "-1" either.
        QTest::newRow("minus") << QChar(u'-') << QChar();
        QTest::newRow("blank") << QChar(u' ') << QChar();
        QTest::newRow("quote") << QChar(u'\'') << QChar();
        // U+0663 is an Arabic-Indic digit. QChar::isDigit would accept it, so the filter has to
        // compare with the range 0 to 9.
        QTest::newRow("other script's digit") << QChar(u'\u0663') << QChar();
    }
    void rateKey() {
        QFETCH(QChar, typed);
        QFETCH(QChar, passed);
        QCOMPARE(product_rate::filterKey(typed), passed);
    }

    // Unlike displayText, this direction keeps the trailing zeros: "0012,50" loses its leading
    // zeros and becomes "12.50". The result has a point whichever separator was typed.
    void rateServerText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("server");  // null: not accepted
        QTest::newRow("comma") << "1,5" << "1.5";
        QTest::newRow("point") << "1.5" << "1.5";
        QTest::newRow("whole") << "12" << "12";
        QTest::newRow("leading zeros") << "0012,50" << "12.50";
        // A missing whole part is filled with 0, and in the next row a separator with nothing
        // behind it is dropped. At least one digit is needed, which is why "." alone is refused
        // below.
        QTest::newRow("no whole part") << ",5" << "0.5";
        QTest::newRow("no fraction") << "5," << "5";
        QTest::newRow("blanks around") << " 3,5 " << "3.5";
        // The limit lies between these two rows: 22 digits are accepted unchanged, 23 are refused
        // and not shortened.
        QTest::newRow("22 digits") << QString(22, u'9') << QString(22, u'9');
        QTest::newRow("23 digits") << QString(23, u'9') << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("separator only") << "." << QString();
        QTest::newRow("two separators") << "1.2.3" << QString();
        QTest::newRow("two commas") << "1,2,3" << QString();
        QTest::newRow("letters") << "abc" << QString();
        QTest::newRow("negative") << "-1" << QString();
        QTest::newRow("exponent") << "1e5" << QString();
        // The text is refused as a whole; it is not cut down to the leading 1.
        QTest::newRow("statement") << "1; drop table accounts_dep.smena" << QString();
    }
    void rateServerText() {
        QFETCH(QString, typed);
        QFETCH(QString, server);
        const std::optional<QString> result = product_rate::serverText(typed);
        // The test is for null, not for empty, because null is the table's mark for a refusal. In
        // the other branch the placeholder is no number, so an unexpected refusal fails with a
        // readable difference.
        if (server.isNull())
            QVERIFY2(!result, qPrintable(result.value_or(QString())));
        else
            QCOMPARE(result.value_or(QStringLiteral("<refused>")), server);
    }

    // The match is a comparison with the start of the value, without regard to letter case,
    // Cyrillic included. The typed text is taken as it stands: it is not trimmed, and no character
    // in it is a wildcard.
    void searchMatch_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("prefix") << QVariant(u"Иванов"_s) << u"Ив"_s << true;
        QTest::newRow("Cyrillic upper typed") << QVariant(u"иванова"_s) << u"ИВА"_s << true;
        QTest::newRow("Ё and ё") << QVariant(u"ёлкин"_s) << u"Ё"_s << true;
        QTest::newRow("not at the start") << QVariant(u"Иванов"_s) << u"ванов"_s << false;
        // In an SQL LIKE pattern "%" and "_" would match other characters. The rows come in pairs
        // to rule that out: "50%" finds "50% брак" but not "50 брак".
        QTest::newRow("percent is a character") << QVariant(u"50% брак"_s) << u"50%"_s << true;
        QTest::newRow("percent matches only itself") << QVariant(u"50 брак"_s) << u"50%"_s << false;
        QTest::newRow("underscore is a character") << QVariant(u"a_b"_s) << u"a_"_s << true;
        QTest::newRow("underscore matches only itself") << QVariant(u"axb"_s) << u"a_"_s << false;
        QTest::newRow("quote") << QVariant(u"O'Hara"_s) << u"o'"_s << true;
        QTest::newRow("leading blank kept") << QVariant(u"Иванов"_s) << u" Ив"_s << false;
        QTest::newRow("blank matches blank") << QVariant(u" Пробел"_s) << u" "_s << true;
        // A null value has no text to start with anything, so a row with an empty field drops out
        // as soon as something is typed.
        QTest::newRow("null value") << QVariant() << u"а"_s << false;
        QTest::newRow("number as text") << QVariant(u"12.500000"_s) << u"12.5"_s << true;
    }
    void searchMatch() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(list_search::matches(value, text), matches);
    }

    // Empty text shows all rows in either mode. The flag decides just about text made of blanks,
    // which otherwise filters like any other text.
    void searchShowsAll_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blankShowsAll");
        QTest::addColumn<bool>("showsAll");
        QTest::newRow("empty") << "" << false << true;
        QTest::newRow("blanks filter") << "  " << false << false;
        QTest::newRow("blanks count as empty") << "  " << true << true;
        QTest::newRow("text") << "a" << true << false;
    }
    void searchShowsAll() {
        QFETCH(QString, text);
        QFETCH(bool, blankShowsAll);
        QFETCH(bool, showsAll);
        QCOMPARE(list_search::showsAll(text, blankShowsAll), showsAll);
    }

    // Neither the text nor the modifiers of an event decide alone. Undo has no text and reaches
    // the field, while Delete has text and does not; paste and select all both carry Ctrl and are
    // told apart by the key.
    void typingOnlyKeys_data() {
        QTest::addColumn<int>("key");
        // The flags travel as a plain int and are turned back into Qt::KeyboardModifiers when the
        // event is built.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reaches");
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << true;
        QTest::newRow("Cyrillic letter") << int(Qt::Key_A) << 0 << "ф" << true;
        QTest::newRow("shifted letter") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << true;
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << " " << true;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "\b" << true;
        QTest::newRow("enter") << int(Qt::Key_Return) << 0 << "\r" << true;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << "\x1b" << true;
        QTest::newRow("tab") << int(Qt::Key_Tab) << 0 << "\t" << true;
        QTest::newRow("paste") << int(Qt::Key_V) << int(Qt::ControlModifier) << "\x16" << true;
        QTest::newRow("copy") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << true;
        QTest::newRow("undo") << int(Qt::Key_Z) << int(Qt::ControlModifier) << "" << true;
        // Windows reports AltGr as Ctrl and Alt together, so a rule that refused Ctrl combinations
        // would lose characters such as "@".
        QTest::newRow("AltGr character") << int(Qt::Key_At) << int(Qt::ControlModifier | Qt::AltModifier) << "@" << true;
        QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "\x7f" << false;
        QTest::newRow("home") << int(Qt::Key_Home) << 0 << "" << false;
        QTest::newRow("end") << int(Qt::Key_End) << 0 << "" << false;
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << "" << false;
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << "" << false;
        QTest::newRow("select all") << int(Qt::Key_A) << int(Qt::ControlModifier) << "\x01" << false;
        QTest::newRow("function key") << int(Qt::Key_F2) << 0 << "" << false;
    }
    void typingOnlyKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, reaches);
        // The event is handed straight to the function and is not sent to anything, so no widget
        // or focus is involved.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(list_search::reachesTypingOnlyField(event), reaches);
    }
};

// Creates a QCoreApplication, so the slots above must not build widgets. The moc include has to
// follow because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(ReferenceRulesTest)
#include "tst_reference_rules.moc"

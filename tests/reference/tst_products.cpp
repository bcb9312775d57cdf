/*
 * Tests the products list (Form3) and its editor (Form7) through simulated user input, and
 * compares what the forms show with rows read straight from cmn_gds_and_srv.gds_and_srv and
 * accounts_dep.izdel. Products are addressed by row in the list and by id in the database. The
 * editor tests go through changeProductInRow(), which takes the steps to perform in the editor and
 * opens it; the checks after it look at the stored rows or the list's position. The pick test
 * looks instead at Form10, where the chosen mark and id arrive.
 */
#include "core/data_module.h"
#include "windows/forms.h"
#include "list_openers.h"
#include "program_fixture.h"
#include "reference/operation_editor.h"
#include "reference/product_editor.h"
#include "reference/product_list.h"

#include <QtTest>

using namespace testing;
using namespace list_openers;
using namespace Qt::StringLiterals;

namespace {

// The columns of a goods row that the save tests compare, all kept as text so that they match
// exactly, including the number of decimals in massa.
struct Goods {
    QString mark;
    QString massa;
    QString group;
};

Goods goodsRow(TestDatabase& db, int id) {
    const QVariant mark = db.scalar(u"select s_caption from cmn_gds_and_srv.gds_and_srv where id = :id"_s, {{"id", id}});
    // The cast makes the database write the number out with its stored scale, so 2.5 reads as
    // "2.500000"; without it the text would depend on how the driver converts the value.
    const QVariant massa = db.scalar(u"select massa::text from cmn_gds_and_srv.gds_and_srv where id = :id"_s, {{"id", id}});
    const QVariant group = db.scalar(u"select s_group from cmn_gds_and_srv.gds_and_srv where id = :id"_s, {{"id", id}});
    return {mark.toString(), massa.toString(), group.toString()};
}

// Counts the whole table, not just the products of the test, so a save that inserted a row instead
// of updating one is noticed whatever mark that row has.
int goodsCount(TestDatabase& db) { return db.scalar(u"select count(*) from cmn_gds_and_srv.gds_and_srv"_s).toInt(); }

// Three products: "ИЗД-1", "КР-7" and "ПЛ-1" in the list's order.
struct Products {
    // These are database ids; the tests reach the same products in the grid by row, izd as row 0,
    // kr as row 1 and pl as row 2.
    int izd = 0;
    int kr = 0;
    int pl = 0;
};

Products addProducts(TestDatabase& db) {
    Products p;
    p.izd = addProduct(db, u"ИЗД-1"_s, u"1"_s);
    p.kr = addProduct(db, u"КР-7"_s, u"0.5"_s);
    p.pl = addProduct(db, u"ПЛ-1"_s, u"2.5"_s);
    return p;
}

// Opens the editor for the product in row `row` of the list with a double click.
void changeProductInRow(int row, std::function<void(QDialog*)> act) {
    // The steps are registered first because the double click opens the editor and they run during
    // it. Rows count from 0 whereas recNo() counts from 1, so the product in row 2 is record 3.
    onEditor(std::move(act));
    doubleClickRow(Form3, row);
}

}  // namespace

// The products list and the product editor: the change of a product's mark and rate,
// its refusals, the rate's key rule, and the pick of a product for the operation editor.
class ProductsTest : public QObject {
    Q_OBJECT
private slots:
    // The list shows only "Выход" and the boxes as decimals of the user's locale.
    void browse() {
        ProgramFixture program;
        addProducts(program.db);
        openFromMenu(Form3, false);
        QVERIFY(!Form3->Button1->isVisible());
        QVERIFY(!Form3->Button2->isVisible());
        QVERIFY(!Form3->Button3->isVisible());
        QVERIFY(Form3->Button4->isVisible());
        QVERIFY(Form3->Edit1->isVisible());
        const QAbstractItemModel* grid = Form3->DBGrid1->model();
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), u"Марка изделия"_s);
        QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), u"Коробки"_s);
        QCOMPARE(grid->index(2, 0).data().toString(), u"ПЛ-1"_s);
        QCOMPARE(grid->index(2, 1).data().toString(), u"2,5"_s);
        QCOMPARE(grid->index(1, 1).data().toString(), u"0,5"_s);
        // Enter has no visible default button to act on.
        QTest::keyClick(Form3->Edit1, Qt::Key_Return);
        QVERIFY(Form3->isVisible());
        QCOMPARE(program.messages.shown().size(), 0);
    }

    // "Записать" rewrites the product's own goods row: same id, no second row, the new
    // mark and rate, and the group of the new mark; the list returns to its row number.
    void save_data() {
        QTest::addColumn<QString>("mark");  // empty: left as filled in
        QTest::addColumn<QString>("rate");  // typed over the filled-in rate; empty: left
        QTest::addColumn<QString>("storedMark");
        QTest::addColumn<QString>("storedMassa");
        QTest::addColumn<QString>("group");
        // Saving untouched values checks two things: the product's own mark is no duplicate of
        // itself, and the filled-in "2,5" with its comma is accepted as 2.5.
        QTest::newRow("left as filled in") << QString() << QString() << u"ПЛ-1"_s << u"2.500000"_s << u"Платик"_s;
        // The group follows from the start of the mark: "ПРН" gives "Профиль Н-обр." where "ПЛ"
        // gave "Платик".
        QTest::newRow("new mark, trimmed, and rate")
            << u"  ПРН-5  "_s << u"3,75"_s << u"ПРН-5"_s << u"3.750000"_s << u"Профиль Н-обр."_s;
        QTest::newRow("own mark in other letter case")
            << u"пл-1"_s << u"2"_s << u"пл-1"_s << u"2.000000"_s << u"Платик"_s;
        // No named group fits "Шайба 8", and the group stored is then the first three characters,
        // "Шай".
        QTest::newRow("mark of no group") << u"Шайба 8"_s << u"0,125"_s << u"Шайба 8"_s << u"0.125000"_s << u"Шай"_s;
        // The text begins with "ПЛ", so it is grouped like the other such marks, and the unchanged
        // goods count shows that the delete in it did not run.
        QTest::newRow("quotes and a statement are a mark")
            << u"ПЛ'; delete from cmn_gds_and_srv.gds_and_srv; --"_s << u"1"_s
            << u"ПЛ'; delete from cmn_gds_and_srv.gds_and_srv; --"_s << u"1.000000"_s << u"Платик"_s;
    }
    void save() {
        QFETCH(QString, mark);
        QFETCH(QString, rate);
        QFETCH(QString, storedMark);
        QFETCH(QString, storedMassa);
        QFETCH(QString, group);
        ProgramFixture program;
        const Products p = addProducts(program.db);
        const int goods = goodsCount(program.db);
        openFromMenu(Form3, false);

        changeProductInRow(2, [&](QDialog* editor) {
            QCOMPARE(editor, static_cast<QDialog*>(Form7));
            QCOMPARE(Form7->windowTitle(), u"Изменение данных изделия"_s);
            QCOMPARE(Form7->Tag, 2);
            QCOMPARE(Form7->Edit1->text(), u"ПЛ-1"_s);
            QCOMPARE(Form7->Edit2->text(), u"2,5"_s);
            // An empty cell means the field is not touched, so an emptied field cannot be tested
            // here; refused_data() covers that.
            if (!mark.isEmpty()) {
                Form7->Edit1->clear();
                typeText(Form7->Edit1, mark);
            }
            if (!rate.isEmpty()) {
                Form7->Edit2->clear();
                // Typing goes through the field's key rule, which turns the comma of "3,75" into a
                // point before the save.
                typeText(Form7->Edit2, rate);
            }
            QTest::mouseClick(Form7->Button1, Qt::LeftButton);
            QVERIFY(!Form7->isVisible());
        });

        QCOMPARE(program.messages.shown().size(), 0);
        QCOMPARE(goodsCount(program.db), goods);
        const Goods row = goodsRow(program.db, p.pl);
        QCOMPARE(row.mark, storedMark);
        QCOMPARE(row.massa, storedMassa);
        QCOMPARE(row.group, group);
        // The product's row in accounts_dep.izdel has the same id as its goods row, and its nom
        // has to follow the group; a save that wrote only one of the tables would leave them
        // apart.
        QCOMPARE(program.db.scalar(u"select nom from accounts_dep.izdel where id = :id"_s, {{"id", p.pl}}).toString(), group);
        QCOMPARE(goodsRow(program.db, p.izd).mark, u"ИЗД-1"_s);
        QCOMPARE(goodsRow(program.db, p.kr).mark, u"КР-7"_s);
        // The list read the products again and stands on the same row number.
        QVERIFY(shownValues(Form3->dataset(), "marka").contains(storedMark));
        QCOMPARE(Form3->dataset().recNo(), 3);
    }

    // A mark another product has in any letter case, or that cannot be stored, and a
    // rate that is no number are refused: the message, the editor still open, nothing written.
    void refused_data() {
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        const QString fill = u"Все поля должны быть заполнены!"_s;
        const QString taken = u"Такая марка изделия уже заведена!"_s;
        const QString notNumber = u"Расценка должна быть числом, не больше 22 цифр до точки!"_s;
        QTest::newRow("mark of another product, lower case") << u"изд-1"_s << u"1"_s << taken;
        QTest::newRow("mark of another product, mixed case") << u"Изд-1"_s << u"1"_s << taken;
        QTest::newRow("mark of another product with blanks") << u"  ИЗД-1 "_s << u"1"_s << taken;
        QTest::newRow("empty mark") << QString() << u"1"_s << fill;
        QTest::newRow("mark of blanks") << u"   "_s << u"1"_s << fill;
        // The rows about a bad rate use "ПЛ-2", a mark no product has, so that the mark cannot be
        // the reason for the refusal.
        QTest::newRow("empty rate") << u"ПЛ-2"_s << QString() << fill;
        QTest::newRow("mark longer than the column")
            << QString(255, u'М') << u"1"_s << u"Марка изделия не может быть длиннее 254 символов!"_s;
        QTest::newRow("10,000 characters")
            << QString(10000, u'%') << u"1"_s << u"Марка изделия не может быть длиннее 254 символов!"_s;
        QTest::newRow("mark with a NUL character")
            << u"ПЛ"_s + QChar(u'\0') + u"-2"_s << u"1"_s << u"Марка изделия не может содержать управляющие символы!"_s;
        QTest::newRow("rate of two points") << u"ПЛ-2"_s << u"1.2.3"_s << notNumber;
        QTest::newRow("rate of a point only") << u"ПЛ-2"_s << u"."_s << notNumber;
        // Twenty-three nines are one digit over the 22 that the message allows before the point.
        QTest::newRow("rate too large") << u"ПЛ-2"_s << QString(23, u'9') << notNumber;
        QTest::newRow("rate pasted as text") << u"ПЛ-2"_s << u"1; drop table accounts_dep.smena"_s << notNumber;
    }
    void refused() {
        QFETCH(QString, mark);
        QFETCH(QString, rate);
        QFETCH(QString, message);
        ProgramFixture program;
        const Products p = addProducts(program.db);
        openFromMenu(Form3, false);

        changeProductInRow(2, [&](QDialog*) {
            Form7->Edit1->clear();
            pasteText(Form7->Edit1, mark);
            // setText() bypasses the key rule tested in rateKeys(), so a text such as "1; drop
            // table accounts_dep.smena" reaches the check made on saving; if it were typed, its
            // letters would be discarded on the way.
            Form7->Edit2->setText(rate);
            QTest::mouseClick(Form7->Button1, Qt::LeftButton);
            QCOMPARE(program.messages.texts(), QStringList{message});
            QCOMPARE(program.messages.last().caption, u"Ошибка"_s);
            QCOMPARE(program.messages.last().icon, QMessageBox::Critical);
            QVERIFY(Form7->isVisible());
            QCOMPARE(Form7->Edit1->text(), mark);
            QCOMPARE(Form7->Edit2->text(), rate);
            QTest::mouseClick(Form7->Button2, Qt::LeftButton);
        });

        QCOMPARE(program.messages.shown().size(), 1);
        const Goods row = goodsRow(program.db, p.pl);
        QCOMPARE(row.mark, u"ПЛ-1"_s);
        QCOMPARE(row.massa, u"2.500000"_s);
        QCOMPARE(goodsCount(program.db), 3);
        // Control belongs to the data module and not to the editor, so if a refused save left it
        // open, that state would outlast the closed editor.
        QVERIFY(!DataModule6->Control.isOpen());
        QCOMPARE(Form3->dataset().recNo(), 3);
    }

    // The rate field takes digits and one kind of decimal point; a comma becomes a point.
    void rateKeys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits") << "125" << "125";
        QTest::newRow("comma becomes a point") << "1,5" << "1.5";
        QTest::newRow("point") << "1.5" << "1.5";
        QTest::newRow("letters discarded") << "1a2b" << "12";
        QTest::newRow("Cyrillic discarded") << "3ю4" << "34";
        QTest::newRow("sign and blank discarded") << "-1 2" << "12";
        QTest::newRow("quote and percent discarded") << "7'%_" << "7";
    }
    void rateKeys() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        ProgramFixture program;
        addProducts(program.db);
        openFromMenu(Form3, false);
        changeProductInRow(0, [&](QDialog*) {
            Form7->Edit2->clear();
            typeText(Form7->Edit2, typed);
            QCOMPARE(Form7->Edit2->text(), shown);
            // The editing keys still work in the field.
            Form7->Edit2->setCursorPosition(0);
            QTest::keyClick(Form7->Edit2, Qt::Key_Delete);
            // With "125", Delete at the start leaves "25": the key rule discards unwanted
            // characters but must let the editing keys through.
            QCOMPARE(Form7->Edit2->text(), shown.mid(1));
            QTest::keyClick(Form7->Edit2, Qt::Key_End);
            QTest::keyClick(Form7->Edit2, Qt::Key_Backspace);
            QCOMPARE(Form7->Edit2->text(), shown.mid(1).chopped(1));
        });
    }

    // "Отмена" writes nothing and the list stays on its row.
    void cancel() {
        ProgramFixture program;
        const Products p = addProducts(program.db);
        openFromMenu(Form3, false);
        changeProductInRow(1, [&](QDialog*) {
            // The mark entered is free and storable, so only the cancelling can be the reason that
            // nothing is written.
            Form7->Edit1->setText(u"НОВАЯ"_s);
            QTest::mouseClick(Form7->Button2, Qt::LeftButton);
        });
        QCOMPARE(goodsRow(program.db, p.kr).mark, u"КР-7"_s);
        QCOMPARE(Form3->dataset().recNo(), 2);
    }

    // In pick mode a double click hands the product to the operation editor; Enter,
    // "Выход" and an empty list hand nothing back.
    void pick_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("handsBack");
        QTest::addColumn<bool>("closes");
        QTest::newRow("double click") << "double click" << true << true;
        // Unlike the operation types list, this one hides Button2 in pick mode, so Enter does not
        // choose a product and the list stays open.
        QTest::newRow("Enter picks nothing") << "Enter" << false << false;
        QTest::newRow("Выход") << "Выход" << false << true;
        QTest::newRow("double click on an empty list") << "empty" << false << true;
    }
    void pick() {
        QFETCH(QString, how);
        QFETCH(bool, handsBack);
        QFETCH(bool, closes);
        ProgramFixture program;
        addProducts(program.db);
        // The outer blanks must be gone when the mark reaches the operation editor, while the one
        // inside "САМ 4.2" stays.
        const int spaced = addProduct(program.db, u"  САМ 4.2   "_s);
        Form10->Edit1->setText(u"прежняя"_s);
        // The id -3 and the text "прежняя" are marker values: a case that hands nothing back must
        // leave both in place.
        Form10->ProductId = -3;
        openForPick(Form3, false);
        QVERIFY(!Form3->Button2->isVisible());

        if (how == "double click") {
            typeText(Form3->Edit1, u"  с"_s);
            QCOMPARE(Form3->dataset().recordCount(), 1);
            doubleClickRow(Form3, 0);
        } else if (how == "Enter") {
            QTest::keyClick(Form3->Edit1, Qt::Key_Return);
        } else if (how == "Выход") {
            QTest::mouseClick(Form3->Button4, Qt::LeftButton);
        } else {
            typeText(Form3->Edit1, u"Щ"_s);
            QCOMPARE(Form3->dataset().recordCount(), 0);
            // With no rows there is none to aim at, so the double click goes to a fixed point of
            // the viewport. The list closes all the same, and nothing is handed back.
            QTest::mouseDClick(Form3->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        }
        QCOMPARE(Form3->isVisible(), !closes);
        QCOMPARE(Form10->Edit1->text(), handsBack ? u"САМ 4.2"_s : u"прежняя"_s);
        QCOMPARE(Form10->ProductId, handsBack ? spaced : -3);
        QCOMPARE(program.messages.shown().size(), 0);
    }
};

QTEST_MAIN(ProductsTest)
#include "tst_products.moc"

#include "app/access_codes.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "app/login_window.h"
#include "fault_support.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reference/norm_grid.h"
#include "reference/norms_window.h"
#include "reference/operation_editor.h"
#include "reference/operation_list.h"
#include "reference/operation_type_editor.h"
#include "reference/operation_type_list.h"
#include "reference/product_editor.h"
#include "reference/product_list.h"
#include "reference/worker_editor.h"
#include "reference/worker_list.h"
#include "../reference/list_openers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace testing;
using namespace reliability;

namespace {

// The fields people type into, each a text field or a search field of a window.
enum class Field {
    LoginCode,
    WorkerSearch,
    ProductSearch,
    OperationSearch,
    OperationTypeSearch,
    WorkerName,
    ProductMark,
    ProductRate,
    OperationTypeName,
    OperationFirstPrice,
    RecordQuantity,
    RecordDefects,
    RecordColour,
    RecordHours,
    NormNorma,
    NormPrice,
    NormPrize,
    JournalDate,
    RecordDate,
};

// What the field does with its text: narrows a list, opens the program, picks the
// journal's date, or is stored.
enum class Kind { Search, Login, Date, Stored };

Kind kindOf(Field field) {
    switch (field) {
    case Field::LoginCode:
        return Kind::Login;
    case Field::JournalDate:
        return Kind::Date;
    case Field::WorkerSearch:
    case Field::ProductSearch:
    case Field::OperationSearch:
    case Field::OperationTypeSearch:
        return Kind::Search;
    default:
        return Kind::Stored;
    }
}

// How the stored value must read back: the text itself (names, trimmed), the number
// the field shows, or its date.
enum class Value { Text, Whole, Decimal, Date };

Value valueOf(Field field) {
    switch (field) {
    case Field::RecordDate:
        return Value::Date;
    case Field::WorkerName:
    case Field::ProductMark:
    case Field::OperationTypeName:
        return Value::Text;
    case Field::ProductRate:
    case Field::OperationFirstPrice:
    case Field::NormPrice:
        return Value::Decimal;
    default:
        return Value::Whole;
    }
}

// What is on the floor: names beginning with the characters a search must take
// literally, so that a search that read "%" or "_" as wildcards would show too much.
struct Floor {
    QList<int> workers;
    QList<int> products;
    int paintType = 0;
    int paint = 0;       // a paint operation on the first product, with one norm
    int norm = 0;
    int otherType = 0;   // a type not yet done on the second product

    explicit Floor(TestDatabase& db) {
        for (const char* name : {"O'Brien Иван", "%Процентов", "_Подчерков", "Иванов", "Иван_ов", "\"Кавычкин\""})
            workers.append(list_openers::addWorker(db, QString::fromUtf8(name)));
        for (const char* mark : {"%-100", "_-200", "КР-300", "O'K-400"})
            products.append(list_openers::addProduct(db, QString::fromUtf8(mark)));
        paintType = list_openers::addOperationType(db, QStringLiteral("Покраска"));
        otherType = list_openers::addOperationType(db, QStringLiteral("_резка"));
        list_openers::addOperationType(db, QStringLiteral("%сварка"));
        paint = db.scalar(QStringLiteral("insert into accounts_dep.oper (vid, naimen, i_id) values (:v, 1, :i) returning id"),
                          {{"v", paintType}, {"i", products.first()}})
                    .toInt();
        norm = db.scalar(QStringLiteral("insert into accounts_dep.norm (o_id, norma, prize, price) values (:o, 100, 5, 7)"
                                        " returning id"),
                         {{"o", paint}})
                   .toInt();
    }
};

// The tables a stored field may change, and its value as stored, read back with a
// statement of the test's own (invalid while nothing is stored).
struct Storage {
    QStringList tables;
    QString statement;
};

Storage storageOf(Field field) {
    switch (field) {
    case Field::WorkerName:
        return {{"cmn_contractor.person"},
                "select s_caption from cmn_contractor.person where id > :lastWorker order by id desc limit 1"};
    case Field::ProductMark:
        return {{"cmn_gds_and_srv.gds_and_srv"}, "select s_caption from cmn_gds_and_srv.gds_and_srv where id = :product"};
    case Field::ProductRate:
        return {{"cmn_gds_and_srv.gds_and_srv"}, "select massa::text from cmn_gds_and_srv.gds_and_srv where id = :product"};
    case Field::OperationTypeName:
        return {{"accounts_dep.vid_oper"}, "select vid from accounts_dep.vid_oper where id > :lastType"};
    case Field::OperationFirstPrice:
        return {{"accounts_dep.oper", "accounts_dep.norm"},
                "select n.price from accounts_dep.norm n join accounts_dep.oper o on o.id = n.o_id"
                " where o.vid = :otherType and o.i_id = :secondProduct"};
    case Field::RecordQuantity:
        return {{"accounts_dep.smena", "accounts_dep.h_tabel"}, "select kol_vo from accounts_dep.smena"};
    case Field::RecordDefects:
        return {{"accounts_dep.smena", "accounts_dep.h_tabel"}, "select brak from accounts_dep.smena"};
    case Field::RecordColour:
        return {{"accounts_dep.smena", "accounts_dep.h_tabel"}, "select color from accounts_dep.smena"};
    case Field::RecordHours:
        return {{"accounts_dep.smena", "accounts_dep.h_tabel"}, "select time from accounts_dep.smena"};
    case Field::RecordDate:
        return {{"accounts_dep.smena", "accounts_dep.h_tabel"}, "select data from accounts_dep.smena"};
    case Field::NormNorma:
        return {{"accounts_dep.norm"}, "select case when norma <> 100 then norma end from accounts_dep.norm where id = :norm"};
    case Field::NormPrice:
        return {{"accounts_dep.norm"}, "select case when price <> 7 then price end from accounts_dep.norm where id = :norm"};
    case Field::NormPrize:
        return {{"accounts_dep.norm"}, "select case when prize <> 5 then prize end from accounts_dep.norm where id = :norm"};
    default:
        return {};
    }
}

// The values a person sees in a list's search column, read with a statement of the
// test's own, and the column's field in the list's dataset.
struct Listing {
    ReferenceList* list;
    QString statement;
    QString field;
};

Listing listingOf(Field field) {
    switch (field) {
    case Field::WorkerSearch:
        return {Form5, "select fio from accounts_dep.person", "fio"};
    case Field::ProductSearch:
        return {Form3, "select marka from accounts_dep.izdel", "marka"};
    case Field::OperationSearch:
        return {Form4,
                "select i.marka from accounts_dep.oper o join accounts_dep.izdel i on i.id = o.i_id"
                " where exists (select 1 from accounts_dep.norm n where n.o_id = o.id)",
                "marka"};
    case Field::OperationTypeSearch:
        return {Form8, "select vid from accounts_dep.vid_oper", "vid"};
    default:
        return {};
    }
}

void paste(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// A date field takes a paste into its text as well; it keeps to the dates it can show.
QString pasteDate(QDateEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    return edit->date().toString(Qt::ISODate);
}

void typeDigits(QLineEdit* edit, const QString& digits) {
    edit->clear();
    QTest::keyClicks(edit, digits);
}

// Runs `fill` in the editor that `open` shows modally, clicks its "Записать"/"Запись"
// button and closes it if the save left it open.
void inEditor(const std::function<void()>& open, const std::function<void(QDialog*)>& fill) {
    bool opened = false;
    whenModalOpens([&](QWidget* window) {
        auto* editor = qobject_cast<QDialog*>(window);
        opened = editor != nullptr;
        if (!editor)
            return;
        fill(editor);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        if (editor->isVisible())
            editor->reject();
    });
    open();
    QVERIFY2(opened, "the editor did not open");
}

QLineEdit* openNormCell(int column) {
    Form22->norm.close();
    Form22->norm.setParam(QStringLiteral("o_id"), DataModule6->Oper.value(QStringLiteral("id")));
    Form22->norm.open();
    Form22->show();
    NormGrid* grid = Form22->DBGrid1;
    const QModelIndex cell = grid->model()->index(0, column);
    // A click on the cell the grid is on already would start editing by itself a moment later.
    if (grid->currentIndex() != cell)
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::keyClick(grid, Qt::Key_F2);
    for (QLineEdit* edit : grid->findChildren<QLineEdit*>(QStringLiteral("InplaceEditor")))
        if (edit->isVisible())
            return edit;
    return nullptr;
}

// Puts the input into the field through the window as a person does, and does what
// the field is there for: the search narrows at once, the login button, the editor's
// save, leaving the norm's cell. Returns the field's text after the paste.
QString enter(Field field, const Floor& floor, const QString& input) {
    QString shown;
    auto into = [&](QLineEdit* edit) {
        paste(edit, input);
        shown = edit->text();
    };
    switch (field) {
    case Field::LoginCode:
        into(Form23->Edit1);
        QTest::mouseClick(Form23->Button1, Qt::LeftButton);
        break;
    case Field::WorkerSearch:
    case Field::ProductSearch:
    case Field::OperationSearch:
        into(listingOf(field).list->Edit1);
        break;
    case Field::OperationTypeSearch:
        into(Form8->Edit1);
        break;
    case Field::WorkerName:
        inEditor([] { QTest::mouseClick(Form5->Button1, Qt::LeftButton); },
                 [&](QDialog*) { into(Form2->Edit1); });
        break;
    case Field::ProductMark:
    case Field::ProductRate:
        inEditor([] { list_openers::doubleClickRow(Form3, 0); },
                 [&](QDialog*) { into(field == Field::ProductMark ? Form7->Edit1 : Form7->Edit2); });
        break;
    case Field::OperationTypeName:
        inEditor([] { QTest::mouseClick(Form8->Button1, Qt::LeftButton); },
                 [&](QDialog*) { into(Form9->Edit1); });
        break;
    case Field::OperationFirstPrice:
        inEditor([] { QTest::mouseClick(Form4->Button1, Qt::LeftButton); },
                 [&](QDialog*) {
                     // What the products and operation types lists write when picked from.
                     Form10->Edit1->setText(QStringLiteral("_-200"));
                     Form10->ProductId = floor.products.at(1);
                     Form10->Edit2->setText(QStringLiteral("_резка"));
                     Form10->OperTypeId = floor.otherType;
                     into(Form10->Edit3);
                 });
        break;
    case Field::JournalDate:
        shown = pasteDate(Form1->DateT, input);
        QTest::keyClick(Form1->DateT, Qt::Key_Return);   // Enter loads the date
        break;
    case Field::RecordQuantity:
    case Field::RecordDefects:
    case Field::RecordColour:
    case Field::RecordHours:
    case Field::RecordDate:
        inEditor([] { QTest::mouseClick(Form1->Button1, Qt::LeftButton); },
                 [&](QDialog*) {
                     TForm11& e = *Form11;
                     // What the worker and operation pickers write.
                     e.Edit1->setText(QStringLiteral("Иванов"));
                     e.WorkerId = floor.workers.at(3);
                     e.OperationId = floor.paint;
                     e.ProductId = floor.products.first();
                     e.FinalPrice = 7;
                     e.Edit2->setText(QStringLiteral("%-100; Покраска; Заготовки"));
                     e.Edit5->setEnabled(true);
                     e.Label6->setEnabled(true);
                     typeDigits(e.Edit3, QStringLiteral("10"));
                     typeDigits(e.Edit4, QStringLiteral("0"));
                     typeDigits(e.Edit5, QStringLiteral("3020"));
                     typeDigits(e.Edit6, QStringLiteral("8"));
                     if (field == Field::RecordDate)
                         shown = pasteDate(e.DTimeP, input);
                     else
                         into(field == Field::RecordQuantity ? e.Edit3
                              : field == Field::RecordDefects ? e.Edit4
                              : field == Field::RecordColour  ? e.Edit5
                                                              : e.Edit6);
                 });
        break;
    case Field::NormNorma:
    case Field::NormPrice:
    case Field::NormPrize: {
        QLineEdit* cell = openNormCell(field == Field::NormNorma ? 0 : field == Field::NormPrice ? 1 : 2);
        if (!cell)
            return QStringLiteral("<no cell editor>");
        into(cell);
        QTest::keyClick(cell, Qt::Key_Tab);   // leaving the cell stores the norm
        break;
    }
    }
    return shown;
}

// Opens the window of the field as its opener does.
void openWindowOf(Field field, const Floor& floor) {
    switch (field) {
    case Field::LoginCode:
        Form23->show();
        break;
    case Field::WorkerSearch:
    case Field::WorkerName:
        list_openers::openFromMenu(Form5, true);
        break;
    case Field::ProductSearch:
    case Field::ProductMark:
    case Field::ProductRate:
        list_openers::openFromMenu(Form3, false);
        break;
    case Field::OperationSearch:
    case Field::OperationFirstPrice:
        list_openers::openFromMenu(Form4, true);
        break;
    case Field::OperationTypeSearch:
        list_openers::openForPick(Form8, true);
        break;
    case Field::OperationTypeName:
        list_openers::openFromMenu(Form8, true);
        break;
    case Field::RecordQuantity:
    case Field::RecordDefects:
    case Field::RecordColour:
    case Field::RecordHours:
    case Field::RecordDate:
    case Field::JournalDate:
        Form1->show();
        break;
    case Field::NormNorma:
    case Field::NormPrice:
    case Field::NormPrize:
        list_openers::openFromMenu(Form4, true);
        DataModule6->Oper.locate(QStringLiteral("id"), floor.paint);
        break;
    }
}

// A number as digits without leading or trailing zeros, for comparing a stored
// number with the text it was typed as.
QString plainNumber(QString text) {
    text = text.trimmed().replace(u',', u'.');
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    while (text.size() > 1 && text.startsWith(u'0') && text.at(1) != u'.')
        text.remove(0, 1);
    return text;
}

QString storedAs(Value value, const QVariant& stored) {
    if (value == Value::Date)
        return stored.toDate().toString(Qt::ISODate);
    if (value == Value::Decimal && stored.typeId() == QMetaType::Double)
        return plainNumber(QString::number(stored.toDouble(), 'f', 6));
    return value == Value::Text ? stored.toString() : plainNumber(stored.toString());
}

bool isSystemRefusal(const msg::Shown& box) {
    // The program's own refusals; the standard error box carries the application's
    // caption and the driver's words.
    return box.caption == QStringLiteral("Ошибка") && box.icon == QMessageBox::Critical;
}

}  // namespace

Q_DECLARE_METATYPE(Field)

// Whatever people type or paste into the program's text and search fields: the
// program does not fall over, the input never becomes part of a statement, a search
// takes it literally, what cannot be stored is refused in the system's words and
// nothing is written then, and what is stored reads back exactly as it was given.
class HostileInputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void fieldTakesInput_data() {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("input");
        const std::pair<const char*, Field> fields[] = {
            {"login code", Field::LoginCode},
            {"worker search", Field::WorkerSearch},
            {"product search", Field::ProductSearch},
            {"operation search", Field::OperationSearch},
            {"operation type search", Field::OperationTypeSearch},
            {"worker name", Field::WorkerName},
            {"product mark", Field::ProductMark},
            {"product rate", Field::ProductRate},
            {"operation type name", Field::OperationTypeName},
            {"first norm price", Field::OperationFirstPrice},
            {"record quantity", Field::RecordQuantity},
            {"record defects", Field::RecordDefects},
            {"record colour", Field::RecordColour},
            {"record hours", Field::RecordHours},
            {"norm quantity", Field::NormNorma},
            {"norm price", Field::NormPrice},
            {"norm bonus", Field::NormPrize},
            {"journal date", Field::JournalDate},
            {"record date", Field::RecordDate},
        };
        const QList<QPair<const char*, QString>> inputs = {
            {"single quote", QStringLiteral("O'Br")},
            {"double quotes", QStringLiteral("\"Кавычкин\"")},
            {"percent", QStringLiteral("%")},
            {"underscore", QStringLiteral("_")},
            {"quote, semicolon and a statement", QStringLiteral("x'); delete from accounts_dep.vid_oper; --")},
            {"semicolon and a statement", QStringLiteral("1; drop table accounts_dep.ver")},
            {"10,000 characters", QString(10000, QChar(0x0416))},
            {"control characters", QStringLiteral("a\u0001b\tc\u007fd\u001b[0m")},
            {"NUL character", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
            {"letters", QStringLiteral("abc")},
            {"beyond 32 bits", QStringLiteral("4294967296")},
            {"beyond 64 bits", QStringLiteral("18446744073709551616")},
            {"negative", QStringLiteral("-1")},
            {"decimal", QStringLiteral("1,5")},
        };
        for (const auto& [fieldName, field] : fields)
            for (const auto& [inputName, input] : inputs)
                QTest::addRow("%s: %s", fieldName, inputName) << field << input;
    }

    void fieldTakesInput() {
        QFETCH(Field, field);
        QFETCH(QString, input);
        ProgramFixture program;
        const Floor floor(program.db);
        if (field == Field::LoginCode) {
            // Codes to compare with (hashing them takes a while, so only here).
            for (const QString& role : app::codes::settingNames())
                QVERIFY(app::codes::store(role, role == QLatin1String("admin1")   ? QStringLiteral("58204719")
                                               : role == QLatin1String("admin2") ? QStringLiteral("7391")
                                                                                 : QStringLiteral("qwerty")));
        }
        Form1->today = [] { return QDate(2026, 3, 10); };
        openWindowOf(field, floor);
        // Where a stored value is to be found: after the rows there are now, or in the
        // product the list double-clicks.
        const SqlParams where{
            {"lastWorker", program.db.scalar(QStringLiteral("select max(id) from cmn_contractor.person"))},
            {"lastType", program.db.scalar(QStringLiteral("select max(id) from accounts_dep.vid_oper"))},
            {"product", DataModule6->Izdel.isOpen() ? DataModule6->Izdel.valueAt(0, QStringLiteral("id")) : QVariant(0)},
            {"otherType", floor.otherType},
            {"secondProduct", floor.products.at(1)},
            {"norm", floor.norm}};
        const QMap<QString, QString> before = databaseContents(program.db);
        program.messages.clear();

        const QString shown = enter(field, floor, input);
        QApplication::processEvents();
        const QMap<QString, QString> after = databaseContents(program.db);
        const QStringList texts = program.messages.texts();

        switch (kindOf(field)) {
        case Kind::Login:
            QCOMPARE(texts, QStringList{QStringLiteral("Введены неверные данные.")});
            QVERIFY(Form23->isVisible());
            QVERIFY(!Form1->isVisible());
            QVERIFY2(after == before, qPrintable(changedTables(before, after).join(", ")));
            break;
        case Kind::Date:
            // The journal lists the records of whatever date the field holds.
            QCOMPARE(texts, QStringList());
            QVERIFY2(after == before, qPrintable(changedTables(before, after).join(", ")));
            QVERIFY(Form1->DateT->date().isValid());
            QVERIFY(DataModule6->Smena1.isOpen());
            QCOMPARE(DataModule6->Smena1.param(QStringLiteral("data")).toDate(), Form1->DateT->date());
            break;
        case Kind::Search: {
            const Listing listing = listingOf(field);
            QCOMPARE(texts, QStringList());
            QVERIFY2(after == before, qPrintable(changedTables(before, after).join(", ")));
            QStringList expected;
            QSqlQuery all = program.db.sql().exec(listing.statement, {}, QStringLiteral("listing"));
            while (all.next())
                if (shown.isEmpty() || all.value(0).toString().startsWith(shown, Qt::CaseInsensitive))
                    expected.append(all.value(0).toString());
            const QStringList listed = list_openers::shownValues(listing.list->dataset(), listing.field);
            QStringList sortedListed = listed;
            sortedListed.sort();
            expected.sort();
            QCOMPARE(sortedListed, expected);
            break;
        }
        case Kind::Stored: {
            const Storage storage = storageOf(field);
            SqlParams used;
            for (const auto& param : where)
                if (storage.statement.contains(u':' + param.first))
                    used.append(param);
            const QVariant stored = program.db.scalar(storage.statement, used);
            const QStringList changed = changedTables(before, after);
            if (changed.isEmpty()) {
                qInfo("refused: %s", qPrintable(texts.value(0).left(120)));
                // Refused: in the system's words, and nothing written.
                QVERIFY2(texts.size() == 1 && isSystemRefusal(program.messages.last()),
                         qPrintable(QStringLiteral("shown: ") + texts.join(QStringLiteral(" | "))));
            } else {
                qInfo("stored");
                // Stored: as given, and nowhere else.
                QVERIFY2(texts.isEmpty(), qPrintable(QStringLiteral("stored, yet shown: ") + texts.join(" | ")));
                // The change log records every stored change beside it.
                for (const QString& table : changed)
                    QVERIFY2(storage.tables.contains(table) || table == QLatin1String("accounts_dep.change_log"),
                             qPrintable(table + QStringLiteral(" changed")));
                QVERIFY2(stored.isValid() && !stored.isNull(), "the change is not where the field stores it");
                const Value value = valueOf(field);
                const QString given = value == Value::Text ? shown.trimmed()
                                    : value == Value::Date ? shown
                                                           : plainNumber(shown);
                QCOMPARE(storedAs(value, stored), given);
            }
            break;
        }
        }
        QVERIFY(program.db.scalar(QStringLiteral("select count(*) from accounts_dep.vid_oper")).toInt() >= 3);
        QVERIFY(program.db.scalar(QStringLiteral("select to_regclass('accounts_dep.ver') is not null")).toBool());
    }
};

QTEST_MAIN(HostileInputTest)
#include "tst_hostile_input.moc"

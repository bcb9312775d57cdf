#include "core/data_module.h"
#include "windows/forms.h"
#include "list_openers.h"
#include "test_floor.h"
#include "program_fixture.h"
#include "reference/product_list.h"
#include "reference/operation_list.h"
#include "reference/operation_type_list.h"
#include "reference/worker_list.h"

#include <QtTest>

using namespace testing;
using namespace list_openers;
using namespace Qt::StringLiterals;

namespace {

// A list the search rules apply to: its window, how a row with a given search text is
// made, and whether its search field swallows the editing keys.
struct SearchableList {
    ReferenceList* (*window)();
    void (*addRow)(TestDatabase& db, const QString& searchText);
    QString searchField;
    bool swallowsEditingKeys;
    bool blanksShowAll;
    bool hasButtons;  // "Добавить", "Выбрать" and "Удалить" (the products list has none)
    bool searchShownAsDesigned;
    bool pickOpenerHidesSearch;  // the opener of the pick hides the search field afterwards
};

const QMap<QString, SearchableList>& lists() {
    static const QMap<QString, SearchableList> all = {
        {u"workers"_s,
         {[]() -> ReferenceList* { return Form5; }, [](TestDatabase& db, const QString& t) { addWorker(db, t); },
          u"fio"_s, true, false, true, true, false}},
        {u"products"_s,
         {[]() -> ReferenceList* { return Form3; }, [](TestDatabase& db, const QString& t) { addProduct(db, t); },
          u"marka"_s, false, false, false, true, true}},
        {u"operation types"_s,
         {[]() -> ReferenceList* { return Form8; }, [](TestDatabase& db, const QString& t) { addOperationType(db, t); },
          u"vid"_s, true, false, true, false, true}},
        // The operations list, under the name of its menu item. It sorts after the other
        // lists, so its rows reuse the products and operation types they made: one
        // priced operation per mark, of the type of the same name.
        {u"Цены"_s,
         {[]() -> ReferenceList* { return Form4; },
          [](TestDatabase& db, const QString& t) { test_floor::addPricedOperation(db, t, t); }, u"marka"_s, true,
          true, true, true, true}},
    };
    return all;
}

// Names whose search column the searches run over: Cyrillic in both letter cases, and
// the characters a pattern language would treat specially.
const QStringList kNames = {u"Иванов"_s, u"иванова"_s, u"Ивлев"_s,  u"Петров"_s, u"O'Hara"_s,
                            u"50% брак"_s, u"50 шт"_s,   u"a_b"_s,    u"axb"_s,    u" Пробел"_s};

}  // namespace

// The search field of every reference list: search as you type, the keys at key-down,
// and the filter that stays from one opening to the next. The rows are only read, so
// one database serves the whole class.
class ListSearchKeysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> program;

    static void addListColumn() { QTest::addColumn<QString>("list"); }

    ReferenceList* openList(const QString& name) {
        const SearchableList& l = lists()[name];
        ReferenceList* list = l.window();
        openForPick(list, l.hasButtons);
        return list;
    }

private slots:
    void initTestCase() {
        program = std::make_unique<ProgramFixture>();
        for (const SearchableList& l : lists())
            for (const QString& n : kNames)
                l.addRow(program->db, n);
    }
    void cleanupTestCase() { program.reset(); }
    // Each case starts from the lists as designed: empty search fields, shown or not.
    void init() {
        for (const SearchableList& l : lists()) {
            l.window()->Edit1->clear();
            l.window()->Edit1->setVisible(l.searchShownAsDesigned);
        }
    }
    void cleanup() {
        for (const SearchableList& l : lists())
            closeAfter(l.window());
    }

    void search_data() {
        addListColumn();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        for (const QString& list : lists().keys()) {
            const auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s: %s", qPrintable(list), what); };
            row("first letters") << list << u"Ив"_s << QStringList{u"Иванов"_s, u"иванова"_s, u"Ивлев"_s};
            row("Cyrillic letter case ignored") << list << u"иВАН"_s << QStringList{u"Иванов"_s, u"иванова"_s};
            row("Latin letter case ignored") << list << u"o'h"_s << QStringList{u"O'Hara"_s};
            row("quote is a character") << list << u"O'"_s << QStringList{u"O'Hara"_s};
            row("percent is a character") << list << u"50%"_s << QStringList{u"50% брак"_s};
            row("underscore is a character") << list << u"a_"_s << QStringList{u"a_b"_s};
            row("a blank") << list << u" "_s << (lists()[list].blanksShowAll ? kNames : QStringList{u" Пробел"_s});
            row("not a prefix") << list << u"ванов"_s << QStringList{};
            row("statement text") << list << u"'; delete from accounts_dep.vid_oper; --"_s << QStringList{};
            row("10,000 characters pasted") << list << QString(10000, u'И') << QStringList{};
        }
    }
    void search() {
        QFETCH(QString, list);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        const SearchableList& l = lists()[list];
        ReferenceList* window = openList(list);
        const int all = window->dataset().recordCount();
        QCOMPARE(all, kNames.size());

        // A long text is pasted, the rest typed key by key.
        if (typed.size() > 100)
            pasteText(window->Edit1, typed);
        else
            typeText(window->Edit1, typed);
        QCOMPARE(window->Edit1->text(), typed);
        QStringList values = shownValues(window->dataset(), l.searchField);
        values.sort();
        shown.sort();
        QCOMPARE(values, shown);
        QCOMPARE(window->DBGrid1->model()->rowCount(), shown.size());
        QCOMPARE(window->dataset().recNo(), shown.isEmpty() ? 0 : 1);

        // Rubbing the text out shows every row again, and nothing was changed.
        window->Edit1->selectAll();
        QTest::keyClick(window->Edit1, Qt::Key_Backspace);
        QCOMPARE(window->Edit1->text(), QString());
        QCOMPARE(window->dataset().recordCount(), all);
        window->dataset().reopen();
        QCOMPARE(window->dataset().recordCount(), all);
    }

    // The search text and its filter stay with the list from one opening to the next; a
    // pick-mode opening empties the field and so shows every row. A search field that is
    // hidden filters nothing: a list must not show part of its rows with no sign why.
    void filterStaysBetweenOpenings_data() {
        addListColumn();
        for (const QString& list : lists().keys())
            QTest::newRow(qPrintable(list)) << list;
    }
    void filterStaysBetweenOpenings() {
        QFETCH(QString, list);
        const SearchableList& l = lists()[list];
        ReferenceList* window = l.window();
        const int all = kNames.size();
        const auto closeFromMenu = [window] {
            window->Button4->click();
            window->dataset().close();
        };

        openFromMenu(window);
        QCOMPARE(window->Edit1->isVisible(), l.searchShownAsDesigned);
        if (l.searchShownAsDesigned) {
            typeText(window->Edit1, u"Ив"_s);
            QCOMPARE(window->dataset().recordCount(), 3);
            closeFromMenu();
            openFromMenu(window);
            QCOMPARE(window->Edit1->text(), u"Ив"_s);
            QCOMPARE(window->dataset().recordCount(), 3);
        }
        closeFromMenu();

        openForPick(window, l.hasButtons);
        QVERIFY(window->Edit1->isVisible());
        QCOMPARE(window->Edit1->text(), QString());
        QCOMPARE(window->dataset().recordCount(), all);
        typeText(window->Edit1, u"Ив"_s);
        QCOMPARE(window->dataset().recordCount(), 3);
        closeAfter(window, l.pickOpenerHidesSearch);

        openFromMenu(window);
        QCOMPARE(window->Edit1->isVisible(), !l.pickOpenerHidesSearch);
        QCOMPARE(window->dataset().recordCount(), l.pickOpenerHidesSearch ? all : 3);
        QCOMPARE(window->DBGrid1->model()->rowCount(), l.pickOpenerHidesSearch ? all : 3);
    }

    // Up and Down move through the rows and stop at either end.
    void arrows_data() {
        addListColumn();
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        const int last = kNames.size();
        for (const QString& list : lists().keys()) {
            QTest::addRow("%s: down", qPrintable(list)) << list << 1 << int(Qt::Key_Down) << 2;
            QTest::addRow("%s: up", qPrintable(list)) << list << 4 << int(Qt::Key_Up) << 3;
            QTest::addRow("%s: up at the first row", qPrintable(list)) << list << 1 << int(Qt::Key_Up) << 1;
            QTest::addRow("%s: down at the last row", qPrintable(list)) << list << last << int(Qt::Key_Down) << last;
        }
    }
    void arrows() {
        QFETCH(QString, list);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, row);
        ReferenceList* window = openList(list);
        window->dataset().setRecNo(start);
        QTest::keyClick(window->Edit1, Qt::Key(key));
        QCOMPARE(window->dataset().recNo(), row);
        QCOMPARE(window->DBGrid1->currentIndex().row(), row - 1);
        QCOMPARE(window->Edit1->text(), QString());
    }

    // The other keys: typing and Backspace always edit; the editing keys only where the
    // list lets them.
    void editingKeys_data() {
        addListColumn();
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("textIfSwallowed");
        QTest::addColumn<int>("cursorIfSwallowed");
        QTest::addColumn<QString>("textIfEdited");
        QTest::addColumn<int>("cursorIfEdited");
        for (const QString& list : lists().keys()) {
            const auto row = [&](const char* what) -> QTestData& { return QTest::addRow("%s: %s", qPrintable(list), what); };
            row("delete") << list << 0 << int(Qt::Key_Delete) << u"Ива"_s << 0 << u"ва"_s << 0;
            row("backspace") << list << 3 << int(Qt::Key_Backspace) << u"Ив"_s << 2 << u"Ив"_s << 2;
            row("left") << list << 3 << int(Qt::Key_Left) << u"Ива"_s << 3 << u"Ива"_s << 2;
            row("right") << list << 0 << int(Qt::Key_Right) << u"Ива"_s << 0 << u"Ива"_s << 1;
            row("home") << list << 3 << int(Qt::Key_Home) << u"Ива"_s << 3 << u"Ива"_s << 0;
            row("end") << list << 0 << int(Qt::Key_End) << u"Ива"_s << 0 << u"Ива"_s << 3;
        }
    }
    void editingKeys() {
        QFETCH(QString, list);
        QFETCH(int, cursor);
        QFETCH(int, key);
        const bool swallows = lists()[list].swallowsEditingKeys;
        ReferenceList* window = openList(list);
        typeText(window->Edit1, u"Ива"_s);
        window->Edit1->setCursorPosition(cursor);
        QTest::keyClick(window->Edit1, Qt::Key(key));
        if (swallows) {
            QFETCH(QString, textIfSwallowed);
            QFETCH(int, cursorIfSwallowed);
            QCOMPARE(window->Edit1->text(), textIfSwallowed);
            QCOMPARE(window->Edit1->cursorPosition(), cursorIfSwallowed);
        } else {
            QFETCH(QString, textIfEdited);
            QFETCH(int, cursorIfEdited);
            QCOMPARE(window->Edit1->text(), textIfEdited);
            QCOMPARE(window->Edit1->cursorPosition(), cursorIfEdited);
        }
        // Whatever the key did to the text, the grid shows what the text asks for.
        QStringList shown = shownValues(window->dataset(), lists()[list].searchField);
        for (const QString& value : shown)
            QVERIFY(value.startsWith(window->Edit1->text(), Qt::CaseInsensitive));
    }
};

QTEST_MAIN(ListSearchKeysTest)
#include "tst_list_search_keys.moc"

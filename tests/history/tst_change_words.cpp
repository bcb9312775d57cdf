/*
 * Builds session names and log changes in memory and compares the Russian text made from them with
 * literal expectations, without a database. Session names are checked in both directions: a role,
 * a number pair and a host become a name, and that name must give back the role and a caption.
 * Changes travel as JSON text in the data rows, are parsed into a Change, and go with a small set
 * of names through changesText for the values and subjectText for the thing changed. Two groups of
 * rows separate today's names from names kept in the log row itself.
 */
#include "rules/session_name.h"
#include "history/change_words.h"

#include <QJsonDocument>
#include <QLocale>
#include <QtTest>

using namespace history;

namespace {

// Empty input gives an empty object, which is how an INSERT has no before and a DELETE no after.
// Malformed text gives an empty object too, with no error, so a typo in a data row shows up as
// missing words.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Worker 1 is found by id and 900 by number, so both ways from a w_id to a name are covered. Norm
// 6 leads to operation 5 and from there to its caption. Ids left out here, such as worker 2 and
// operation 77, are used by rows that expect a numbered fallback.
FloorNames smallFloor() {
    FloorNames names;
    names.workerById.insert(1, QStringLiteral("Иванов И.И."));
    names.workerByNumber.insert(900, QStringLiteral("Сидоров С.С."));
    names.productById.insert(3, QStringLiteral("СТ-100"));
    names.typeById.insert(4, QStringLiteral("Сборка"));
    names.operationById.insert(5, QStringLiteral("СТ-100; Сборка; Готовая продукция"));
    names.operationOfNorm.insert(6, 5);
    return names;
}

}  // namespace

// Session names and the words of a change, with no server.
class TestChangeWords : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The expected words use a decimal comma, as in 2.25 shown as
    // 2,25, so the default locale is fixed here instead of being taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void sessionNames_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("foreman") << int(roles::Role::Foreman) << "WS-12" << "piecework foreman 20261220.36000 WS-12"
                                 << "Мастер, WS-12";
        // Without a host the name ends after the number pair, with no trailing space, and the
        // caption has no comma.
        QTest::newRow("no host") << int(roles::Role::Economist) << "" << "piecework economist 20261220.36000"
                                 << "Экономист";
        // The server keeps printable ASCII only: a Cyrillic host name is left out, not garbled.
        QTest::newRow("cyrillic host") << int(roles::Role::Warehouse) << "Склад" << "piecework warehouse 20261220.36000"
                                       << "Кладовщик";
        // The text before the host takes 39 characters: 9 + 1 + 13 + 1 + 14 + 1. That leaves 63 -
        // 39 = 24 of the 80 letters, in the name and in the caption alike.
        QTest::newRow("long host cut to 63")
            << int(roles::Role::Administrator) << QString(80, u'h')
            << ("piecework administrator 20261220.36000 " + QString(80, u'h')).left(63) << "Администратор, "
                   + QString(63 - 39, u'h');
    }
    void sessionNames() {
        QFETCH(int, role);
        QFETCH(QString, host);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        const QString made = app::sessionName(roles::Role(role), {20261220, 36000}, host);
        QCOMPARE(made, name);
        // Counted in UTF-8 bytes, since QString's own size would count a two-byte Cyrillic letter
        // as one.
        QVERIFY(made.toUtf8().size() <= 63);
        // The role stands ahead of the host, so it must still be readable after a long host has
        // been cut.
        QCOMPARE(app::roleOfSessionName(made), std::optional<roles::Role>(roles::Role(role)));
        // The client's own words, marked as such: any login may send this name.
        QCOMPARE(sessionCaption(made), "со слов клиента: " + caption);
    }

    void otherTools_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("psql") << "psql" << "со слов клиента: psql";
        QTest::newRow("nothing") << "" << "—";
        QTest::newRow("blanks") << "   " << "—";
        // The first word alone is not enough: with an unknown role the name is shown whole, like
        // any other tool's.
        QTest::newRow("unknown role") << "piecework director 1.2" << "со слов клиента: piecework director 1.2";
    }
    void otherTools() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(app::roleOfSessionName(name), std::nullopt);
        QCOMPARE(sessionCaption(name), caption);
    }

    void changes_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("subject");
        QTest::newRow("acceptance") << kRecords << "UPDATE" << QByteArray(R"({"ok": "no"})")
                                    << QByteArray(R"({"ok": "ok"})") << "Приемка: не принято → принято" << "Иванов И.И.";
        // QJsonObject keeps its keys sorted, cena before kol_vo, so the expected order has to come
        // from the table's column order and not from the JSON.
        QTest::newRow("quantity and price, table order")
            << kRecords << "UPDATE" << QByteArray(R"({"cena": 1.5, "kol_vo": 10})")
            << QByteArray(R"({"cena": 2.25, "kol_vo": 12})") << "Кол-во: 10 → 12; Цена: 1,5 → 2,25" << "Иванов И.И.";
        QTest::newRow("worker, shift, colour in words")
            << kRecords << "UPDATE" << QByteArray(R"({"w_id": 1, "smena": 3, "color": 1})")
            << QByteArray(R"({"w_id": 900, "smena": 4, "color": 9010})")
            << "Смена: Смена №3 → Переработка; Рабочий: Иванов И.И. → Сидоров С.С.; Цвет: грунт → RAL 9010"
            << "Иванов И.И.";
        // An id found neither by id nor by number is worded with its number; operation 5, which is
        // known, still gets its caption.
        QTest::newRow("unknown ids by number") << kRecords << "UPDATE" << QByteArray(R"({"w_id": 1, "o_id": 77})")
                                               << QByteArray(R"({"w_id": 2, "o_id": 5})")
                                               << "Рабочий: Иванов И.И. → рабочий №2; Операция: операция №77 → "
                                                  "СТ-100; Сборка; Готовая продукция"
                                               << "Иванов И.И.";
        // In an update a column without a caption is listed under its raw name, so the change is
        // not lost. The insert below leaves the same column out.
        QTest::newRow("a reference column by its name")
            << kRecords << "UPDATE" << QByteArray(R"({"id_doc": 0})") << QByteArray(R"({"id_doc": 12})")
            << "id_doc: 0 → 12" << "Иванов И.И.";
        QTest::newRow("insert shows captioned values only")
            << kRecords << "INSERT" << QByteArray()
            << QByteArray(R"({"id": 8, "data": "2026-12-16", "w_id": 1, "kol_vo": 10, "ok": "no", "id_doc": 0})")
            << "Дата: 16.12.2026; Рабочий: Иванов И.И.; Кол-во: 10; Приемка: не принято" << "Иванов И.И.";
        // The subject comes from the names by row id 5: it says finished goods although the row's
        // own naimen reads as blanks.
        QTest::newRow("operation deleted") << kOperations << "DELETE"
                                           << QByteArray(R"({"id": 5, "vid": 4, "naimen": 1, "i_id": 3})") << QByteArray()
                                           << "Вид операции: Сборка; Изделие: СТ-100; Вид: Заготовки"
                                           << "СТ-100; Сборка; Готовая продукция";
        // Row id 99 is not among the names, so the subject is put together from the deleted row:
        // type 4, product 3, kind 1. The zero price is a value and is printed, not treated as
        // empty.
        QTest::newRow("operation deleted, gone from the names")
            << kOperations << "DELETE" << QByteArray(R"({"id": 5, "vid": 4, "naimen": 1, "i_id": 3, "cena_new": 0})")
            << QByteArray() << "Вид операции: Сборка; Изделие: СТ-100; Вид: Заготовки; Цена: 0"
            << "СТ-100; Сборка; Заготовки";
        QTest::newRow("norm price, operation of the norm")
            << kNorms << "UPDATE" << QByteArray(R"({"price": 7})") << QByteArray(R"({"price": 7.5})")
            << "Цена: 7 → 7,5" << "СТ-100; Сборка; Готовая продукция";
        QTest::newRow("worker off the list") << kPersons << "UPDATE" << QByteArray(R"({"d_end": null})")
                                             << QByteArray(R"({"d_end": "2026-12-20"})")
                                             << "Снят с учета: — → 20.12.2026" << "Иванов И.И.";
        // A null that is present in before is shown as a dash with an arrow.
        QTest::newRow("month closed") << kPeriodClose << "UPDATE" << QByteArray(R"({"closed_until": null})")
                                      << QByteArray(R"({"closed_until": "2026-11-30"})") << "Закрыт по: — → 30.11.2026"
                                      << "Период";
        // The reason is absent from before, not null, so it is printed alone, without a dash or an
        // arrow.
        QTest::newRow("month reopened")
            << kPeriodClose << "UPDATE" << QByteArray(R"({"closed_until": "2026-11-30"})")
            << QByteArray(R"({"closed_until": "2026-10-31", "reason": "Пересчет премии"})")
            << "Закрыт по: 30.11.2026 → 31.10.2026; Причина открытия: Пересчет премии" << "Период";
    }
    void changes() {
        QFETCH(QString, table);
        QFETCH(QString, operation);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, words);
        QFETCH(QString, subject);
        Change change;
        change.table = table;
        change.operation = operation;
        // The row id depends on the data row's tag: "gone" in it selects 99, which smallFloor
        // lacks. Renaming that row, or using the word in another tag, changes what is tested.
        // Norms take 6, the key of operationOfNorm.
        change.rowId = table == kNorms ? 6 : QString(QTest::currentDataTag()).contains("gone") ? 99 : 5;
        // Set for every table, so the operation, norm and period rows also show that their subject
        // does not come from the worker's name.
        change.workerName = QStringLiteral("Иванов И.И.");
        change.before = json(before.constData());
        change.after = json(after.constData());
        QCOMPARE(changesText(change, smallFloor()), words);
        QCOMPARE(subjectText(change, smallFloor()), subject);
    }

    // A log row keeps the names of its time: they are shown, not today's; an id the
    // row kept no name for is named as today, and a row with no subject of its own
    // (written before the log kept names) is named as today.
    void namesAtTheChange_data() {
        // The names column maps a column to its ids and each id to the name kept for it; an empty
        // subject or empty names stand for a row that kept none.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QByteArray>("names");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("shownSubject");
        QTest::newRow("record moved to another worker")
            << kRecords << QByteArray(R"({"w_id": 1})") << QByteArray(R"({"w_id": 900})") << "Сидоров-Старый С."
            << QByteArray(R"({"w_id": {"1": "Иванова-Прежняя И.", "900": "Сидоров-Старый С."}})")
            << "Рабочий: Иванова-Прежняя И. → Сидоров-Старый С." << "Сидоров-Старый С.";
        // Product 3 is worded from the kept СТ-99 on both sides, not from today's СТ-100. Equal
        // values are still listed, because the words follow the columns present in the JSON.
        // Operation 77 has neither a kept name nor one of today.
        QTest::newRow("product and operation renamed since")
            << kRecords << QByteArray(R"({"i_id": 3, "o_id": 5})") << QByteArray(R"({"i_id": 3, "o_id": 77})")
            << "Иванов И.И." << QByteArray(R"({"i_id": {"3": "СТ-99"}, "o_id": {"5": "СТ-99; Резка; Заготовки"}})")
            << "Изделие: СТ-99 → СТ-99; Операция: СТ-99; Резка; Заготовки → операция №77" << "Иванов И.И.";
        QTest::newRow("no names kept") << kRecords << QByteArray(R"({"w_id": 1})") << QByteArray(R"({"w_id": 900})")
                                       << "" << QByteArray() << "Рабочий: Иванов И.И. → Сидоров С.С."
                                       << "Иванов И.И.";
        QTest::newRow("time sheet day") << kTimeSheet << QByteArray(R"({"d5": 8})") << QByteArray(R"({"d5": 12})")
                                        << "Петров-Старый П." << QByteArray() << "День 5: 8 → 12" << "Петров-Старый П.";
        // The text starting with an equals sign comes out unchanged at this level; the apostrophe
        // that keeps it from being a formula is expected only in the written CSV file.
        QTest::newRow("product renamed") << kProducts << QByteArray(R"({"s_caption": "СТ-100", "massa": 1})")
                                         << QByteArray(R"({"s_caption": "=1+2", "massa": 1.5})") << "=1+2"
                                         << QByteArray() << "Марка: СТ-100 → =1+2; Расценка: 1 → 1,5" << "=1+2";
        // With no subject kept, the caption is taken from after, so the new name is shown. Here
        // vid holds the type's text, while in an operation's row it holds the type's id.
        QTest::newRow("operation type, before names were kept")
            << kOperationTypes << QByteArray(R"({"vid": "Сборка"})") << QByteArray(R"({"vid": "Резка"})") << ""
            << QByteArray() << "Вид операции: Сборка → Резка" << "Резка";
    }
    void namesAtTheChange() {
        QFETCH(QString, table);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, subject);
        QFETCH(QByteArray, names);
        QFETCH(QString, words);
        QFETCH(QString, shownSubject);
        Change change;
        change.table = table;
        change.operation = QStringLiteral("UPDATE");
        change.rowId = 5;
        change.workerName = QStringLiteral("Иванов И.И.");
        change.before = json(before.constData());
        change.after = json(after.constData());
        change.subject = subject;
        change.names = json(names.constData());
        QCOMPARE(changesText(change, smallFloor()), words);
        QCOMPARE(subjectText(change, smallFloor()), shownSubject);
    }
};

// Runs on QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestChangeWords)
#include "tst_change_words.moc"

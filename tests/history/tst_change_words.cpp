#include "rules/session_name.h"
#include "history/change_words.h"

#include <QJsonDocument>
#include <QLocale>
#include <QtTest>

using namespace history;

namespace {

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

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
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void sessionNames_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("foreman") << int(roles::Role::Foreman) << "WS-12" << "piecework foreman 20261220.36000 WS-12"
                                 << "Мастер, WS-12";
        QTest::newRow("no host") << int(roles::Role::Economist) << "" << "piecework economist 20261220.36000"
                                 << "Экономист";
        // The server keeps printable ASCII only: a Cyrillic host name is left out, not garbled.
        QTest::newRow("cyrillic host") << int(roles::Role::Warehouse) << "Склад" << "piecework warehouse 20261220.36000"
                                       << "Кладовщик";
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
        QVERIFY(made.toUtf8().size() <= 63);
        QCOMPARE(app::roleOfSessionName(made), std::optional<roles::Role>(roles::Role(role)));
        QCOMPARE(sessionCaption(made), caption);
    }

    void otherTools_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("psql") << "psql" << "psql";
        QTest::newRow("nothing") << "" << "—";
        QTest::newRow("unknown role") << "piecework director 1.2" << "piecework director 1.2";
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
        QTest::newRow("quantity and price, table order")
            << kRecords << "UPDATE" << QByteArray(R"({"cena": 1.5, "kol_vo": 10})")
            << QByteArray(R"({"cena": 2.25, "kol_vo": 12})") << "Кол-во: 10 → 12; Цена: 1,5 → 2,25" << "Иванов И.И.";
        QTest::newRow("worker, shift, colour in words")
            << kRecords << "UPDATE" << QByteArray(R"({"w_id": 1, "smena": 3, "color": 1})")
            << QByteArray(R"({"w_id": 900, "smena": 4, "color": 9010})")
            << "Смена: Смена №3 → Переработка; Рабочий: Иванов И.И. → Сидоров С.С.; Цвет: грунт → RAL 9010"
            << "Иванов И.И.";
        QTest::newRow("unknown ids by number") << kRecords << "UPDATE" << QByteArray(R"({"w_id": 1, "o_id": 77})")
                                               << QByteArray(R"({"w_id": 2, "o_id": 5})")
                                               << "Рабочий: Иванов И.И. → рабочий №2; Операция: операция №77 → "
                                                  "СТ-100; Сборка; Готовая продукция"
                                               << "Иванов И.И.";
        QTest::newRow("a reference column by its name")
            << kRecords << "UPDATE" << QByteArray(R"({"id_doc": 0})") << QByteArray(R"({"id_doc": 12})")
            << "id_doc: 0 → 12" << "Иванов И.И.";
        QTest::newRow("insert shows captioned values only")
            << kRecords << "INSERT" << QByteArray()
            << QByteArray(R"({"id": 8, "data": "2026-12-16", "w_id": 1, "kol_vo": 10, "ok": "no", "id_doc": 0})")
            << "Дата: 16.12.2026; Рабочий: Иванов И.И.; Кол-во: 10; Приемка: не принято" << "Иванов И.И.";
        QTest::newRow("operation deleted") << kOperations << "DELETE"
                                           << QByteArray(R"({"id": 5, "vid": 4, "naimen": 1, "i_id": 3})") << QByteArray()
                                           << "Вид операции: Сборка; Изделие: СТ-100; Вид: Заготовки"
                                           << "СТ-100; Сборка; Готовая продукция";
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
        QTest::newRow("month closed") << kPeriodClose << "UPDATE" << QByteArray(R"({"closed_until": null})")
                                      << QByteArray(R"({"closed_until": "2026-11-30"})") << "Закрыт по: — → 30.11.2026"
                                      << "Период";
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
        change.rowId = table == kNorms ? 6 : QString(QTest::currentDataTag()).contains("gone") ? 99 : 5;
        change.workerName = QStringLiteral("Иванов И.И.");
        change.before = json(before.constData());
        change.after = json(after.constData());
        QCOMPARE(changesText(change, smallFloor()), words);
        QCOMPARE(subjectText(change, smallFloor()), subject);
    }
};

QTEST_GUILESS_MAIN(TestChangeWords)
#include "tst_change_words.moc"

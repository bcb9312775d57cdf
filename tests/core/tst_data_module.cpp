#include "core/data_module.h"
#include "core/dataset_model.h"
#include "core/db_error.h"
#include "core/guard.h"
#include "rules/number_value.h"
#include "program_fixture.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace testing;

// The shared duplicate check and the dataset it runs on, against the real server.
class DataModuleTest : public QObject {
    Q_OBJECT
private slots:
    void checkDuplicate_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");
        QTest::newRow("nothing counted") << 0 << "Уже есть" << 0;
        QTest::newRow("three counted") << 3 << "Уже есть" << 1;
        QTest::newRow("empty message") << 1 << "" << 1;
    }
    void checkDuplicate() {
        QFETCH(int, rows);
        QFETCH(QString, message);
        QFETCH(int, result);
        ProgramFixture program;
        const Refusable<int> r = DataModule6->CheckDuplicate(
            QStringLiteral("select count(*) as cnt from generate_series(1, :n)"), {{"n", rows}}, message);
        QCOMPARE(r.value, result);
        // The check says nothing itself: the refusal is the window's to show.
        QVERIFY(program.messages.shown().isEmpty());
        QCOMPARE(r.refusals, result ? QStringList{message} : QStringList{});
        QVERIFY(!DataModule6->Control.isOpen());
    }

    // A typed value is a value: quotes and statement text in it change nothing.
    void boundValuesAreNotStatementText() {
        ProgramFixture program;
        const QString hostile = QStringLiteral("x'; drop table accounts_dep.smena; --");
        const Refusable<int> r = DataModule6->CheckDuplicate(
            QStringLiteral("select count(*) as cnt from accounts_dep.vid_oper where upper(vid) = upper(:v)"),
            {{"v", hostile}}, QStringLiteral("Такой вид уже есть"));
        QCOMPARE(r.value, 0);
        QVERIFY(!r.refused());
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.smena").toInt(), 0);
    }

    // What a check beneath the windows throws reaches the boundary: a refusal as the
    // system's error boxes, one per text, a database failure as the standard error box.
    void boundaryShowsWhatIsThrown_data() {
        QTest::addColumn<bool>("database");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one refusal") << false << QStringList{"Файл не записан"} << "Ошибка";
        QTest::newRow("two refusals in turn") << false << QStringList{"Первое", "Второе"} << "Ошибка";
        QTest::newRow("database failure") << true << QStringList{"Сервер отказал"} << msg::standardErrorCaption();
    }
    void boundaryShowsWhatIsThrown() {
        QFETCH(bool, database);
        QFETCH(QStringList, texts);
        QFETCH(QString, caption);
        ProgramFixture program;
        bool after = false;
        app::guarded([&] {
            if (database)
                throw DbError(QStringLiteral("Проверка"), texts.first());
            throw Refused(texts);
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(program.messages.shown().size(), texts.size());
        for (const auto& box : program.messages.shown()) {
            QCOMPARE(box.caption, caption);
            QCOMPARE(box.icon, QMessageBox::Critical);
        }
        if (!database)
            QCOMPARE(program.messages.texts(), texts);
        else
            QVERIFY2(program.messages.last().text.contains(texts.first()), qPrintable(program.messages.last().text));
    }

    void failedStatementLeavesControlClosed() {
        ProgramFixture program;
        QVERIFY_THROWS_EXCEPTION(DbError, DataModule6->CheckDuplicate(QStringLiteral("select nonsense as cnt"), "m"));
        QVERIFY(!DataModule6->Control.isOpen());
    }

    // Row numbers, locate and a filter that survives reopening.
    void datasetNavigation() {
        ProgramFixture program;
        Dataset& ds = DataModule6->Control;
        ds.setSql(QStringLiteral("select g as id, 'n' || g as name from generate_series(1, 5) g order by g"));
        ds.open();
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.recNo(), 1);
        ds.setRecNo(9);
        QCOMPARE(ds.recNo(), 5);
        QVERIFY(ds.locate("id", 3));
        QCOMPARE(ds.value("name").toString(), QStringLiteral("n3"));
        QVERIFY(!ds.locate("id", 42));
        QCOMPARE(ds.recNo(), 3);
        ds.setFilter([](const RowRef& row) { return row["id"].toInt() % 2 == 1; });
        ds.setFiltered(true);
        QCOMPARE(ds.recordCount(), 3);
        ds.reopen();
        QCOMPARE(ds.recordCount(), 3);
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), 5);
        int seen = 0;
        for (ds.first(); !ds.eof(); ds.next())
            ++seen;
        QCOMPARE(seen, 5);
        ds.close();
        QCOMPARE(ds.recNo(), 0);
        QVERIFY(!ds.value("id").isValid());
    }

    // The grid's model keeps Qt's model contract through everything a window does to its
    // dataset: open, filter, reopen, close, new columns, and a statement of other rows.
    void datasetModelKeepsTheModelContract() {
        ProgramFixture program;
        Dataset& ds = DataModule6->Control;
        ds.setSql(QStringLiteral("select g as id, g * 1.50 as price, 'n' || g as name, null::text as none"
                                 " from generate_series(1, 6) g order by g"));
        DatasetModel model(&ds);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setColumns({{QStringLiteral("id"), QStringLiteral("Код")},
                          {QStringLiteral("price"), QStringLiteral("Цена")},
                          {QStringLiteral("none"), QStringLiteral("Пусто")}});
        QCOMPARE(model.rowCount(), 0);
        ds.open();
        QCOMPARE(model.rowCount(), 6);
        QCOMPARE(model.data(model.index(1, 1)).toString(), QLocale().toString(3));
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("1") + QLocale().decimalPoint() + u'5');
        QCOMPARE(model.data(model.index(0, 2)).toString(), QString());
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Цена"));
        ds.setFilter([](const RowRef& row) { return row["id"].toInt() > 4; });
        ds.setFiltered(true);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("5"));
        ds.reopen();
        QCOMPARE(model.rowCount(), 2);
        ds.setFiltered(false);
        QCOMPARE(model.rowCount(), 6);
        model.setColumns({{QStringLiteral("name"), QStringLiteral("Имя")}});
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.data(model.index(5, 0)).toString(), QStringLiteral("n6"));
        ds.close();
        QCOMPARE(model.rowCount(), 0);
        ds.setSql(QStringLiteral("select 1 as name where false"));
        ds.open();
        QCOMPARE(model.rowCount(), 0);
        ds.close();
    }

    // Parameters are bound; casts written with "::" stay casts.
    void castsAndParameters() {
        ProgramFixture program;
        Dataset& ds = DataModule6->Control;
        ds.setSql(QStringLiteral("select :a::numeric * 2 as twice, upper(:t) as up"));
        ds.setParam("a", 21);
        ds.setParam("t", QStringLiteral("краска"));
        ds.open();
        QCOMPARE(ds.value("twice").toInt(), 42);
        QCOMPARE(ds.value("up").toString(), QStringLiteral("КРАСКА"));
        ds.close();
    }

    // Whatever the user's locale (the suite runs in ru_RU.UTF-8 and in C.UTF-8), numbers
    // cross the driver in the database's own form: numerics and doubles read back as
    // what the server holds, a bound double reaches the server as that double, and text
    // that is no number in that form is refused, never read as 0.
    void numbersKeepTheDatabaseFormInAnyLocale() {
        ProgramFixture program;
        Dataset& ds = DataModule6->Control;
        ds.setSql(QStringLiteral("select 1463.25::numeric(10,2) as exact, 6.125::float8 as real,"
                                 " :p::float8 * 2 as twice, (:p::float8)::text as bound"));
        ds.setParam("p", 6.125);
        ds.open();
        QCOMPARE(ds.value("exact").toString(), QStringLiteral("1463.25"));
        QCOMPARE(numbers::toDouble(ds.value("exact")), std::optional<double>(1463.25));
        QCOMPARE(numbers::toDouble(ds.value("real")), std::optional<double>(6.125));
        QCOMPARE(numbers::toDouble(ds.value("twice")), std::optional<double>(12.25));
        QCOMPARE(ds.value("bound").toString(), QStringLiteral("6.125"));
        ds.close();

        QCOMPARE(numbers::toDouble(QStringLiteral("1463,25")), std::nullopt);
        QCOMPARE(numbers::toDouble(QStringLiteral("NaN")), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(numbers::NotANumber, numbers::requireDouble(QVariant(), QStringLiteral("Цена")));
    }
};

QTEST_MAIN(DataModuleTest)
#include "tst_data_module.moc"

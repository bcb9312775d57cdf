/*
 * Opens a statement through the shared Dataset, runs it again through a plain QSqlQuery on the
 * same connection, and walks both results in step, so that reading in blocks is measured against
 * reading cell by cell. The statements are chosen to strain the block reader: nulls, long values,
 * wide characters, no rows at all. Settings that a test changes, an environment variable or the
 * list of fields left out, are put back by scope guards, whose place before or after the fixture
 * decides when they run. The remaining tests look at the session itself and at an error met
 * partway through the rows.
 */
#include "core/data_module.h"
#include "core/db_error.h"
#include "program_fixture.h"

#include <QtTest>

#include <clocale>

using namespace testing;

// A dataset reads its rows in blocks; every value must be the one QSqlQuery::value
// gives for the same statement, cell by cell: type, null and value.
class DatasetFetchTest : public QObject {
    Q_OBJECT
private slots:
    void sameValuesAsCellByCell_data() {
        QTest::addColumn<QString>("statement");
        // The C library's character type while the driver connects ("" as the
        // environment has it): the driver hands narrow texts over in it.
        QTest::addColumn<QByteArray>("characterType");
        // 700 rows cross the blocks' boundaries; every fifth row holds nulls.
        const QString rows = QStringLiteral(" from generate_series(1, 700) g");
        // Rows 5, 10, 15 and so on up to 700 give null, 140 in all. The bare null takes its type
        // from the else branch, so the column keeps the expression's own type.
        const auto nullable = [](const QString& expression) {
            return QStringLiteral("case when g % 5 = 0 then null else %1 end").arg(expression);
        };
        // The bigint column is beyond 32 bits from its first row: g = 1 already gives 10000000000.
        QTest::newRow("integers") << (QStringLiteral("select ") + nullable("g") + " as i, " + nullable("g::smallint") +
                                      " as s, " + nullable("g::bigint * 10000000000") + " as b" + rows) << QByteArray();
        QTest::newRow("exact and floating numbers")
            << (QStringLiteral("select ") + nullable("(g / 7.0)::numeric(19, 4)") + " as n, " +
                nullable("g * 1.1::float8") + " as f, " + nullable("(g / 3.0)::real") + " as r, " +
                nullable("-g::numeric * 1e12") + " as big, g::numeric as whole" + rows) << QByteArray();
        // The first date is 29 February of a leap year. The timestamps advance one hour per 50
        // rows by integer division: rows 1 to 49 stay at 23:59:59, row 51 is 00:59:59 of the next
        // day.
        QTest::newRow("dates and times")
            << (QStringLiteral("select ") + nullable("date '2024-02-28' + g") + " as d, " +
                nullable("timestamp '2024-03-30 23:59:59' + (g / 50) * interval '1 hour'") + " as t, " +
                nullable("time '10:11:12'") + " as tm, current_date::timestamp(0) as today" + rows) << QByteArray();
        // For g = 3 the repeat gives an empty text and for g = 5 a null, so the two must stay
        // distinct within one column.
        QTest::newRow("texts")
            << (QStringLiteral("select ") + nullable("'Имя ' || g") + " as v, " + nullable("repeat('ё', g % 3)") +
                " as e, " + nullable("'yes'::varchar(255)") + " as c, (g % 2 = 0) as flag, ''::text as empty" + rows) << QByteArray();
        QTest::newRow("values longer than a bound cell")
            << (QStringLiteral("select g, ") + nullable("repeat('Ж', 10000 + g)") + " as long_text, " +
                nullable("repeat('x', 1500)::varchar(2000)") + " as long_varchar" + rows) << QByteArray();
        // One repeat is three characters but four UTF-16 units, since the emoji takes a surrogate
        // pair. Row 1 thus holds 15001 repeats, 60004 units, and a piece boundary may fall inside
        // a pair.
        QTest::newRow("long values in pieces, characters beyond 16 bits, long numbers")
            << (QStringLiteral("select g, ") + nullable("repeat('a😀Ж', 15000 + g)") + " as emoji, " +
                nullable("repeat('9', 3000 + g)::numeric") + " as huge" + QStringLiteral(" from generate_series(1, 30) g")) << QByteArray();
        const QString texts = QStringLiteral("select ") + nullable("'Имя ' || g") + " as v, " +
                              nullable("repeat('ё', g % 3)") + " as e, 'Ж😀'::varchar(10) as wide" + rows;
        QTest::newRow("texts under a character type that is not UTF-8") << texts << QByteArray("C");
        QTest::newRow("texts with line breaks")
            << (QStringLiteral("select ") + nullable("'строка ' || g || E'\\nвторая\\r\\nтретья\\n'") +
                " as lines, E'\\n'::varchar(1) as only_break" + rows)
            << QByteArray();
        QTest::newRow("no rows") << QStringLiteral("select 1 as a, 'x'::text as b where false") << QByteArray();
    }
    void sameValuesAsCellByCell() {
        QFETCH(QString, statement);
        QFETCH(QByteArray, characterType);
        // qgetenv gives an empty array both for an unset variable and for an empty one, so its
        // presence is remembered separately.
        const bool hadCharacterType = qEnvironmentVariableIsSet("LC_ALL");
        const QByteArray environment = qgetenv("LC_ALL");
        // Runs on every return, including that of a failed check. Being declared before the
        // fixture, it runs after the fixture is destroyed; the variable is restored first because
        // setlocale with "" reads the environment.
        const auto restore = qScopeGuard([&] {
            if (hadCharacterType)
                qputenv("LC_ALL", environment);
            else
                qunsetenv("LC_ALL");
            std::setlocale(LC_CTYPE, "");
        });
        if (!characterType.isEmpty())
            qputenv("LC_ALL", characterType);
        ProgramFixture program;
        Dataset& ds = DataModule6->Control;
        ds.setSql(statement);
        ds.open();

        QSqlQuery query = DataModule6->ADO_DB.exec(statement, {}, QStringLiteral("test"));
        int row = 0;
        while (query.next()) {
            // Stops before valueAt is asked for a row the dataset lacks; a dataset with too many
            // rows is caught by the count after the loop.
            QVERIFY(row < ds.recordCount());
            for (int column = 0; column < ds.fieldNames().size(); ++column) {
                const QVariant expected = query.value(column);
                const QVariant actual = ds.valueAt(row, column);
                const QByteArray where = QStringLiteral("row %1, %2").arg(row).arg(ds.fieldNames()[column]).toUtf8();
                // The types are compared apart from the values because QVariant can find numbers
                // of different types equal, such as int 5 and double 5.
                QVERIFY2(actual.metaType() == expected.metaType(), where);
                QVERIFY2(actual.isNull() == expected.isNull(), where);
                QVERIFY2(actual == expected, where);
                // QString's == treats a null and an empty string as equal, so this difference
                // needs its own check.
                QVERIFY2(actual.toString().isNull() == expected.toString().isNull(), where);
            }
            ++row;
        }
        QCOMPARE(ds.recordCount(), row);
        // The reference query uses the same connection and could be wrong in the same way, so one
        // text is also compared with a literal. Row 0 is g = 1, which is not null.
        if (!characterType.isEmpty())
            QCOMPARE(ds.valueAt(0, 0).toString(), QStringLiteral("Имя 1"));
    }

    // A dataset told to leave fields out holds the others alone, in the statement's
    // order, each value as QSqlQuery::value gives it; in blocks, and value by value
    // where a column read is of a type the blocks do not take (binary).
    void leavesFieldsOut_data() {
        QTest::addColumn<QStringList>("leftOut");
        QTest::newRow("in blocks, a binary column left out") << QStringList{"a", "bin"};
        QTest::newRow("in blocks, a long text left out") << QStringList{"long_text", "bin", "e"};
        QTest::newRow("value by value, a binary column read") << QStringList{"a", "c", "e"};
        QTest::newRow("none") << QStringList{};
    }
    void leavesFieldsOut() {
        QFETCH(QStringList, leftOut);
        const QString statement = QStringLiteral(
            "select g as a, 'Имя ' || g as b, repeat('Ж', 3000 + g) as long_text, (g / 7.0)::numeric(19, 4) as c,"
            " '\\x00ff'::bytea as bin, case when g % 5 = 0 then null else g end as e"
            " from generate_series(1, 600) g");
        ProgramFixture program;
        Dataset& ds = DataModule6->Control;
        ds.setSql(statement);
        ds.setFieldsLeftOut(leftOut);
        // Declared after the fixture, so it runs before the fixture's destructor.
        const auto readEveryField = qScopeGuard([&ds] { ds.setFieldsLeftOut({}); });
        ds.open();
        QStringList expectedFields;
        for (const QString& name : QStringList{"a", "b", "long_text", "c", "bin", "e"})
            if (!leftOut.contains(name))
                expectedFields.append(name);
        QCOMPARE(ds.fieldNames(), expectedFields);

        QSqlQuery query = DataModule6->ADO_DB.exec(statement, {}, QStringLiteral("test"));
        int row = 0;
        while (query.next()) {
            QVERIFY(row < ds.recordCount());
            // Fields are matched by name: the query still returns all six columns, so its column
            // numbers differ from the dataset's once something is left out.
            for (const QString& field : expectedFields) {
                const QVariant expected = query.value(field);
                const QVariant actual = ds.valueAt(row, field);
                const QByteArray where = QStringLiteral("row %1, %2").arg(row).arg(field).toUtf8();
                QVERIFY2(actual.metaType() == expected.metaType() && actual.isNull() == expected.isNull(), where);
                QVERIFY2(actual == expected, where);
            }
            ++row;
        }
        QCOMPARE(ds.recordCount(), row);
    }

    // The session sorts a report's rows in memory; the driver sets it at every connect.
    void sessionHasTheReportsWorkMem() {
        ProgramFixture program;
        QSqlQuery query = DataModule6->ADO_DB.exec(QStringLiteral("show work_mem"), {}, QStringLiteral("test"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("64MB"));
    }

    // A statement that fails while its rows are read is reported, and the dataset
    // stays closed.
    void failureWhileReadingIsReported() {
        ProgramFixture program;
        Dataset& ds = DataModule6->Control;
        // The divisor reaches 0 at g = 300, after 299 rows that compute without error.
        ds.setSql(QStringLiteral("select 1 / (300 - g) as x from generate_series(1, 600) g"));
        QVERIFY_THROWS_EXCEPTION(DbError, ds.open());
        QVERIFY(!ds.isOpen());
    }
};

QTEST_MAIN(DatasetFetchTest)
#include "tst_dataset_fetch.moc"

#include "core/settings.h"
#include "history/change_log.h"
#include "history/change_report.h"
#include "history/floor_names.h"
#include "history_floor.h"
#include "headless_run.h"
#include "linux_tools.h"
#include "program_fixture.h"
#include "app/headless_report.h"
#include "workstation_user.h"

#include <QFile>
#include <optional>

#include <time.h>
#include <QtTest>

using namespace history_floor;

namespace {

const QString kEconomist = QStringLiteral("abcdef");
const QString kForeman = QStringLiteral("abcdefg");

// The codes of the roles these tests log in with.
void storeCodes() {
    testing::storeCodes({{"economist", kEconomist}, {"foreman", kForeman}});
}

const QStringList kMarch{"--report=changes", "--from=2023-03-01", "--to=2023-04-01"};

// The March log: Ivanov's records, Sidorov's record by his number, a norm, a person.
struct MarchFloor {
    explicit MarchFloor(testing::TestDatabase& db) : floor(db) {
        sidorov = db.scalar("insert into cmn_contractor.person (s_caption, s_code) values ('Сидоров С.С.', '900')"
                            " returning id").toInt();
        addMarchLog(db, floor.ivanov, sidorov);
    }
    Floor floor;
    int sidorov;
};

// A moment as the log's lines show it: the server's wall clock and its offset.
QString shownMoment(testing::TestDatabase& db, const QString& literal) {
    return db.scalar("select " + shownMomentSql("(:at)::timestamptz"), {{"at", literal}}).toString();
}

// The text file's lines after its byte order mark, each split into its cells (a
// quoted cell unquoted).
QList<QStringList> csvCells(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll().mid(3));
    QList<QStringList> lines;
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            cells.append(cell);
            cell.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            cells.append(cell);
            lines.append(cells);
            cells.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return lines;
}

// The server's today and tomorrow, as --from and --to.
QStringList serversToday(testing::TestDatabase& db) {
    const QDate today = db.scalar("select (now() at time zone current_setting('log_timezone'))::date").toDate();
    return {"--report=changes", "--from=" + today.toString(Qt::ISODate),
            "--to=" + today.addDays(1).toString(Qt::ISODate)};
}

// Sets an environment variable for the object's life.
struct EnvironmentValue {
    EnvironmentValue(const char* name, const QByteArray& value) : name_(name), former_(qgetenv(name)),
                                                                     wasSet_(qEnvironmentVariableIsSet(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue() {
        if (wasSet_)
            qputenv(name_, former_);
        else
            qunsetenv(name_);
    }
    const char* name_;
    QByteArray former_;
    bool wasSet_;
};

}  // namespace

// The change log from the command line, and the printed log's rows.
class TestChangeReport : public QObject {
    Q_OBJECT
private slots:
    // The text file holds the period's changes as the window lists them, in the order
    // of SQL's, with values in words.
    void csvFile() {
        testing::ProgramFixture program;
        MarchFloor march(program.db);
        storeCodes();
        const QString out = program.dir.filePath("changes.csv");
        const testing::HeadlessOutcome outcome = testing::runHeadless(program, kEconomist, kMarch + QStringList{"--out=" + out});
        QCOMPARE(outcome.errors, QString());
        QCOMPARE(outcome.status, int(app::ReportWritten));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("Когда;Пользователь;Роль, рабочее место;Таблица;Действие;№;"
                                               "Рабочий, операция;Изменения"));
        QStringList expected;
        QSqlQuery q = program.db.sql().exec(
            "select " + shownMomentSql("logged_at") + " || ';' || db_user from accounts_dep.change_log"
            " where logged_at >= '2023-03-01' and logged_at < '2023-04-01' order by logged_at, id", {}, "expected");
        while (q.next())
            expected.append(q.value(0).toString());
        QStringList got;
        for (const QString& line : lines.mid(1))
            got.append(line.section(u';', 0, 1));
        QCOMPARE(got, expected);
        QCOMPARE(lines[1], shownMoment(program.db, "2023-03-01 00:00:00")
                               + QStringLiteral(";ivanova;со слов клиента: psql;Записи;Изменение;1;Иванов И.И.;"
                                                "Приемка: не принято → принято"));
        // Sidorov's record names him by his number.
        QCOMPARE(lines[2], shownMoment(program.db, "2023-03-05 10:00:00")
                               + QStringLiteral(";petrova;со слов клиента: psql;Записи;Изменение;2;Сидоров С.С.;"
                                                "Часы: 8 → 4"));
        QVERIFY2(lines[3].endsWith(QStringLiteral(";Нормы;Изменение;3;норма №3;Цена: 7 → 8")), qPrintable(lines[3]));
    }

    // The PDF has its title, one group per change and its values in words.
    void pdfReport() {
        testing::ProgramFixture program;
        MarchFloor march(program.db);
        storeCodes();
        const QString out = program.dir.filePath("changes.pdf");
        const testing::HeadlessOutcome outcome = testing::runHeadless(program, kEconomist, kMarch + QStringList{"--out=" + out});
        QCOMPARE(outcome.errors, QString());
        QCOMPARE(outcome.status, int(app::ReportWritten));
        SKIP_WITHOUT_LINUX_TOOLS("pdftotext");
        const QString text = testing::pdfText(out);
        QVERIFY2(text.contains("История изменений за период с 01.03.2023 по 01.04.2023"), qPrintable(text));
        QVERIFY(text.contains("Сидоров С.С."));
        QVERIFY(text.contains("→ принято"));
        QVERIFY(text.contains("Приемка"));
        // Who: the login user, then what the client said of itself, marked; when: with the
        // server's offset.
        QVERIFY2(text.contains("petrova") && text.contains("со слов клиента: psql"), qPrintable(text));
        QVERIFY2(text.contains(shownMoment(program.db, "2023-03-05 10:00:00")), qPrintable(text));
        // Rows outside the period are not printed.
        QVERIFY(!text.contains("28.02.2023"));
        QVERIFY(!text.contains("01.04.2023 00:00:00"));
    }

    // One group per change, one line under it per changed column.
    void reportRows() {
        testing::ProgramFixture program;
        Floor floor(program.db);
        program.db.exec("update accounts_dep.norm set price = 8, norma = 120");
        history::ChangeFilter filter;
        filter.from = QDate::currentDate();
        filter.to = filter.from.addDays(1);
        filter.table = history::kNorms;
        const std::vector<history::Change> changes = history::readChanges(program.db.sql(), filter);
        QCOMPARE(changes.size(), std::size_t(2));   // the insert and the change
        const auto rows = history::reportRows(changes, history::readFloorNames(program.db.sql()));
        QStringList lines;
        for (int r = 0; r < rows->rowCount(); ++r)
            lines.append(QStringList{rows->value(r, "action").toString(), rows->value(r, "subject").toString(),
                                     rows->value(r, "caption").toString(), rows->value(r, "before").toString(),
                                     rows->value(r, "after").toString()}
                             .join(u'|'));
        const QString operation = QStringLiteral("СТ-100; Сборка; Готовая продукция");
        QCOMPARE(lines, (QStringList{"Добавление|" + operation + "|Операция||" + operation,
                                     "Добавление|" + operation + "|Норматив||0",
                                     "Добавление|" + operation + "|Премия, %||0",
                                     "Добавление|" + operation + "|Цена||7",
                                     "Изменение|" + operation + "|Норматив|0|→ 120",
                                     "Изменение|" + operation + "|Цена|7|→ 8"}));
        QCOMPARE(rows->value(0, "id"), rows->value(3, "id"));
        QVERIFY(rows->value(3, "id") != rows->value(4, "id"));
    }

    // The period means the days of the server's time zone, whatever zone the client's
    // environment gives its session (PGTZ) or its desktop (TZ): the same lines, each time with the
    // server's offset. A far zone east or west would otherwise move a day's changes
    // out of the day's report.
    void periodInTheServersDays_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("far east") << QByteArray("Pacific/Kiritimati");
        QTest::newRow("far west") << QByteArray("Pacific/Pago_Pago");
        QTest::newRow("an offset of half an hour") << QByteArray("Asia/Kolkata");
    }
    void periodInTheServersDays() {
        QFETCH(QByteArray, zone);
        testing::ProgramFixture program;
        MarchFloor march(program.db);
        // A change at an hour the client's own zone skips (Berlin went from 02:00 to
        // 03:00 that night): it is shown as the server's clock read.
        program.db.exec("insert into accounts_dep.change_log (logged_at, table_name, row_id, operation, new_values)"
                        " values ('2023-03-26 02:30:00', 'accounts_dep.norm', 3, 'UPDATE', '{\"price\": 9}')");
        storeCodes();
        const QStringList today = serversToday(program.db);
        const QString march1 = program.dir.filePath("march-server.csv");
        const QString today1 = program.dir.filePath("today-server.csv");
        {
            const EnvironmentValue serverZone("PGTZ", QByteArray());
            QCOMPARE(testing::runHeadless(program, kEconomist, kMarch + QStringList{"--out=" + march1}).status,
                     int(app::ReportWritten));
            QCOMPARE(testing::runHeadless(program, kEconomist, today + QStringList{"--out=" + today1}).status,
                     int(app::ReportWritten));
        }
        const QString march2 = program.dir.filePath("march-far.csv");
        const QString today2 = program.dir.filePath("today-far.csv");
        {
            const EnvironmentValue farZone("PGTZ", zone);
            const EnvironmentValue desktopZone("TZ", "Europe/Berlin");
            tzset();
            QCOMPARE(testing::runHeadless(program, kEconomist, kMarch + QStringList{"--out=" + march2}).status,
                     int(app::ReportWritten));
            QCOMPARE(testing::runHeadless(program, kEconomist, today + QStringList{"--out=" + today2}).status,
                     int(app::ReportWritten));
        }
        tzset();
        const QList<QStringList> marchLines = csvCells(march1);
        QCOMPARE(marchLines.size(), 1 + 6);
        QCOMPARE(marchLines[5][0], shownMoment(program.db, "2023-03-26 02:30:00"));
        QCOMPARE(csvCells(march2), marchLines);
        QCOMPARE(marchLines[1][0], shownMoment(program.db, "2023-03-01 00:00:00"));
        QVERIFY2(marchLines[1][0].contains(" UTC+") || marchLines[1][0].contains(" UTC-"), qPrintable(marchLines[1][0]));
        // Today's changes: the floor's workers, product, operation and norm.
        const QList<QStringList> todayLines = csvCells(today1);
        QCOMPARE(todayLines.size(), 1 + program.db.scalar(
                                            "select count(*) from accounts_dep.change_log where logged_at >= :from"
                                            " and logged_at < :to",
                                            {{"from", today[1].mid(7)}, {"to", today[2].mid(5)}})
                                            .toInt());
        QVERIFY(todayLines.size() > 1);
        QCOMPARE(csvCells(today2), todayLines);
    }

    // A database user that may not read the log gets no report, not an empty one that
    // would say nobody changed anything; a database without the log neither. The roles
    // that read the history get theirs.
    void refusedWhereTheLogCannotBeRead_data() {
        QTest::addColumn<QString>("groupRole");   // empty: the owner, on a database without the log
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errors");
        const QString refused = QStringLiteral("Нет права читать историю изменений: отчет не записан.");
        QTest::newRow("foreman's login") << "piecework_foreman" << int(app::AccessRefused) << refused;
        QTest::newRow("warehouse's login") << "piecework_warehouse" << int(app::AccessRefused) << refused;
        QTest::newRow("economist's login") << "piecework_economist" << int(app::ReportWritten) << QString();
        QTest::newRow("administrator's login") << "piecework_administrator" << int(app::ReportWritten)
                                               << QString();
        QTest::newRow("no log") << "" << int(app::ReportFailed)
                                << "В базе данных нет истории изменений: отчет не записан.";
    }
    void refusedWhereTheLogCannotBeRead() {
        QFETCH(QString, groupRole);
        QFETCH(int, status);
        QFETCH(QString, errors);
        testing::ProgramFixture program;
        MarchFloor march(program.db);
        storeCodes();
        std::optional<testing::WorkstationUser> login;
        if (groupRole.isEmpty()) {
            program.db.exec("drop table accounts_dep.change_log; drop function accounts_dep.log_changes() cascade");
        } else {
            login.emplace(groupRole);
            app::settings::store().setValue("server/user", login->name());
            app::settings::store().sync();
        }
        const QString out = program.dir.filePath("changes.csv");
        const testing::HeadlessOutcome outcome =
            testing::runHeadless(program, kEconomist, kMarch + QStringList{"--out=" + out});
        QCOMPARE(outcome.errors, errors);
        QCOMPARE(outcome.status, status);
        QCOMPARE(QFile::exists(out), status == int(app::ReportWritten));
        if (status == int(app::ReportWritten))
            QCOMPARE(csvCells(out).size(), 1 + 5);
    }

    // Names that a spreadsheet would take for formulas are written as text; the row
    // number, a number column, stays a number, also when negative.
    void formulasWrittenAsText() {
        testing::ProgramFixture program;
        storeCodes();
        const QStringList names = {"=1+2", "=HYPERLINK(\"http://example.com\";\"Иванов\")", "@SUM(A1)", "-1+2",
                                   "+7 Петров", "-5"};
        for (const QString& name : names)
            program.db.exec("insert into cmn_contractor.person (s_caption) values (:n)", {{"n", name}});
        // A log row of a negative row number, as the owner alone may place one.
        program.db.exec("insert into accounts_dep.change_log (table_name, row_id, operation, new_values)"
                        " values ('accounts_dep.norm', -5, 'INSERT', '{\"price\": -3}')");
        const QString out = program.dir.filePath("changes.csv");
        const testing::HeadlessOutcome outcome =
            testing::runHeadless(program, kEconomist, serversToday(program.db) + QStringList{"--out=" + out});
        QCOMPARE(outcome.errors, QString());
        QCOMPARE(outcome.status, int(app::ReportWritten));
        const QList<QStringList> lines = csvCells(out);
        QCOMPARE(lines.size(), 1 + names.size() + 1);
        QStringList subjects;
        for (const QStringList& line : lines.mid(1)) {
            for (int c = 0; c < line.size(); ++c) {
                if (c == 5)
                    continue;
                const QString& cell = line[c];
                QVERIFY2(cell.isEmpty() || !QStringLiteral("=+-@\t\r").contains(cell.front()), qPrintable(cell));
            }
            subjects.append(line[6]);
        }
        QStringList quoted;
        for (const QString& name : names)
            quoted.append(u'\'' + name);
        QCOMPARE(subjects.mid(0, names.size()), quoted);
        QCOMPARE(lines.last()[5], QStringLiteral("-5"));
        QCOMPARE(lines.last()[7], QStringLiteral("Цена: -3"));
    }

    // The log is the administrator's and the economist's: the foreman is refused.
    void foremanRefused() {
        testing::ProgramFixture program;
        storeCodes();
        const QString out = program.dir.filePath("changes.csv");
        const testing::HeadlessOutcome outcome = testing::runHeadless(program, kForeman, kMarch + QStringList{"--out=" + out});
        QCOMPARE(outcome.status, int(app::AccessRefused));
        QCOMPARE(outcome.errors, QStringLiteral("Отчет \"История изменений\" недоступен по этому коду доступа."));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(TestChangeReport)
#include "tst_change_report.moc"

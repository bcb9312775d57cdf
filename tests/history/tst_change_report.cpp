#include "core/settings.h"
#include "history/change_log.h"
#include "history/change_report.h"
#include "history/floor_names.h"
#include "history_floor.h"
#include "headless_run.h"
#include "program_fixture.h"
#include "app/headless_report.h"

#include <QFile>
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
            "select to_char(logged_at, 'DD.MM.YYYY HH24:MI:SS') || ';' || db_user from accounts_dep.change_log"
            " where logged_at >= '2023-03-01' and logged_at < '2023-04-01' order by logged_at, id", {}, "expected");
        while (q.next())
            expected.append(q.value(0).toString());
        QStringList got;
        for (const QString& line : lines.mid(1))
            got.append(line.section(u';', 0, 1));
        QCOMPARE(got, expected);
        QCOMPARE(lines[1], QStringLiteral("01.03.2023 00:00:00;ivanova;psql;Записи;Изменение;1;Иванов И.И.;"
                                          "Приемка: не принято → принято"));
        // Sidorov's record names him by his number.
        QCOMPARE(lines[2], QStringLiteral("05.03.2023 10:00:00;petrova;psql;Записи;Изменение;2;Сидоров С.С.;"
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
        const QString text = testing::pdfText(out);
        QVERIFY2(text.contains("История изменений за период с 01.03.2023 по 01.04.2023"), qPrintable(text));
        QVERIFY(text.contains("Сидоров С.С."));
        QVERIFY(text.contains("→ принято"));
        QVERIFY(text.contains("Приемка"));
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

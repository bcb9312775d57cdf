#include "core/data_grid.h"
#include "core/data_module.h"
#include "core/db_error.h"
#include "core/period_close.h"
#include "fault_support.h"
#include "linux_tools.h"
#include "floor_rows.h"
#include "journal/period_close_window.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "timesheet/day_hours.h"
#include "timesheet/timesheet_rebuild.h"
#include "timesheet/timesheet_window.h"
#include "window_actions.h"
#include "windows/forms.h"
#include "workstation_user.h"
#include "../reference/list_openers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace testing;
using namespace reliability;

namespace {

// November 2026 is closed; the journal works on a day of it or of open December.
const QDate kClosedUntil(2026, 11, 30);
const QDate kClosedDay(2026, 11, 10);
const QDate kOpenDay(2026, 12, 8);
const QString kRefusal = QStringLiteral("Период по 30.11.2026 закрыт, изменение невозможно");

void closePeriod(TestDatabase& db, const QDate& until) {
    db.exec(QStringLiteral("select accounts_dep.close_period(:until)"), {{"until", until}});
}

int recordsOn(TestDatabase& db, const QDate& day) {
    return db.scalar(QStringLiteral("select count(*) from accounts_dep.smena where data = :d"), {{"d", day}}).toInt();
}

// The journal on `day`, every record listed, as the login leaves it.
void showJournal(const QDate& day) {
    for (int shift = 1; shift <= 4; ++shift)
        DataModule6->shiftDataset(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
    Form1->today = [day] { return day; };
    Form1->show();
    Form1->CBox1->setChecked(false);
}

// What the journal does to its records.
enum class Write { Add, Change, Delete, Accept };

// "Изменить": the quantity of the current record becomes 12. False when the editor did
// not open.
bool changeRecordInEditor() {
    bool opened = false;
    whenModalOpens([&](QWidget* window) {
        opened = window == Form11;
        if (!opened)
            return;
        Form11->Edit3->clear();
        QTest::keyClicks(Form11->Edit3, QStringLiteral("12"));
        QTest::mouseClick(Form11->Button1, Qt::LeftButton);
        if (Form11->isVisible())
            QTest::keyClick(Form11, Qt::Key_Escape);
    });
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    return opened;
}

void acceptFirstRecord() {
    DataGrid* grid = Form1->DBGrid2;
    const QRect cell = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Does the write at the journal; whether a record editor opened. Where the journal is
// to refuse the write itself, no window may open: one that does is closed at once.
bool doWrite(Write write, const Floor& floor, bool refusedAtOnce = false) {
    if (refusedAtOnce) {
        QPushButton* button = write == Write::Add ? Form1->Button1 : write == Write::Change ? Form1->Button2 : nullptr;
        bool opened = false;
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != Form1 && modal->isVisible()) {
                opened = true;
                modal->close();
            }
        });
        closer.start();
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
        else if (write == Write::Delete)
            QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        else
            acceptFirstRecord();
        QTest::qWait(50);
        return opened;
    }
    switch (write) {
    case Write::Add:
        return addRecordInEditor(floor);
    case Write::Change:
        return changeRecordInEditor();
    case Write::Delete:
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);   // the question is answered "Да"
        return false;
    case Write::Accept:
        acceptFirstRecord();
        return false;
    }
    return false;
}

// The time sheet window on the month of `day`.
void showTimeSheet(const QDate& day) {
    Form19->ComboBox1->setCurrentIndex(day.month() - 1);
    Form19->selectYear(day.year());
    Form19->ComboBox1Change();
    Form19->show();
}

QString dayCell(TestDatabase& db, const QDate& day) {
    return db.scalar(QStringLiteral("select string_agg(w_id || ':' || d%1, ',' order by w_id) from accounts_dep.h_tabel"
                                    " where month = :m and year = :y")
                         .arg(day.day()),
                     {{"m", day.month()}, {"y", day.year()}})
        .toString();
}

// A statement run by psql as `user`: empty when it succeeded, else what psql said.
QString psqlAs(const WorkstationUser& user, const TestDatabase& db, const QString& statement) {
    QProcess psql;
    psql.start(QStringLiteral("psql"), {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", serverHost(), "-U", user.name(), "-d",
                                        db.name(), "-c", statement});
    if (!psql.waitForFinished(kStuckMs))
        return QStringLiteral("psql did not finish");
    if (psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0)
        return {};
    const QString said = QString::fromUtf8(psql.readAllStandardError()).trimmed();
    return said.isEmpty() ? QStringLiteral("psql failed") : said;
}

}  // namespace

Q_DECLARE_METATYPE(Write)

// Once a month is closed, no record or time sheet cell of it changes, whichever way the
// program writes; the windows say so before the database has to, and what the database
// refuses comes to the user in its own words.
class ClosedMonthsTest : public QObject {
    Q_OBJECT
private slots:
    // Each of the journal's writes on a closed date is refused with the closing date
    // before an editor opens, and leaves every table as it was; the same write on an
    // open date, with the same month closed, is done.
    void journalWrites_data() {
        QTest::addColumn<Write>("write");
        QTest::addColumn<bool>("closed");
        const std::pair<const char*, Write> writes[] = {
            {"add", Write::Add}, {"change", Write::Change}, {"delete", Write::Delete}, {"accept", Write::Accept}};
        for (const auto& [name, write] : writes) {
            QTest::addRow("%s on a closed day", name) << write << true;
            QTest::addRow("%s on an open day", name) << write << false;
        }
    }
    void journalWrites() {
        QFETCH(Write, write);
        QFETCH(bool, closed);
        ProgramFixture program;
        const Floor floor(program.db, 2, 1);
        const QDate day = closed ? kClosedDay : kOpenDay;
        addRecord(program.db, floor, 1, 0, day, 1, 6);
        program.db.exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d%1)"
                                       " values (:w, 1, :m, 2026, 6)")
                            .arg(day.day()),
                        {{"w", floor.workers.at(1)}, {"m", day.month()}});
        closePeriod(program.db, kClosedUntil);
        showJournal(day);
        QCOMPARE(Form1->LabelClosed->text(), closed ? QStringLiteral("Период по 30.11.2026 закрыт") : QString());

        const QMap<QString, QString> before = databaseContents(program.db);
        const bool editorOpened = doWrite(write, floor, closed);
        const QMap<QString, QString> after = databaseContents(program.db);
        if (closed) {
            QVERIFY(!editorOpened);
            QCOMPARE(program.messages.texts(), QStringList{kRefusal});
            QVERIFY2(after == before, qPrintable(changedTables(before, after).join(", ")));
        } else {
            QCOMPARE(editorOpened, write == Write::Add || write == Write::Change);
            const QStringList expected = write == Write::Delete ? QStringList{"Удалить позицию из списка?"} : QStringList();
            QCOMPARE(program.messages.texts(), expected);
            QVERIFY(after.value("accounts_dep.smena") != before.value("accounts_dep.smena"));
            QCOMPARE(timeSheetFaults(program.db), QStringList());
        }
    }

    // A month closed by another workstation after the journal read its date: the
    // database refuses the write, and the user reads the refusal as the database words
    // it, with no driver text around it; nothing is written.
    void databaseRefusesWhatTheJournalDidNotKnow_data() {
        QTest::addColumn<Write>("write");
        QTest::newRow("add") << Write::Add;
        QTest::newRow("change") << Write::Change;
        QTest::newRow("delete") << Write::Delete;
        QTest::newRow("accept") << Write::Accept;
    }
    void databaseRefusesWhatTheJournalDidNotKnow() {
        QFETCH(Write, write);
        ProgramFixture program;
        const Floor floor(program.db, 2, 1);
        addRecord(program.db, floor, 1, 0, kClosedDay, 1, 6);
        showJournal(kClosedDay);
        QCOMPARE(Form1->LabelClosed->text(), QString());
        closePeriod(program.db, kClosedUntil);

        const QMap<QString, QString> before = databaseContents(program.db);
        doWrite(write, floor);
        const QMap<QString, QString> after = databaseContents(program.db);
        QVERIFY(!program.messages.shown().isEmpty());
        const msg::Shown& refusal = program.messages.last();
        QVERIFY2(isStandardError(refusal), qPrintable(refusal.caption));
        QCOMPARE(refusal.text, kRefusal);
        QVERIFY2(after == before, qPrintable(changedTables(before, after).join(", ")));
    }

    // A record's date moved in the editor into a closed month is refused before the
    // database is asked; a record on a closed day cannot be moved out either.
    void editorDateIntoAClosedMonth() {
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        closePeriod(program.db, kClosedUntil);
        showJournal(kOpenDay);
        const QMap<QString, QString> before = databaseContents(program.db);
        QVERIFY(addRecordInEditor(floor, [] { Form11->DTimeP->setDate(kClosedDay); }));
        QCOMPARE(program.messages.texts(), QStringList{kRefusal});
        QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка"));
        QVERIFY(databaseContents(program.db) == before);

        // Through the same editor the open day takes the record.
        program.messages.clear();
        QVERIFY(addRecordInEditor(floor));
        QCOMPARE(program.messages.texts(), QStringList());
        QCOMPARE(recordsOn(program.db, kOpenDay), 1);
    }

    // The time sheet of a closed month is read-only: "Перестроить" says so and leaves
    // the month as it is; the database refuses the rebuild and a day cell's write of a
    // closed month itself; in an open month both are done.
    void timeSheetWrites_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("closed");
        for (const char* write : {"window rebuild", "rebuild", "day cell"}) {
            QTest::addRow("%s of a closed month", write) << QString::fromLatin1(write) << true;
            QTest::addRow("%s of an open month", write) << QString::fromLatin1(write) << false;
        }
    }
    void timeSheetWrites() {
        QFETCH(QString, write);
        QFETCH(bool, closed);
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        const QDate day = closed ? kClosedDay : kOpenDay;
        addRecord(program.db, floor, 0, 0, day, 1, 6);
        // The day cell says 2 where the records give 6: each write would mend it.
        program.db.exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d%1)"
                                       " values (:w, 1, :m, :y, 2)")
                            .arg(day.day()),
                        {{"w", floor.workers.at(0)}, {"m", day.month()}, {"y", day.year()}});
        closePeriod(program.db, kClosedUntil);
        const QString cellBefore = dayCell(program.db, day);

        QString refusal;
        try {
            if (write == QLatin1String("window rebuild")) {
                showTimeSheet(day);
                QCOMPARE(Form19->LabelClosed->text(), closed ? QStringLiteral("Период по 30.11.2026 закрыт") : QString());
                QTest::mouseClick(Form19->Button1, Qt::LeftButton);   // "Перестроить"
                Form19->hide();
                refusal = program.messages.texts().join(" | ");
            } else if (write == QLatin1String("rebuild")) {
                timesheet::rebuildMonth(*DataModule6, day.month(), day.year());
            } else {
                day_hours::recompute(*DataModule6, floor.workers.at(0), 1, day, day_hours::MissingRow::Insert);
            }
        } catch (const DbError& e) {
            QVERIFY2(e.isClosedPeriod(), qPrintable(e.text()));
            refusal = e.serverMessage();
        }
        if (closed) {
            QCOMPARE(refusal, kRefusal);
            QCOMPARE(dayCell(program.db, day), cellBefore);
        } else {
            QCOMPARE(refusal, QString());
            QCOMPARE(dayCell(program.db, day), QStringLiteral("%1:6").arg(floor.workers.at(0)));
        }
    }

    // A month closed only up to a day: the records of its open days still write their
    // day cells, the closed days' cells stay, and the month cannot be rebuilt.
    void monthClosedInPart() {
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        const QDate closedDay(2026, 12, 3), openDay(2026, 12, 16);
        addRecord(program.db, floor, 0, 0, closedDay, 1, 6);
        QVERIFY_SQL(day_hours::recompute(*DataModule6, floor.workers.at(0), 1, closedDay, day_hours::MissingRow::Insert));
        closePeriod(program.db, QDate(2026, 12, 15));
        addRecord(program.db, floor, 0, 0, openDay, 1, 5);
        QVERIFY_SQL(day_hours::recompute(*DataModule6, floor.workers.at(0), 1, openDay, day_hours::MissingRow::Insert));
        QCOMPARE(dayCell(program.db, openDay), QStringLiteral("%1:5").arg(floor.workers.at(0)));
        QVERIFY_EXCEPTION_THROWN(program.db.exec("update accounts_dep.h_tabel set d3 = 7"), DbError);
        QVERIFY_EXCEPTION_THROWN(timesheet::rebuildMonth(*DataModule6, 12, 2026), DbError);
        QCOMPARE(dayCell(program.db, closedDay), QStringLiteral("%1:6").arg(floor.workers.at(0)));
        showTimeSheet(openDay);
        QCOMPARE(Form19->LabelClosed->text(), QStringLiteral("Период по 15.12.2026 закрыт"));
        QTest::mouseClick(Form19->Button1, Qt::LeftButton);
        Form19->hide();
        QCOMPARE(program.messages.texts(), QStringList{"Период по 15.12.2026 закрыт, изменение невозможно"});
    }

    // A norm's new price reaches the records entered afterwards; the records of a
    // closed month keep the price they were entered with, and so does its report.
    void normChangeLeavesAClosedMonth() {
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        addRecord(program.db, floor, 0, 0, kClosedDay, 1, 8);
        closePeriod(program.db, kClosedUntil);
        const QString monthTotal = QStringLiteral("select sum((kol_vo - brak) * cena::numeric)::text from accounts_dep.smena"
                                                  " where data between '2026-11-01' and '2026-11-30'");
        const QString totalBefore = program.db.scalar(monthTotal).toString();
        const QMap<QString, QString> before = databaseContents(program.db);

        editFirstNormPrice(floor);
        QCOMPARE(program.messages.texts(), QStringList());
        QCOMPARE(program.db.scalar("select price from accounts_dep.norm").toDouble(), 5.5);
        const QMap<QString, QString> after = databaseContents(program.db);
        QCOMPARE(after.value("accounts_dep.smena"), before.value("accounts_dep.smena"));
        QCOMPARE(after.value("accounts_dep.h_tabel"), before.value("accounts_dep.h_tabel"));
        QCOMPARE(program.db.scalar(monthTotal).toString(), totalBefore);
    }

    // «Закрытие периода»: a month closed through the window is closed for everybody
    // and logged with who did it; the last closed month reopens only for a reason,
    // which the log keeps; a month before the closing date cannot be closed again.
    void closingWindow() {
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        showJournal(kOpenDay);
        bool opened = false;
        whenModalOpens([&](QWidget* window) {
            auto* closing = qobject_cast<PeriodCloseWindow*>(window);
            opened = closing;
            if (!closing)
                return;
            QCOMPARE(closing->Label2->text(), QStringLiteral("—"));
            QVERIFY(!closing->Button2->isEnabled());
            closing->ComboBox1->setCurrentIndex(10);   // November
            closing->SpinEdit1->setValue(2026);
            QTest::mouseClick(closing->Button1, Qt::LeftButton);   // "Закрыть", then "Да"
            QCOMPARE(closing->Label2->text(), QStringLiteral("30.11.2026"));
            QCOMPARE(closing->ComboBox1->currentIndex(), 10);

            // October is closed already: the database's words, as they stand.
            program.messages.clear();
            closing->ComboBox1->setCurrentIndex(9);
            QTest::mouseClick(closing->Button1, Qt::LeftButton);
            QCOMPARE(program.messages.last().text,
                     QStringLiteral("Период уже закрыт по 30.11.2026. Дата закрытия не передвигается назад: откройте период."));

            // No reason, no reopening.
            program.messages.clear();
            QTest::mouseClick(closing->Button2, Qt::LeftButton);
            QCOMPARE(program.messages.texts(), QStringList{"Укажите причину открытия периода"});
            QCOMPARE(closing->Label2->text(), QStringLiteral("30.11.2026"));

            program.messages.clear();
            list_openers::typeText(closing->Edit1, QStringLiteral("Пересчет премии за ноябрь"));
            QTest::mouseClick(closing->Button2, Qt::LeftButton);   // "Открыть", then "Да"
            QCOMPARE(program.messages.texts(),
                     QStringList{"Открыть период с 01.11.2026? Закрытым останется период по 31.10.2026."});
            QCOMPARE(closing->Label2->text(), QStringLiteral("31.10.2026"));
            QTest::keyClick(closing, Qt::Key_Escape);
        });
        Form1->N14->trigger();
        QVERIFY(opened);

        QCOMPARE(period_close::closedUntil(program.db.sql()), QDate(2026, 10, 31));
        QSqlQuery log = program.db.sql().exec(
            "select (db_user = session_user)::text, old_values->>'closed_until', new_values->>'closed_until',"
            " new_values->>'reason', (logged_at <= now())::text"
            " from accounts_dep.change_log where table_name = 'accounts_dep.period_close' order by id",
            {}, "closing log");
        QStringList lines;
        while (log.next())
            lines.append(QStringList{log.value(0).toString(), log.value(1).toString(), log.value(2).toString(),
                                     log.value(3).toString(), log.value(4).toString()}
                             .join(u' '));
        QCOMPARE(lines, (QStringList{"true  2026-11-30  true",
                                     "true 2026-11-30 2026-10-31 Пересчет премии за ноябрь true"}));
    }

    // Whatever a workstation's database user writes with psql, the database refuses it
    // on a closed day with the closing date; the same write on an open day is done
    // where the user's group role may make it (and refused for want of the right where
    // it may not).
    void psqlUnderEachRole_data() {
        QTest::addColumn<QString>("groupRole");
        QTest::addColumn<QString>("onClosedDay");
        QTest::addColumn<QString>("onOpenDay");
        QTest::addColumn<bool>("mayWrite");
        // {closed}/{open}: the record of the closed day, of the open day.
        const struct {
            const char* name;
            const char* onClosedDay;
            const char* onOpenDay;
            QStringList roles;   // the group roles that may make the write
        } writes[] = {
            // Priced as the operation's norm gives it, which the server holds a foreman to.
            {"insert a record",
             "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time, cena)"
             " values ('2026-11-12', 2, 1, 1, 1, 3, 2, 7)",
             "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time, cena)"
             " values ('2026-12-09', 2, 1, 1, 1, 3, 2, 7)",
             {"foreman", "administrator"}},
            {"accept a record", "update accounts_dep.smena set ok = 'ok' where id = {closed}",
             "update accounts_dep.smena set ok = 'ok' where id = {open}", {"warehouse", "administrator"}},
            {"change a record", "update accounts_dep.smena set kol_vo = 11 where id = {closed}",
             "update accounts_dep.smena set kol_vo = 11 where id = {open}", {"administrator"}},
            {"delete a record", "delete from accounts_dep.smena where id = {closed}",
             "delete from accounts_dep.smena where id = {open}", {"administrator"}},
            {"move a record out", "update accounts_dep.smena set data = '2026-12-09' where id = {closed}",
             "update accounts_dep.smena set data = '2026-12-09' where id = {open}", {"administrator"}},
            {"move a record in", "update accounts_dep.smena set data = '2026-11-12' where id = {open}",
             "update accounts_dep.smena set data = '2026-12-09' where id = {open}", {"administrator"}},
            {"write a day cell", "update accounts_dep.h_tabel set d10 = 3 where month = 11",
             "update accounts_dep.h_tabel set d8 = 3 where month = 12", {"foreman", "administrator"}},
            {"add a time sheet row", "insert into accounts_dep.h_tabel (w_id, smena, month, year) values (99, 1, 11, 2026)",
             "insert into accounts_dep.h_tabel (w_id, smena, month, year) values (99, 1, 12, 2026)",
             {"foreman", "administrator"}},
        };
        for (const char* role : {"economist", "foreman", "warehouse", "administrator"})
            for (const auto& write : writes)
                QTest::addRow("%s: %s", role, write.name)
                    << QStringLiteral("piecework_%1").arg(QLatin1String(role)) << QString::fromLatin1(write.onClosedDay)
                    << QString::fromLatin1(write.onOpenDay) << write.roles.contains(QLatin1String(role));
    }
    void psqlUnderEachRole() {
        SKIP_WITHOUT_LINUX_TOOLS("psql");
        QFETCH(QString, groupRole);
        QFETCH(QString, onClosedDay);
        QFETCH(QString, onOpenDay);
        QFETCH(bool, mayWrite);
        TestDatabase db;
        // Operation 1 with one norm of 7 per piece.
        db.exec("insert into accounts_dep.oper (id, vid, naimen, i_id) values (1, 1, 0, 1)");
        db.exec("insert into accounts_dep.norm (o_id, price) values (1, 7)");
        const int closedRecord = db.scalar("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time)"
                                           " values ('2026-11-10', 1, 1, 1, 1, 5, 6) returning id")
                                     .toInt();
        const int openRecord = db.scalar("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time)"
                                         " values ('2026-12-08', 1, 1, 1, 1, 5, 6) returning id")
                                   .toInt();
        db.exec("insert into accounts_dep.h_tabel (w_id, smena, month, year, d10) values (1, 1, 11, 2026, 6)");
        db.exec("insert into accounts_dep.h_tabel (w_id, smena, month, year, d8) values (1, 1, 12, 2026, 6)");
        closePeriod(db, kClosedUntil);
        auto withIds = [&](QString statement) {
            return statement.replace("{closed}", QString::number(closedRecord)).replace("{open}", QString::number(openRecord));
        };
        const WorkstationUser user(groupRole);

        const QMap<QString, QString> before = databaseContents(db);
        const QString closedSaid = psqlAs(user, db, withIds(onClosedDay));
        QVERIFY2(closedSaid.contains(mayWrite ? kRefusal : QStringLiteral("permission denied")), qPrintable(closedSaid));
        QVERIFY2(databaseContents(db) == before, qPrintable(changedTables(before, databaseContents(db)).join(", ")));

        const QString openSaid = psqlAs(user, db, withIds(onOpenDay));
        if (mayWrite) {
            QVERIFY2(openSaid.isEmpty(), qPrintable(openSaid));
            QVERIFY(databaseContents(db) != before);
        } else {
            QVERIFY2(openSaid.contains(QStringLiteral("permission denied")), qPrintable(openSaid));
        }
    }

    // The owner's maintenance switches the guard off inside its own transaction, as the
    // README tells: its correction stands, and the guard holds again for everybody after.
    void ownerMaintenance() {
        TestDatabase db;
        const int record = db.scalar("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time)"
                                     " values ('2026-11-10', 1, 1, 1, 1, 5, 6) returning id")
                               .toInt();
        closePeriod(db, kClosedUntil);
        QVERIFY_EXCEPTION_THROWN(db.exec("update accounts_dep.smena set kol_vo = 4"), DbError);
        {
            Transaction maintenance(db.sql());
            db.exec("alter table accounts_dep.smena disable trigger smena_closed_period");
            db.exec("update accounts_dep.smena set kol_vo = 4 where id = :id", {{"id", record}});
            db.exec("alter table accounts_dep.smena enable trigger smena_closed_period");
            maintenance.commit();
        }
        QCOMPARE(db.scalar("select kol_vo from accounts_dep.smena").toInt(), 4);
        QCOMPARE(db.scalar("select count(*) from accounts_dep.change_log where table_name = 'accounts_dep.smena'"
                           " and operation = 'UPDATE'")
                     .toInt(),
                 1);
        try {
            db.exec("delete from accounts_dep.smena");
            QFAIL("a closed record was deleted after the maintenance");
        } catch (const DbError& e) {
            QVERIFY2(e.isClosedPeriod(), qPrintable(e.text()));
            QCOMPARE(e.serverMessage(), kRefusal);
        }
    }

    // Closing and reopening are the administrator's group role's alone.
    void closingRights_data() {
        QTest::addColumn<QString>("groupRole");
        QTest::addColumn<bool>("mayClose");
        for (const char* role : {"economist", "foreman", "warehouse", "administrator"})
            QTest::addRow("%s", role) << QStringLiteral("piecework_%1").arg(QLatin1String(role))
                                      << (QLatin1String(role) == QLatin1String("administrator"));
    }
    void closingRights() {
        SKIP_WITHOUT_LINUX_TOOLS("psql");
        QFETCH(QString, groupRole);
        QFETCH(bool, mayClose);
        TestDatabase db;
        closePeriod(db, kClosedUntil);
        const WorkstationUser user(groupRole);
        const QString closing = psqlAs(user, db, "select accounts_dep.close_period('2026-12-15')");
        const QString reopening = psqlAs(user, db, "select accounts_dep.reopen_period('2026-10-31', 'ошибка в табеле')");
        if (mayClose) {
            QCOMPARE(closing, QString());
            QCOMPARE(reopening, QString());
            QCOMPARE(period_close::closedUntil(db.sql()), QDate(2026, 10, 31));
            QCOMPARE(db.scalar("select string_agg(db_user, ',') from accounts_dep.change_log"
                               " where table_name = 'accounts_dep.period_close' and db_user = :u",
                               {{"u", user.name()}})
                         .toString(),
                     user.name() + u',' + user.name());
        } else {
            QVERIFY2(closing.contains("permission denied for function close_period"), qPrintable(closing));
            QVERIFY2(reopening.contains("permission denied for function reopen_period"), qPrintable(reopening));
            QCOMPARE(period_close::closedUntil(db.sql()), kClosedUntil);
        }
    }

    // A closing that waits for a record being written: the record committed first stands
    // (it was written before the month closed), and nothing is written after.
    void closingWaitsForAWriter() {
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        LockingClient writer(program.db,
                             {"insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time)"
                              " values ('2026-11-20', 1, :w, :i, :o, 5, 4)"},
                             {{"w", floor.workers.at(0)}, {"i", floor.productOf.at(0)}, {"o", floor.operations.at(0)}});
        writer.commit({backendPid(DataModule6->ADO_DB)});
        showJournal(kOpenDay);
        whenModalOpens([&](QWidget* window) {
            auto* closing = qobject_cast<PeriodCloseWindow*>(window);
            QVERIFY(closing);
            closing->ComboBox1->setCurrentIndex(10);
            closing->SpinEdit1->setValue(2026);
            QTest::mouseClick(closing->Button1, Qt::LeftButton);   // waits for the writer
            closing->close();
        });
        Form1->N14->trigger();
        QCOMPARE(writer.finish(), QString());
        QCOMPARE(program.messages.texts(), QStringList{"Закрыть период по 30.11.2026? Записи и табель по эту дату"
                                                       " больше нельзя будет изменить."});
        QCOMPARE(period_close::closedUntil(program.db.sql()), kClosedUntil);
        QCOMPARE(recordsOn(program.db, QDate(2026, 11, 20)), 1);
        QVERIFY_EXCEPTION_THROWN(addRecord(program.db, floor, 0, 0, QDate(2026, 11, 21), 1, 4), DbError);
    }

    // A record saved while the month is being closed waits for the closing and is then
    // refused: no record gets into a month after its closing committed.
    void writerWaitsForTheClosing_data() {
        QTest::addColumn<Write>("write");
        QTest::newRow("add") << Write::Add;
        QTest::newRow("accept") << Write::Accept;
        QTest::newRow("delete") << Write::Delete;
    }
    void writerWaitsForTheClosing() {
        QFETCH(Write, write);
        ProgramFixture program;
        const Floor floor(program.db, 2, 1);
        addRecord(program.db, floor, 1, 0, kClosedDay, 1, 6);
        showJournal(kClosedDay);
        const QMap<QString, QString> before = databaseContents(program.db);
        LockingClient closing(program.db, {"select accounts_dep.close_period('2026-11-30')"});
        closing.commit({backendPid(DataModule6->ADO_DB)});
        doWrite(write, floor);
        QCOMPARE(closing.finish(), QString());
        QCOMPARE(program.messages.last().text, kRefusal);
        const QMap<QString, QString> after = databaseContents(program.db);
        QCOMPARE(after.value("accounts_dep.smena"), before.value("accounts_dep.smena"));
        QCOMPARE(after.value("accounts_dep.h_tabel"), before.value("accounts_dep.h_tabel"));
    }

    // Clients writing records and their time sheet rows of the month without pause
    // while it is closed: what is in the month once the closing has committed is all
    // it ever gets, and every write begun after that is refused with the closing date.
    void writersRacingTheClosing() {
        TestDatabase db;
        constexpr int kWriters = 3;
        std::atomic<bool> closed{false};
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        std::atomic<int> writtenAfterClosing{0};
        QStringList failures[kWriters];
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&, w] {
                try {
                    auto connection = db.newConnection(QStringLiteral("writer_%1").arg(w));
                    for (int i = 0; !stop; ++i) {
                        const bool begunAfterClosing = closed;
                        const SqlParams row{{"w", w * 100000 + i}, {"d", QDate(2026, 11, 1 + i % 30)}};
                        try {
                            Transaction transaction(*connection);
                            connection->exec("insert into accounts_dep.h_tabel (w_id, smena, month, year, d1)"
                                             " values (:w, 1, extract(month from cast(:d as date)),"
                                             " extract(year from cast(:d as date)), 2)",
                                             row, "time sheet row");
                            connection->exec("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time)"
                                             " values (:d, 1, :w, 1, 1, 5, 2)",
                                             row, "record");
                            // The rest of a client's transaction: a closing that did not
                            // wait for the writer would commit meanwhile.
                            connection->exec("select pg_sleep(0.01)", {}, "the rest of the save");
                            transaction.commit();
                            ++written;
                            if (begunAfterClosing)
                                ++writtenAfterClosing;
                        } catch (const DbError& e) {
                            if (!e.isClosedPeriod() || e.serverMessage() != kRefusal)
                                failures[w].append(e.text());
                        }
                        if (begunAfterClosing && i % 20 == 19)
                            stop = true;   // enough writes tried after the closing
                    }
                } catch (const DbError& e) {
                    failures[w].append(e.text());
                }
            });
        QVERIFY(waitUntil([&] { return written >= 30; }));
        closePeriod(db, kClosedUntil);
        closed = true;
        const int recordsAtClosing = db.scalar("select count(*) from accounts_dep.smena").toInt();
        const int rowsAtClosing = db.scalar("select count(*) from accounts_dep.h_tabel").toInt();
        QVERIFY(waitUntil([&] { return stop.load(); }));
        for (std::thread& writer : writers)
            writer.join();
        for (const QStringList& failed : failures)
            QVERIFY2(failed.isEmpty(), qPrintable(failed.join(" | ")));
        QCOMPARE(writtenAfterClosing.load(), 0);
        QCOMPARE(db.scalar("select count(*) from accounts_dep.smena").toInt(), recordsAtClosing);
        QCOMPARE(db.scalar("select count(*) from accounts_dep.h_tabel").toInt(), rowsAtClosing);
        QCOMPARE(recordsAtClosing, written.load());
        QCOMPARE(rowsAtClosing, written.load());
    }
};

QTEST_MAIN(ClosedMonthsTest)
#include "tst_closed_months.moc"

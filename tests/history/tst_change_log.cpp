/*
 * Changes data through the program's own windows and through outside clients, then checks which
 * rows the database added to its change log and how the history window words them. Most tests note
 * the last log id as a mark, or look at known lines, so that rows from setting up the floor do not
 * count. The helpers work on global windows, so a ProgramFixture must exist first, and the journal
 * must be shown before its buttons, grid or menu are used. A modal window holds up the click that
 * opens it, so the steps to run inside it are registered beforehand.
 */
#include "app/access_codes.h"
#include "core/data_grid.h"
#include "core/data_module.h"
#include "windows/forms.h"
#include "app/login_window.h"
#include "rules/session_name.h"
#include "history/change_history_window.h"
#include "history/change_lines.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "timesheet/timesheet_window.h"
#include "history_floor.h"
#include "linux_tools.h"
#include "program_fixture.h"
#include "xlsx_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTableView>
#include <QtTest>

using namespace testing;
using namespace history_floor;

namespace {

// The application name expected in the log for writes made by the program itself. It comes from
// the same function the program may use, so a comparison with it cannot notice a changed format;
// loginNamesTheSession also compares the start with a literal.
QString ownSessionName() {
    return app::sessionName(roles::Role::Administrator, app::programBuildStamp(), QSysInfo::machineHostName());
}

// Brings the journal to the state the other helpers on Form1 count on. The window is shown before
// the click because QTest's mouse events are meant for visible widgets.
void showJournal() {
    Form1->show();
    Form1->CBox1->setChecked(false);
    QTest::mouseClick(Form1->RadioButton1, Qt::LeftButton);
}

// Types key by key, so a validator or input handler of the field takes part, which setText would
// bypass. Without the clear, the new digits would join the old ones instead of replacing them.
void typeInto(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Opens the editor through a journal button and runs the steps in it.
void inEditor(QPushButton* journalButton, const std::function<void(TForm11&)>& steps) {
    // The callback runs while mouseClick below is still waiting for the modal window, so the local
    // variables it captures by reference are alive. If no window opens, or a different one does,
    // opened stays false and the check after the click fails.
    bool opened = false;
    whenModalOpens([&](QWidget* window) {
        opened = window == Form11;
        if (opened)
            steps(*Form11);
        // A successful save has closed the editor already. Escape is for steps that leave it open:
        // a failed check inside them returns from the lambda alone, and the click that opened the
        // editor would otherwise go on waiting.
        if (Form11->isVisible())
            QTest::keyClick(Form11, Qt::Key_Escape);
    });
    QTest::mouseClick(journalButton, Qt::LeftButton);
    QVERIFY(opened);
}

// What the worker and operation lists write into the editor when a person picks.
void pick(TForm11& e, const Floor& floor) {
    // The edits hold what a person reads, while the ids are set as fields of the form, so both
    // must be filled and must agree. The price 7 is the one the floor's norm has, and it returns
    // as "cena" in the logged row.
    e.Edit1->setText(QStringLiteral("Иванов И.И."));
    e.WorkerId = floor.ivanov;
    e.OperationId = floor.assembly;
    e.ProductId = floor.product;
    e.FinalPrice = 7;
    e.Edit2->setText(QStringLiteral("СТ-100; Сборка; Готовая продукция"));
}

// Clicks the middle of the row's first cell. visualRect is in viewport coordinates, so the event
// goes to the viewport and not to the grid. With twice set, a double click follows the single one
// at the same point.
void clickRow(int row, bool twice) {
    DataGrid* grid = Form1->DBGrid2;
    const QPoint where = grid->visualRect(grid->model()->index(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, where);
    if (twice)
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, where);
}

// Opens the menu with a click on the bar and waits until it is visible, since the item's geometry
// is needed for the second click. The item must belong to the menu of top. If the menu never
// shows, the check returns from this helper and the item is not clicked.
void chooseMenu(QAction* top, QAction* item) {
    QMenuBar* bar = Form1->MainMenu;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

// The window's lines, each column joined by "|".
QStringList windowLines() {
    // Reads the display texts from the grid's model, so the lines are worded as a person sees
    // them. Tests that split a line at "|" again rely on no cell containing that character.
    QStringList lines;
    QAbstractItemModel* model = HistoryWindow->ChangesGrid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells.append(model->index(r, c).data().toString());
        lines.append(cells.join(u'|'));
    }
    return lines;
}

// Column `c` of every line of the window.
QStringList windowColumn(int c) {
    // Columns count from 0 in the order of the headings listed in excelExport: 0 the time, 1 the
    // user, 2 the role and workstation, 3 the table, 4 the action, 5 the row's number, 6 the
    // worker or operation, 7 the changes.
    QStringList cells;
    QAbstractItemModel* model = HistoryWindow->ChangesGrid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        cells.append(model->index(r, c).data().toString());
    return cells;
}

// Opens the history through a journal menu item and looks at it while it is open.
void inHistory(QAction* item, const std::function<void()>& look) {
    // The close click follows look even when a check in it has failed, because such a check
    // returns from look alone. Without that click the modal window would stay open and chooseMenu
    // would not return.
    bool opened = false;
    whenModalOpens([&](QWidget* window) {
        opened = window == HistoryWindow;
        if (opened)
            look();
        QTest::mouseClick(HistoryWindow->CloseButton, Qt::LeftButton);
    });
    chooseMenu(Form1->N7, item);
    QVERIFY(opened);
}

// Builds an expected line with the same seven fields, in the same order, as loggedSince returns. A
// worker of 0 means none and gives an empty field, as a null worker_id does there. The last field
// is the program's session name, so this fits writes made on a connection that carries that name.
QString row(const QString& table, const QString& operation, int rowId, int worker, const QString& before,
            const QString& after) {
    return QStringList{table, operation, QString::number(rowId), worker ? QString::number(worker) : QString(), before,
                       after, ownSessionName()}
        .join(u'|');
}

// A login role of the cluster with a password, for a client that is not the owner;
// gone again with the test.
struct ClusterRole {
    // Roles belong to the whole cluster and not to one database, so the name carries the test
    // database's name to keep it apart from others. The grants text must hold a %1, which is
    // filled with the role's name once the role exists.
    ClusterRole(TestDatabase& db, const QString& grants) : db_(db), name(QStringLiteral("clerk_") + db.name()) {
        execOnServer(QStringLiteral("create role %1 login password 'clerk'").arg(name));
        db.exec(grants.arg(name));
    }
    // The server refuses to drop a role that still owns objects or holds privileges, so these go
    // first, and from within the test database, because "drop owned" acts on the current database.
    // The object must therefore be declared after the fixture, whose database it still needs here.
    ~ClusterRole() {
        db_.exec(QStringLiteral("drop owned by %1").arg(name));
        execOnServer(QStringLiteral("drop role %1").arg(name));
    }
    // psql as this role; the exit status and what it wrote to standard error.
    QPair<int, QString> psql(const QString& statement, const QString& applicationName = QString()) const {
        // Works on a copy of the process environment, so the login, password and name reach this
        // one psql run and nothing else in the test. The option -X keeps a user's own psql
        // start-up file from changing the outcome.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGUSER", name);
        // psql offers "psql" merely as a fallback name, so a PGAPPNAME in the environment takes
        // its place. That is how a test lets a client call itself whatever it likes.
        if (!applicationName.isEmpty())
            env.insert("PGAPPNAME", applicationName);
        env.insert("PGPASSWORD", "clerk");
        env.remove("PGPASSFILE");
        p.setProcessEnvironment(env);
        p.start("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", serverHost(), "-d", db_.name(), "-c", statement});
        p.waitForFinished();
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }
    TestDatabase& db_;
    QString name;
};

// Connects as the server user given by -U and inherits the environment unchanged, unlike
// ClusterRole::psql. Several statements in one string travel as one request and run in a single
// transaction unless they say otherwise.
QPair<int, QString> psqlAsOwner(TestDatabase& db, const QString& statement) {
    QProcess p;
    p.start("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", serverHost(), "-U", serverUser(), "-d", db.name(), "-c",
                     statement});
    p.waitForFinished();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

// The change log against the real server: written by the database for every client,
// read back in the history window.
class TestChangeLog : public QObject {
    Q_OBJECT
private slots:
    // A save, a change, an acceptance and a deletion through the journal each leave one
    // log row with exactly the columns that changed, and the record's own history
    // lists them in words.
    void recordLifeThroughTheJournal() {
        ProgramFixture program;
        Floor floor(program.db);
        // What the login does for the role it accepts (loginNamesTheSession).
        DataModule6->ADO_DB.setSessionName(ownSessionName());
        showJournal();

        // Taken after the floor is set up and renewed before each further step. Each comparison
        // below expects a list of exactly one row, so it also shows that the step wrote nothing
        // else about this table.
        long long mark = lastLogId(program.db);
        // The three typed numbers come back in the logged row: 10 as kol_vo, 2 as brak and 8 as
        // time.
        inEditor(Form1->Button1, [&](TForm11& e) {
            pick(e, floor);
            typeInto(e.Edit3, "10");
            typeInto(e.Edit4, "2");
            typeInto(e.Edit6, "8");
            QTest::mouseClick(e.Button1, Qt::LeftButton);
            QVERIFY(!e.isVisible());
        });
        const int id = program.db.scalar("select id from accounts_dep.smena").toInt();
        // The server builds the expected text as jsonb, so key order and spacing agree with the
        // log's whatever order is written here. The id, data and vvod are taken from the saved
        // row, as they differ from run to run. The bound ids need their casts because
        // jsonb_build_object accepts any type and gives the server nothing to infer theirs from.
        const QString inserted = program.db.scalar(
            "select jsonb_build_object('id', id, 'ok', 'no', 'brak', 2, 'cena', 7, 'data', data, 'i_id', :i::integer,"
            " 'o_id', :o::integer, 'time', 8, 'vvod', vvod, 'w_id', :w::integer, 'color', 0, 'prize', 0, 'smena', 1, 'id_doc', 0,"
            " 'kol_vo', 10, 'id_gds_use', 0, 'id_cons_use', 0, 'id_doc_item', 0, 'f_gds_qty_use', 0)::text"
            " from accounts_dep.smena",
            {{"i", floor.product}, {"o", floor.assembly}, {"w", floor.ivanov}}).toString();
        QCOMPARE(loggedSince(program.db, mark, "accounts_dep.smena"),
                 QStringList{row("accounts_dep.smena", "INSERT", id, floor.ivanov, "", inserted)});
        // The save wrote the record's hours into its day cell of the time sheet, logged too.
        const QStringList dayCell = loggedSince(program.db, mark, "accounts_dep.h_tabel");
        QCOMPARE(dayCell.size(), 1);
        QVERIFY2(dayCell[0].contains(QStringLiteral("|%1|").arg(floor.ivanov)), qPrintable(dayCell[0]));

        mark = lastLogId(program.db);
        inEditor(Form1->Button2, [&](TForm11& e) {
            typeInto(e.Edit3, "12");
            QTest::mouseClick(e.Button1, Qt::LeftButton);
            QVERIFY(!e.isVisible());
        });
        QCOMPARE(loggedSince(program.db, mark, "accounts_dep.smena"),
                 QStringList{row("accounts_dep.smena", "UPDATE", id, floor.ivanov, R"({"kol_vo": 10})",
                                 R"({"kol_vo": 12})")});

        mark = lastLogId(program.db);
        // The double click is what accepts the record: ok goes from "no" to "ok", and no other
        // column appears in the logged change.
        clickRow(0, true);
        QCOMPARE(loggedSince(program.db, mark, "accounts_dep.smena"),
                 QStringList{row("accounts_dep.smena", "UPDATE", id, floor.ivanov, R"({"ok": "no"})", R"({"ok": "ok"})")});

        // The record's own history, from the journal's menu, on the current record.
        inHistory(Form1->N13, [&] {
            // Opened through N13, the window offers the restriction to one record and has it
            // switched on; windowFilters checks that it is hidden when opened through N12.
            QVERIFY(HistoryWindow->RecordOnly->isVisible());
            QVERIFY(HistoryWindow->RecordOnly->isChecked());
            // Three lines, oldest first: the insert, the new quantity, the acceptance. The time
            // sheet cell logged by the same save is missing here, since it belongs to another
            // table.
            QCOMPARE(windowColumn(4), (QStringList{"Добавление", "Изменение", "Изменение"}));
            QCOMPARE(windowColumn(5), (QStringList{QString::number(id), QString::number(id), QString::number(id)}));
            QCOMPARE(windowColumn(6), (QStringList{"Иванов И.И.", "Иванов И.И.", "Иванов И.И."}));
            QCOMPARE(windowColumn(3).first(), QStringLiteral("Записи"));
            // The session name has four parts separated by spaces: "piecework", the role, the
            // build stamp and the host. Counting from 0, section 3 onwards leaves the host name,
            // and the window shows the role as its caption.
            QCOMPARE(windowColumn(2).first(), "со слов клиента: " + app::roleCaption(roles::Role::Administrator) + ", "
                                                  + ownSessionName().section(u' ', 3));
            const QStringList changes = windowColumn(7);
            QVERIFY2(changes[0].contains("Рабочий: Иванов И.И.; Изделие: СТ-100; Операция: СТ-100; Сборка; "
                                         "Готовая продукция; Цвет: нет; Часы: 8; Кол-во: 10; Брак: 2; Цена: 7"),
                     qPrintable(changes[0]));
            QCOMPARE(changes[1], QStringLiteral("Кол-во: 10 → 12"));
            QCOMPARE(changes[2], QStringLiteral("Приемка: не принято → принято"));
        });

        mark = lastLogId(program.db);
        // A single click makes the row current without a double click, which would touch the
        // acceptance again.
        clickRow(0, false);
        QTest::mouseClick(Form1->Button3, Qt::LeftButton);
        QCOMPARE(program.messages.texts(), QStringList{"Удалить позицию из списка?"});
        // A deletion logs the whole row as it last stood, so the expected text is the inserted one
        // with the two later changes written in: quantity 10 to 12 and ok from "no" to "ok".
        const QString deleted = QString(inserted).replace(R"("ok": "no")", R"("ok": "ok")")
                                    .replace(R"("kol_vo": 10)", R"("kol_vo": 12)");
        QCOMPARE(loggedSince(program.db, mark, "accounts_dep.smena"),
                 QStringList{row("accounts_dep.smena", "DELETE", id, floor.ivanov, deleted, "")});
    }

    // Whoever writes is logged as it names itself: psql, or a client that says nothing.
    void writesOfOtherClients_data() {
        QTest::addColumn<bool>("throughPsql");
        QTest::newRow("psql") << true;
        QTest::newRow("another connection") << false;
    }
    void writesOfOtherClients() {
        QFETCH(bool, throughPsql);
        if (throughPsql)
            SKIP_WITHOUT_LINUX_TOOLS("psql");
        ProgramFixture program;
        Floor floor(program.db);
        const long long mark = lastLogId(program.db);
        const QString rename = QStringLiteral("update cmn_contractor.person set s_caption = 'Петров П.' where id = %1")
                                   .arg(floor.petrov);
        const QString reprice = QStringLiteral("update accounts_dep.norm set price = 7.5 where id = %1").arg(floor.norm);
        QString expectedName;
        if (throughPsql) {
            // Both updates go in one string to one psql run; the log must still hold a row for
            // each, in the order they were written.
            QCOMPARE(psqlAsOwner(program.db, rename + "; " + reprice).first, 0);
            expectedName = QStringLiteral("psql");
        } else {
            // This connection is given no session name by the test, so the server is asked what
            // name it holds. The log must show that same text, whatever it is.
            std::unique_ptr<Connection> other = program.db.newConnection("other_client");
            other->exec(rename, {}, "rename");
            other->exec(reprice, {}, "reprice");
            QSqlQuery name = other->exec("select current_setting('application_name')", {}, "name");
            QVERIFY(name.next());
            expectedName = name.value(0).toString();
        }
        const QString user = serverUser();
        QSqlQuery q = program.db.sql().exec(
            "select table_name, operation, old_values::text, new_values::text, application_name, db_user"
            " from accounts_dep.change_log where id > :id order by id", {{"id", mark}}, "read");
        QStringList rows;
        while (q.next())
            rows.append(QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}
                            .join(u'|'));
        // The floor's values are the old ones, "Петров П.П." and 7. Each side holds just the
        // changed column, and the user is the login, which is the same for both kinds of client.
        QCOMPARE(rows, (QStringList{
                           "cmn_contractor.person|UPDATE|{\"s_caption\": \"Петров П.П.\"}|{\"s_caption\": \"Петров П.\"}|"
                               + expectedName + "|" + user,
                           "accounts_dep.norm|UPDATE|{\"price\": 7}|{\"price\": 7.5}|" + expectedName + "|" + user}));
    }

    // Emptying a table deletes its rows, and they are logged as deleted, whole.
    void truncateIsLoggedRowByRow() {
        SKIP_WITHOUT_LINUX_TOOLS("psql");
        ProgramFixture program;
        Floor floor(program.db);
        // The shifts 1 and 2 tell the two rows apart in the combined text below, which would
        // otherwise read the same for one row logged twice.
        for (int shift = 1; shift <= 2; ++shift)
            program.db.exec(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo)"
                                           " values ('2026-12-16', %1, %2, %3, %4, 10)")
                                .arg(shift).arg(floor.ivanov).arg(floor.product).arg(floor.assembly));
        const long long mark = lastLogId(program.db);
        // PostgreSQL does not fire delete triggers on a truncate, so the rows counted below have
        // to be logged by something that handles truncate itself.
        QCOMPARE(psqlAsOwner(program.db, "truncate accounts_dep.smena").first, 0);
        QCOMPARE(program.db.scalar("select string_agg(operation || ' ' || (old_values->>'smena'), ', ' order by id)"
                                   " from accounts_dep.change_log where id > :id and table_name = 'accounts_dep.smena'"
                                   " and worker_id = :w",
                                   {{"id", mark}, {"w", floor.ivanov}})
                     .toString(),
                 QStringLiteral("DELETE 1, DELETE 2"));
    }

    // No client but the owner may change, remove or forge log rows; a client's own
    // writes are logged under its login, though it may not write the log itself.
    void logIsAppendOnly_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("statement");
        // Each statement is tried under each of the four roles, which makes 20 rows. The last one
        // needs ownership of the table and not a privilege on it, so the server words its refusal
        // as "must be owner" instead of "permission denied".
        const QList<QPair<const char*, const char*>> statements{
            {"delete", "delete from accounts_dep.change_log"},
            {"update", "update accounts_dep.change_log set db_user = 'nobody'"},
            {"insert", "insert into accounts_dep.change_log (table_name, operation) values ('x', 'INSERT')"},
            {"truncate", "truncate accounts_dep.change_log"},
            {"switch the log off", "alter table accounts_dep.smena disable trigger smena_log"}};
        // The workstations' group roles of db/roles.sql.
        for (const char* role : {"piecework_foreman", "piecework_warehouse", "piecework_economist",
                                 "piecework_administrator"})
            for (const auto& [what, statement] : statements)
                QTest::addRow("%s, %s", role, what) << role << statement;
    }
    void logIsAppendOnly() {
        QFETCH(QString, role);
        QFETCH(QString, statement);
        SKIP_WITHOUT_LINUX_TOOLS("psql");
        ProgramFixture program;
        Floor floor(program.db);
        // The two-argument form of arg replaces both places in one pass, so the literal "%1" put
        // in for %2 is left alone. For the foreman this gives "grant piecework_foreman to %1", and
        // ClusterRole fills in the login's name.
        ClusterRole clerk(program.db, QStringLiteral("grant %1 to %2").arg(role, QStringLiteral("%1")));
        // The roles that may add records have their writes logged under their own login.
        if (role == u"piecework_foreman" || role == u"piecework_administrator") {
            // For these two roles the insert also shows that the login can connect and write, so
            // the refusal further down is about the statement and not about the connection.
            const long long mark = lastLogId(program.db);
            const auto write = clerk.psql(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, "
                                                         "o_id, cena) values ('2026-12-16', 1, %1, %2, %3, 7)")
                                              .arg(floor.ivanov)
                                              .arg(floor.product)
                                              .arg(floor.assembly));
            QVERIFY2(write.first == 0, qPrintable(write.second));
            // The log must name the login that connected, not the group role through which it got
            // its rights.
            QCOMPARE(program.db.scalar("select db_user from accounts_dep.change_log where id > :id", {{"id", mark}})
                         .toString(),
                     clerk.name);
        }
        // Counted after the clerk's permitted insert, which has added log rows of its own.
        const long long rows = program.db.scalar("select count(*) from accounts_dep.change_log").toLongLong();

        const auto refused = clerk.psql(statement);
        QVERIFY(refused.first != 0);
        // A failed connection would also give a nonzero exit status, so the reason is checked too.
        // The texts are English and need a server that reports in English.
        QVERIFY2(refused.second.contains("permission denied") || refused.second.contains("must be owner"),
                 qPrintable(refused.second));
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.change_log").toLongLong(), rows);
        // An update that got through would leave the number of rows as it was, so its effect is
        // looked for separately.
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.change_log where db_user = 'nobody'").toInt(), 0);
    }

    // The login names the session for its role and build, which the log then records.
    void loginNamesTheSession() {
        ProgramFixture program;
        // The code has to be stored before the login window is used: the same digits are typed
        // into it below, and the click on Button1 is expected to open the journal.
        QVERIFY(app::codes::store("admin1", "12345678"));
        Floor floor(program.db);
        Form23->show();
        auto* edit = Form23->findChild<QLineEdit*>("Edit1");
        QTest::keyClicks(edit, "12345678");
        QString named;
        // The name is read while the journal is open, on the program's own connection. Closing the
        // journal then lets the click on the login button return. If nothing opens, named stays
        // empty and the comparison fails.
        whenModalOpens([&](QWidget* journal) {
            QSqlQuery q = DataModule6->ADO_DB.exec("select current_setting('application_name')", {}, "name");
            if (q.next())
                named = q.value(0).toString();
            journal->close();
        });
        QTest::mouseClick(Form23->findChild<QPushButton*>("Button1"), Qt::LeftButton);
        QCOMPARE(named, ownSessionName());
        // A literal start fixes the format itself; the comparison above would follow any change
        // made in app::sessionName.
        QVERIFY(named.startsWith("piecework administrator 20261220.36000"));
    }

    // Filters of the window against the same question asked in SQL, over log rows of
    // March 2023 (placed by the owner, who alone may).
    void windowFilters_data() {
        QTest::addColumn<QString>("worker");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("condition");   // the same in SQL; %1 Ivanov's id, %2 Sidorov's
        QTest::newRow("all") << "" << "" << "" << "true";
        // Of Ivanov's four rows two lie within March, the first at its first second and the last
        // at its final one. The rows just before and just after the month must stay out.
        QTest::newRow("worker by id") << "Иванов И.И." << "" << "" << "worker_id = %1";
        // Sidorov appears under two numbers: his record carries 900, the s_code he is inserted
        // with, and the change of his name carries his person id. Choosing him once must list both
        // rows.
        QTest::newRow("worker by number") << "Сидоров С.С." << "" << "" << "worker_id in (%2, 900)";
        QTest::newRow("norms") << "" << "Нормы" << "" << "table_name = 'accounts_dep.norm'";
        QTest::newRow("user") << "" << "" << "petrova" << "db_user = 'petrova'";
        QTest::newRow("user and records") << "" << "Записи" << "ivanova"
                                          << "db_user = 'ivanova' and table_name = 'accounts_dep.smena'";
        // The one row about norms has no worker, so a worker and this table together leave an
        // empty list.
        QTest::newRow("nothing") << "Сидоров С.С." << "Нормы" << "" << "false";
    }
    void windowFilters() {
        QFETCH(QString, worker);
        QFETCH(QString, table);
        QFETCH(QString, user);
        QFETCH(QString, condition);
        ProgramFixture program;
        Floor floor(program.db);
        const int sidorov = program.db.scalar(
            "insert into cmn_contractor.person (s_caption, s_code) values ('Сидоров С.С.', '900') returning id").toInt();
        addMarchLog(program.db, floor.ivanov, sidorov);
        QStringList expected;
        // The condition's own %1 and %2 are filled by replace, which leaves a text without them,
        // such as "true", as it is. The finished condition then goes into the query through arg.
        QSqlQuery q = program.db.sql().exec(
            ("select " + shownMomentSql("logged_at")
             + " from accounts_dep.change_log"
               " where logged_at >= '2023-03-01' and logged_at < '2023-04-01' and (%1) order by logged_at, id")
                .arg(QString(condition)
                         .replace("%1", QString::number(floor.ivanov))
                         .replace("%2", QString::number(sidorov))),
            {}, "expected");
        while (q.next())
            expected.append(q.value(0).toString());

        showJournal();
        inHistory(Form1->N12, [&] {
            QVERIFY(!HistoryWindow->RecordOnly->isVisible());
            // The first date is included and the last is not: with 1 April as the end, a row
            // logged at midnight of that day is not expected.
            HistoryWindow->DateFrom->setDate(QDate(2023, 3, 1));
            HistoryWindow->DateTo->setDate(QDate(2023, 4, 1));
            auto choose = [](QComboBox* box, const QString& text) {
                if (text.isEmpty())
                    return;
                const int index = box->findText(text);
                // Index -1 means the text is not in the list. Index 0 is refused as well, so a
                // name under test must stand after the first entry.
                QVERIFY2(index > 0, qPrintable(text));
                box->setCurrentIndex(index);
            };
            choose(HistoryWindow->WorkerBox, worker);
            choose(HistoryWindow->TableBox, table);
            choose(HistoryWindow->UserBox, user);
            // Nothing asks for a reload here, so changing the dates and boxes must bring the list
            // up to date by itself. Comparing the times in order checks both the selection and the
            // sorting.
            QCOMPARE(windowColumn(0), expected);
        });
        QCOMPARE(program.messages.texts(), QStringList());
    }

    // The listed lines go into a workbook as they are shown.
    void excelExport() {
        ProgramFixture program;
        Floor floor(program.db);
        program.db.exec("update accounts_dep.norm set price = 8.25");
        showJournal();
        QStringList shown;
        inHistory(Form1->N12, [&] {
            // The lines are kept from the open window, as they are compared with the workbook
            // after it has closed.
            shown = windowLines();
            QTest::mouseClick(HistoryWindow->ExcelButton, Qt::LeftButton);
        });
        QCOMPARE(program.messages.texts(), QStringList());
        const QStringList files = QDir(program.dir.filePath("exports")).entryList({"*.xlsx"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        XlsxBook book(program.dir.filePath("exports/" + files.first()));
        QVERIFY2(book.ok(), qPrintable(book.error()));
        QCOMPARE(book.row(1, 1, 8), (QStringList{"Когда", "Пользователь", "Роль, рабочее место", "Таблица", "Действие",
                                                 "№", "Рабочий, операция", "Изменения"}));
        // One row more than the lines shown, for the headings.
        QCOMPARE(book.lastRow(1), shown.size() + 1);
        for (int r = 0; r < shown.size(); ++r)
            QCOMPARE(book.row(1, r + 2, 8).join(u'|'), shown[r]);
        // The price change is the latest write, hence the last line. Its number is worded with a
        // decimal comma, although the statement wrote 8.25.
        QVERIFY(shown.last().endsWith("Цена: 7 → 8,25"));
        QVERIFY(book.cell(1, 1, 1).bold);
    }

    // Every table that decides pay is logged under the login that wrote it, whichever
    // group role that login is in; what a role may not write is refused and logs nothing.
    void payTablesLoggedUnderEachRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("statement");   // %1 Ivanov's id
        QTest::addColumn<QString>("logged");      // "table|operation", empty when refused
        // An update through the izdel view is expected under gds_and_srv, the table that holds the
        // row. An empty last field marks a statement the role may not run, and the test then
        // expects a refusal and no log row.
        const struct {
            const char* role;
            const char* what;
            const char* statement;
            const char* logged;
        } cases[] = {
            {"piecework_foreman", "rewrites a day of the time sheet",
             "update accounts_dep.h_tabel set d5 = 24 where w_id = %1", "accounts_dep.h_tabel|UPDATE"},
            {"piecework_foreman", "adds a month to the time sheet",
             "insert into accounts_dep.h_tabel (w_id, smena, month, year, d1) values (%1, 2, 11, 2026, 8)",
             "accounts_dep.h_tabel|INSERT"},
            {"piecework_foreman", "renames a product", "update cmn_gds_and_srv.gds_and_srv set s_caption = 'X'", ""},
            {"piecework_warehouse", "rewrites a day of the time sheet", "update accounts_dep.h_tabel set d5 = 1", ""},
            {"piecework_economist", "renames an operation type", "update accounts_dep.vid_oper set vid = 'X'", ""},
            {"piecework_economist", "rewrites a day of the time sheet", "update accounts_dep.h_tabel set d5 = 1", ""},
            {"piecework_administrator", "renames a product through its view",
             "update accounts_dep.izdel set marka = 'СТ-200'", "cmn_gds_and_srv.gds_and_srv|UPDATE"},
            {"piecework_administrator", "changes a product's rate",
             "update cmn_gds_and_srv.gds_and_srv set massa = 2.5", "cmn_gds_and_srv.gds_and_srv|UPDATE"},
            {"piecework_administrator", "adds a product",
             "insert into cmn_gds_and_srv.gds_and_srv (s_caption) values ('СТ-300')",
             "cmn_gds_and_srv.gds_and_srv|INSERT"},
            {"piecework_administrator", "renames an operation type", "update accounts_dep.vid_oper set vid = 'Резка'",
             "accounts_dep.vid_oper|UPDATE"},
            {"piecework_administrator", "adds an operation type",
             "insert into accounts_dep.vid_oper (vid) values ('Покраска')", "accounts_dep.vid_oper|INSERT"},
            {"piecework_administrator", "deletes a worker's time sheet",
             "delete from accounts_dep.h_tabel where w_id = %1", "accounts_dep.h_tabel|DELETE"},
        };
        // Adding 10 to the pointer skips the ten characters of "piecework_", so a test row is
        // called "foreman renames a product". Every role in the list has to begin with that
        // prefix.
        for (const auto& c : cases)
            QTest::addRow("%s %s", c.role + 10, c.what) << c.role << c.statement << c.logged;
    }
    void payTablesLoggedUnderEachRole() {
        QFETCH(QString, role);
        QFETCH(QString, statement);
        QFETCH(QString, logged);
        SKIP_WITHOUT_LINUX_TOOLS("psql");
        ProgramFixture program;
        Floor floor(program.db);
        // Gives the updates and the deletion a time sheet row to act on, and is written before the
        // mark so that it is not counted. The foreman's insert uses another shift and month, so it
        // adds a second row beside this one.
        program.db.exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d5)"
                                       " values (%1, 1, 12, 2026, 8)").arg(floor.ivanov));
        ClusterRole clerk(program.db, QStringLiteral("grant %1 to %2").arg(role, QStringLiteral("%1")));
        const long long mark = lastLogId(program.db);
        const auto outcome = clerk.psql(statement.arg(floor.ivanov));
        QSqlQuery q = program.db.sql().exec(
            "select table_name || '|' || operation, db_user from accounts_dep.change_log where id > :id order by id",
            {{"id", mark}}, "read the log");
        QStringList rows;
        while (q.next()) {
            rows.append(q.value(0).toString());
            // Checked for every row read, so a write that set off further logged changes would
            // have to carry the same login in all of them.
            QCOMPARE(q.value(1).toString(), clerk.name);
        }
        if (logged.isEmpty()) {
            QVERIFY(outcome.first != 0);
            QVERIFY2(outcome.second.contains("permission denied"), qPrintable(outcome.second));
            QCOMPARE(rows, QStringList());
        } else {
            QVERIFY2(outcome.first == 0, qPrintable(outcome.second));
            // Exactly one row is expected, so an update without a where clause must find a single
            // row: one product, one operation type, one time sheet row.
            QCOMPARE(rows, QStringList{logged});
        }
    }

    // A log line names the worker, product and operation as they were named when the
    // change was made: renaming them later leaves the old lines as they were.
    void namesAsAtTheChange() {
        ProgramFixture program;
        Floor floor(program.db);
        const int record = program.db.scalar(
            QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo)"
                           " values (current_date, 1, %1, %2, %3, 10) returning id")
                .arg(floor.ivanov).arg(floor.product).arg(floor.assembly)).toInt();
        program.db.exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d5)"
                                       " values (%1, 1, 12, 2026, 8)").arg(floor.ivanov));
        // Renamed afterwards, as a foreman's friend in the office might.
        program.db.exec("update accounts_dep.izdel set marka = 'СТ-999'");
        // Nothing in the records is touched from here on. An old line that showed "Резка" would
        // have looked the name up when the window opened instead of keeping the one from the time
        // of the change.
        program.db.exec("update accounts_dep.vid_oper set vid = 'Резка'");
        program.db.exec(QStringLiteral("update accounts_dep.person set fio = 'Петров-Иванов' where id = %1")
                            .arg(floor.ivanov));
        showJournal();
        inHistory(Form1->N12, [&] {
            QStringList lines = windowLines();
            // Returns the cells of the first line that fits table, action and row number together,
            // or an empty list when there is none. The floor's own rows are in the history too, so
            // a line cannot be picked by its position.
            auto lineOf = [&](const QString& table, const QString& action, int rowId) {
                for (const QString& line : lines) {
                    const QStringList cells = line.split(u'|');
                    if (cells[3] == table && cells[4] == action && cells[5] == QString::number(rowId))
                        return cells;
                }
                return QStringList();
            };
            const QStringList inserted = lineOf("Записи", "Добавление", record);
            QVERIFY2(!inserted.isEmpty(), qPrintable(lines.join('\n')));
            QCOMPARE(inserted[6], QStringLiteral("Иванов И.И."));
            QVERIFY2(inserted[7].contains("Рабочий: Иванов И.И.; Изделие: СТ-100; Операция: СТ-100; Сборка; "
                                          "Готовая продукция"),
                     qPrintable(inserted[7]));
            const QStringList sheet = lineOf("Табель", "Добавление",
                                             program.db.scalar("select id from accounts_dep.h_tabel").toInt());
            QVERIFY2(!sheet.isEmpty(), qPrintable(lines.join('\n')));
            QCOMPARE(sheet[6], QStringLiteral("Иванов И.И."));
            // The insert gave d5 alone, yet the line lists day 1 as 0: for an added row, columns
            // filled by their defaults are worded as well.
            QVERIFY2(sheet[7].contains("Рабочий: Иванов И.И.; Смена: Смена №1; Месяц: 12; Год: 2026; День 1: 0"),
                     qPrintable(sheet[7]));
            const QStringList renamed = lineOf("Изделия", "Изменение", floor.product);
            // The line about the renaming itself carries the new name. value(6) gives an empty
            // text when the line was not found, so the comparison fails without reading past the
            // end of the list.
            QCOMPARE(renamed.value(6), QStringLiteral("СТ-999"));
            QCOMPARE(renamed.value(7), QStringLiteral("Марка: СТ-100 → СТ-999"));
            const QStringList worker = lineOf("Рабочие", "Изменение", floor.ivanov);
            QCOMPARE(worker.value(6), QStringLiteral("Петров-Иванов"));
            QCOMPARE(worker.value(7), QStringLiteral("Фамилия И.О.: Иванов И.И. → Петров-Иванов"));
            QVERIFY(!lineOf("Виды операций", "Изменение", program.db.scalar("select id from accounts_dep.vid_oper").toInt())
                         .isEmpty());
        });
        QCOMPARE(program.messages.texts(), QStringList());
    }

    // A record moved from one worker to another is in both workers' history.
    void movedRecordUnderBothWorkers_data() {
        QTest::addColumn<bool>("formerWorker");
        QTest::newRow("the worker it was moved from") << true;
        QTest::newRow("the worker it was moved to") << false;
    }
    void movedRecordUnderBothWorkers() {
        QFETCH(bool, formerWorker);
        SKIP_WITHOUT_LINUX_TOOLS("psql");
        ProgramFixture program;
        Floor floor(program.db);
        const int record = program.db.scalar(
            QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo)"
                           " values (current_date, 1, %1, %2, %3, 10) returning id")
                .arg(floor.ivanov).arg(floor.product).arg(floor.assembly)).toInt();
        ClusterRole clerk(program.db, QStringLiteral("grant piecework_administrator to %1"));
        // The statement changes w_id and nothing else, so the line expected below names the worker
        // on both sides and has no other part.
        const auto moved = clerk.psql(QStringLiteral("update accounts_dep.smena set w_id = %1 where id = %2")
                                          .arg(floor.petrov).arg(record));
        QVERIFY2(moved.first == 0, qPrintable(moved.second));
        showJournal();
        inHistory(Form1->N12, [&] {
            const int index = HistoryWindow->WorkerBox->findText(formerWorker ? "Иванов И.И." : "Петров П.П.");
            QVERIFY(index > 0);
            HistoryWindow->WorkerBox->setCurrentIndex(index);
            // The same line is required whichever of the two workers is chosen. A log row has one
            // worker_id column, so the filter cannot rest on that column alone.
            QVERIFY2(windowColumn(7).contains(QStringLiteral("Рабочий: Иванов И.И. → Петров П.П.")),
                     qPrintable(windowLines().join('\n')));
        });
    }

    // The words a client sends as its application name are its own: a foreman's login
    // that calls itself the administrator's program is listed under its login, and
    // the words are marked as the client's.
    void clientsOwnWordsMarked() {
        SKIP_WITHOUT_LINUX_TOOLS("psql");
        ProgramFixture program;
        Floor floor(program.db);
        program.db.exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d5)"
                                       " values (%1, 1, 12, 2026, 8)").arg(floor.ivanov));
        ClusterRole clerk(program.db, QStringLiteral("grant piecework_foreman to %1"));
        // The third argument becomes the client's application name, written in the form the
        // program uses for an administrator's session.
        const auto rewritten = clerk.psql(
            QStringLiteral("update accounts_dep.h_tabel set d5 = 24 where w_id = %1").arg(floor.ivanov),
            "piecework administrator 20261220.36000 BOSS-PC");
        QVERIFY2(rewritten.first == 0, qPrintable(rewritten.second));
        showJournal();
        inHistory(Form1->N12, [&] {
            const QStringList last = windowLines().last().split(u'|');
            // Takes cells 1 to 5 of the newest line. The user is the login the server knows, while
            // the claimed role and host appear in the next cell behind the words that mark them as
            // the client's.
            QCOMPARE(last.mid(1, 5), (QStringList{clerk.name, "со слов клиента: Администратор, BOSS-PC", "Табель",
                                                  "Изменение",
                                                  program.db.scalar("select id::text from accounts_dep.h_tabel")
                                                      .toString()}));
            QCOMPARE(last[7], QStringLiteral("День 5: 8 → 24"));
        });
    }

    // A rebuild of the time sheet writes only the rows it changes: the log holds the
    // day a foreman had rewritten set back and the row of a worker without records
    // deleted, not every row of the month deleted and inserted again.
    void rebuildLogsWhatItChanged() {
        SKIP_WITHOUT_LINUX_TOOLS("psql");
        ProgramFixture program;
        Floor floor(program.db);
        const QDate day(2026, 3, 10);
        // Both workers get a record and a matching time sheet row for day 10, Ivanov with 8 hours
        // and Petrov with 4. Petrov's row agrees with his record throughout, so the rebuild has no
        // reason to write it.
        for (const auto& [worker, hours] : {std::pair{floor.ivanov, 8}, std::pair{floor.petrov, 4}}) {
            program.db.exec(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time)"
                                           " values ('2026-03-10', 1, %1, %2, %3, 10, %4)")
                                .arg(worker).arg(floor.product).arg(floor.assembly).arg(hours));
            program.db.exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d10)"
                                           " values (%1, 1, 3, 2026, %2)").arg(worker).arg(hours));
        }
        // Hours of a shift the worker has no record in.
        program.db.exec(QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d11)"
                                       " values (%1, 2, 3, 2026, 6)").arg(floor.petrov));
        ClusterRole clerk(program.db, QStringLiteral("grant piecework_foreman to %1"));
        const auto rewritten = clerk.psql(
            QStringLiteral("update accounts_dep.h_tabel set d10 = 24 where w_id = %1").arg(floor.ivanov));
        QVERIFY2(rewritten.first == 0, qPrintable(rewritten.second));
        // Taken after the foreman's change to 24, so the rows read below come from the rebuild
        // alone.
        const long long mark = lastLogId(program.db);

        // The month list counts from 0, so March is index 2. ComboBox1Change is called by hand
        // once month and year are both set.
        Form19->ComboBox1->setCurrentIndex(day.month() - 1);
        Form19->selectYear(day.year());
        Form19->ComboBox1Change();
        Form19->show();
        QTest::mouseClick(Form19->Button1, Qt::LeftButton);   // "Перестроить"
        Form19->hide();
        QCOMPARE(program.messages.texts(), QStringList());

        // An update logs the changed columns and a deletion the whole row, so d10 is present in
        // the old values of both. The text reads operation, worker, old hours, arrow, new hours.
        QSqlQuery q = program.db.sql().exec(
            "select operation || ' ' || worker_id || ' ' || coalesce(old_values->>'d10', '') || '→'"
            " || coalesce(new_values->>'d10', '') from accounts_dep.change_log where id > :id order by id",
            {{"id", mark}}, "read the log");
        QStringList logged;
        while (q.next())
            logged.append(q.value(0).toString());
        // Two rows in this order: Petrov's shift 2 goes, its d10 being 0 because its hours stood
        // in d11, and Ivanov's day returns from 24 to 8. Petrov's shift 1 does not appear, as it
        // was already right.
        QCOMPARE(logged, (QStringList{QStringLiteral("DELETE %1 0→").arg(floor.petrov),
                                      QStringLiteral("UPDATE %1 24→8").arg(floor.ivanov)}));
        // The sheet as it stands afterwards: one row per worker, both in shift 1. The order by
        // w_id puts Ivanov first because the floor adds him before Petrov.
        QCOMPARE(program.db.scalar("select string_agg(w_id || ':' || smena || ':' || d10, ',' order by w_id, smena)"
                                   " from accounts_dep.h_tabel").toString(),
                 QStringLiteral("%1:1:8,%2:1:4").arg(floor.ivanov).arg(floor.petrov));
    }

    // A database without the log: the client works as before and says nothing; the
    // history is empty.
    void databaseWithoutTheLog() {
        ProgramFixture program;
        // Cascade also removes the triggers that call the function; left in place, they would make
        // later writes fail. This comes before the floor is built, so its inserts already run
        // without a log.
        program.db.exec("drop table accounts_dep.change_log; drop function accounts_dep.log_changes() cascade");
        Floor floor(program.db);
        showJournal();
        inEditor(Form1->Button1, [&](TForm11& e) {
            pick(e, floor);
            typeInto(e.Edit3, "10");
            typeInto(e.Edit4, "0");
            typeInto(e.Edit6, "8");
            QTest::mouseClick(e.Button1, Qt::LeftButton);
            QVERIFY(!e.isVisible());
        });
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.smena").toInt(), 1);
        inHistory(Form1->N12, [] { QCOMPARE(HistoryWindow->lineCount(), 0); });
        // Makes the new record the current one, which the record's own history opened through N13
        // is about.
        clickRow(0, false);
        inHistory(Form1->N13, [] { QCOMPARE(HistoryWindow->lineCount(), 0); });
        // Neither the save nor the two visits to the history may have shown a message about the
        // absent log.
        QCOMPARE(program.messages.texts(), QStringList());
    }
};

QTEST_MAIN(TestChangeLog)
#include "tst_change_log.moc"

/*
 * Puts the pay rules of a piecework database to the test from three sides: raw SQL sent by
 * workstation users or by the owner, the client's price arithmetic beside the server's, and the
 * program's own windows driven by simulated clicks. Under Qt Test a slot ending in _data fills a
 * table, and the slot of the same name then runs once for each of its rows. The SQL cases lay down
 * a RuleFloor, send statements through stateOf and compare the SQLSTATE it returns with the
 * expected one. The window cases build a ProgramFixture, prepare rows as the owner, switch the
 * program to a workstation user with connectAs, act on the forms and read the outcome back through
 * the owner's connection.
 */
#include "core/connection.h"
#include "core/data_module.h"
#include "core/db_error.h"
#include "fault_support.h"
#include "floor_rows.h"
#include "journal/record_editor.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reference/operation_list.h"
#include "reference/operation_type_list.h"
#include "reference/worker_list.h"
#include "reports/reports_window.h"
#include "rules/connection_string.h"
#include "rules/prices.h"
#include "window_actions.h"
#include "windows/forms.h"
#include "workstation_user.h"
#include "../reference/list_openers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>
#include <atomic>
#include <thread>

using namespace testing;
using namespace reliability;

namespace {

// The fixed working date of the records. The report cases also use the day after it, and both have
// to stay inside March 2026, the period entered in the report window.
const QDate kDay(2026, 3, 10);

// A connection of another tool (psql, a script) logged in as the workstation's user.
std::unique_ptr<Connection> toolConnection(const WorkstationUser& user, const TestDatabase& db, const QString& name) {
    auto connection = std::make_unique<Connection>(name);
    // The login is the workstation's own user, not the owner of the test database. With the
    // owner's login the price and acceptance rules would let the writes through, as ownerLoads
    // shows.
    connection->setConnectionString(connectionString(db.name(), user.name()));
    connection->open();
    return connection;
}

// The SQLSTATE of the statements run in one transaction, empty when they all went
// through (and were committed).
QString stateOf(Connection& connection, const QStringList& statements, const SqlParams& params) {
    // The transaction lives inside the try block, so it is destroyed before the handler runs and a
    // refused series of statements ends uncommitted.
    try {
        Transaction transaction(connection);
        for (const QString& statement : statements)
            connection.exec(statement, params, QStringLiteral("tool"));
        // The commit is inside the try as well, so an error that the server raises only at commit
        // is reported like one raised by a statement.
        transaction.commit();
    } catch (const DbError& e) {
        // An error without an SQLSTATE gives its text instead. An empty result would read as
        // "written", so such a failure must never come back empty.
        return e.sqlState().isEmpty() ? e.text() : e.sqlState();
    }
    return {};
}

// The floor of the rule cases: two workers, two operations of base price 7, and a
// record of worker 1 on operation 1 (shift 1, 10 pieces) priced 5 when the norms
// gave that, not yet accepted.
struct RuleFloor {
    // The record is added in the constructor body because addRecord needs the finished floor. The
    // reference to the database is not kept; the floor holds what params() reads later.
    Floor floor;
    int record;
    explicit RuleFloor(TestDatabase& db) : floor(db, 2, 2) {
        // Worker index 0, operation index 0, shift 1, 8 hours. The price is then overwritten with
        // 5 as the owner, whose writes may carry a price that today's norms do not give.
        record = addRecord(db, floor, 0, 0, kDay, 1, 8);
        db.exec(QStringLiteral("update accounts_dep.smena set cena = 5 where id = :id"), {{"id", record}});
    }
    // One set of values serves all the statements, also those that use few or none of the names.
    // The record belongs to w1, o, i and t; no record names w, o2 and t2. That split decides which
    // deletes and renumberings are expected to meet a foreign key.
    SqlParams params() const {
        return {{"w", floor.workers.at(1)},        {"w1", floor.workers.at(0)},        {"i", floor.productOf.at(0)},
                {"o", floor.operations.at(0)},     {"o2", floor.operations.at(1)},     {"r", record},
                {"t", floor.operationTypes.at(0)}, {"t2", floor.operationTypes.at(1)}, {"d", kDay}};
    }
};

// A new record of worker 2 on operation 1 with the given price, shift, mark and
// defects of 10 pieces.
QString insertRecord(const QString& price, int shift = 1, const QString& mark = QStringLiteral("'no'"),
                     const QString& defects = QStringLiteral("0")) {
    // The price, the mark and the defects are pasted in as SQL text, so a caller can pass null or
    // 'NaN'::float8 and has to bring the quotes of a string itself. The place markers are numbered
    // in the order of the arg calls, not of the columns: %1 is the price, %2 the shift, %3 the
    // mark and %4 the defects.
    return QStringLiteral(
               "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok)"
               " values (:d, %2, :w, :i, :o, %1, 10, %4, 8, %3)")
        .arg(price)
        .arg(shift)
        .arg(mark, defects);
}

// The text goes after "set" unchanged, so it may assign several columns at once and may use the
// names of RuleFloor::params(), such as :w or :o2.
QString updateRecord(const QString& set) {
    return QStringLiteral("update accounts_dep.smena set %1 where id = :r").arg(set);
}

// Group roles that WorkstationUser is created with. The row names below cut off the first 10
// characters, the length of "piecework_", so a role with another prefix would give a garbled row
// name.
const char* const kForeman = "piecework_foreman";
const char* const kWarehouse = "piecework_warehouse";
const char* const kEconomist = "piecework_economist";
const char* const kAdministrator = "piecework_administrator";

}  // namespace

// The rules of pay hold on the server whoever connects: each workstation's database
// user, going past the client with a tool of its own, is refused what the rules do
// not give, and a refused write leaves every table as it was.
class PayRulesTest : public QObject {
    Q_OBJECT
private slots:
    void toolWrites_data() {
        QTest::addColumn<QString>("groupRole");
        QTest::addColumn<QStringList>("statements");
        // The states are PostgreSQL's own: 42501 is a missing right, 23514 a failed check, 23503 a
        // foreign key still in use, 22003 a number out of range, 22023 a bad argument and 0A000 an
        // unsupported feature. PW001 is not a standard code; here it stands for a price that the
        // norms do not give.
        QTest::addColumn<QString>("state");  // empty: written
        auto row = [](const char* name, const char* role, QStringList statements, const char* state) {
            QTest::newRow(name) << QString::fromLatin1(role) << statements << QString::fromLatin1(state);
        };
        // Prices: the base price 7 of the operation, on a day off or not, by shift.
        row("foreman: the norms' price", kForeman, {insertRecord("7")}, "");
        // 7 × 2 = 14. Both 7 and 14 are taken for the same date and shift, so the server accepts
        // either price and leaves it to the client whether the day was a day off.
        row("foreman: day-off price", kForeman, {insertRecord("14")}, "");
        // The third shift multiplies by 1.2: 7 × 1.2 = 8.4, and on a day off 7 × 2 × 1.2 = 16.8.
        row("foreman: third shift", kForeman, {insertRecord("8.4", 3)}, "");
        row("foreman: third shift on a day off", kForeman, {insertRecord("16.8", 3)}, "");
        // Shift 4 is overtime with a factor of 1.5: 7 × 1.5 = 10.5, and on a day off 7 × 2 × 1.5 =
        // 21.
        row("foreman: overtime", kForeman, {insertRecord("10.5", 4)}, "");
        row("foreman: day-off overtime", kForeman, {insertRecord("21", 4)}, "");
        row("foreman: a price the norms never give", kForeman, {insertRecord("99999.5")}, "PW001");
        // 8.4 is a right price for shift 3 but not for shift 1, so the price has to be checked
        // together with the shift of the same row.
        row("foreman: another shift's price", kForeman, {insertRecord("8.4", 1)}, "PW001");
        // The given price is not rounded before it is compared: 8.40001 would become 8.4 at four
        // decimals and pass.
        row("foreman: third shift with a fifth decimal", kForeman, {insertRecord("8.40001", 3)}, "PW001");
        // The replacement puts operation 0 in place of the bound one. The comma in the search text
        // keeps it to the value list, where the operation stands as ":o,".
        row("foreman: price of an operation without norms", kForeman, {insertRecord("7").replace(":o,", "0,")},
            "PW001");
        // The foreman gets PW001 here, while the owner gets 23514 for the same value in
        // ownerLoads_data. For a workstation user the price rule thus answers before the
        // constraint on the column does.
        row("foreman: not a number", kForeman, {insertRecord("'NaN'::float8")}, "PW001");
        row("foreman: an infinity", kForeman, {insertRecord("'Infinity'::float8")}, "PW001");
        // The acceptance mark.
        row("foreman: already accepted", kForeman, {insertRecord("7", 1, "'ok'")}, "42501");
        row("foreman: accepted in Russian", kForeman, {insertRecord("7", 1, "'да'")}, "42501");
        // A null mark must be refused too. A plain comparison with null is neither true nor false
        // in SQL, so a rule written only as "differs from 'no'" would let it slip by.
        row("foreman: without a mark", kForeman, {insertRecord("7", 1, "null")}, "42501");
        row("foreman: accepts a record", kForeman, {updateRecord("ok = 'ok'")}, "42501");
        // The one change of a record that the warehouse is shown to make. The two rows after it
        // use a price of 7, which the norms do give, so their refusal comes from the missing right
        // and not from the price.
        row("warehouse: accepts a record", kWarehouse, {updateRecord("ok = 'ok'")}, "");
        row("warehouse: adds a record", kWarehouse, {insertRecord("7")}, "42501");
        row("warehouse: reprices a record", kWarehouse, {updateRecord("cena = 7")}, "42501");
        row("economist: adds a record", kEconomist, {insertRecord("7")}, "42501");
        row("economist: accepts a record", kEconomist, {updateRecord("ok = 'ok'")}, "42501");
        row("administrator: accepts a record", kAdministrator, {updateRecord("ok = 'да'")}, "");
        // The administrator may accept a record that exists, as the row above shows, but may not
        // enter one that is accepted from the start. Entry and acceptance stay two steps even for
        // this role.
        row("administrator: adds an accepted record", kAdministrator, {insertRecord("7", 1, "'ok'")}, "42501");
        // Defects within the quantity.
        row("foreman: defects of no pieces", kForeman, {insertRecord("7", 1, "'no'", "32000")}, "23514");
        row("foreman: more defects than pieces", kForeman, {insertRecord("7", 1, "'no'", "11")}, "23514");
        // The limit includes the quantity itself: 10 defects of 10 pieces are written and 11 are
        // refused.
        row("foreman: every piece defective", kForeman, {insertRecord("7", 1, "'no'", "10")}, "");
        row("foreman: negative defects", kForeman, {insertRecord("7", 1, "'no'", "-1")}, "23514");
        row("administrator: defects over the quantity", kAdministrator, {updateRecord("brak = 11")}, "23514");
        // A change keeps the price fixed at entry (5, the norms give 7 today) as long as
        // it leaves the price, the operation and the shift alone.
        row("administrator: changes the quantity", kAdministrator, {updateRecord("kol_vo = 20, time = 4")}, "");
        row("administrator: moves the record to another worker", kAdministrator, {updateRecord("w_id = :w")}, "");
        // Naming the price column in the update is not a change in itself: 5 over 5 counts as
        // keeping the price.
        row("administrator: writes the price back", kAdministrator, {updateRecord("cena = 5, kol_vo = 9")}, "");
        // With a new shift the old price loses its protection and is judged like a new one. For
        // shift 3 the norms give 8.4 or 16.8, so 5 is refused.
        row("administrator: keeps the price, another shift", kAdministrator, {updateRecord("smena = 3")}, "PW001");
        // The second operation has the base price 7 as well, so here too 5 is not among its
        // prices.
        row("administrator: keeps the price, another operation", kAdministrator, {updateRecord("o_id = :o2")}, "PW001");
        row("administrator: today's price", kAdministrator, {updateRecord("cena = 7")}, "");
        // The new price and the new shift are judged together, as the row will stand after the
        // update: 7 × 1.5 = 10.5 for shift 4.
        row("administrator: today's price in another shift", kAdministrator, {updateRecord("cena = 10.5, smena = 4")},
            "");
        row("administrator: a price of its own", kAdministrator, {updateRecord("cena = 99999.5")}, "PW001");
        row("administrator: not a number", kAdministrator, {updateRecord("cena = 'NaN'")}, "PW001");
        // A worker's hours of one day and shift fit one day cell, also when read
        // past a transaction that does not see the others' records.
        row("foreman: repeatable read", kForeman,
            {"set transaction isolation level repeatable read", insertRecord("7")}, "0A000");
        // The isolation level must come first, since PostgreSQL refuses to change it once the
        // transaction has run a query; stateOf keeps the order of the list. Serializable is let
        // through because PostgreSQL cancels one of two such transactions when their reads and
        // writes conflict, so the sum of hours cannot be exceeded unseen.
        row("foreman: serializable", kForeman, {"set transaction isolation level serializable", insertRecord("7")}, "");
        // The version row: only through its function, only forward, never past tomorrow.
        for (const char* role : {kEconomist, kForeman, kWarehouse, kAdministrator}) {
            // Skips the 10 characters of "piecework_", so that "piecework_foreman" is shown as
            // "foreman" in the row name.
            const QByteArray who = QByteArray(role + 10);
            QTest::addRow("%s: writes the version row", who.constData())
                << QString::fromLatin1(role) << QStringList{"insert into accounts_dep.ver (d, t) values (99991231, 0)"}
                << "42501";
            QTest::addRow("%s: locks the version row", who.constData())
                << QString::fromLatin1(role) << QStringList{"lock table accounts_dep.ver in share row exclusive mode"}
                << "42501";
            // Locking a row with "for update" needs more than the right to read it. Without that
            // refusal a workstation could hold the row and make the others wait.
            QTest::addRow("%s: holds the version row", who.constData())
                << QString::fromLatin1(role) << QStringList{"select * from accounts_dep.ver for update"} << "42501";
            QTest::addRow("%s: registers a stamp of the year 9999", who.constData())
                << QString::fromLatin1(role) << QStringList{"select * from accounts_dep.register_build(99991231, 0)"}
                << "22023";
            // The date is reckoned from the server's current_date, the clock the limit is measured
            // by, so the case does not depend on the day of the run or on the clock of the test
            // machine.
            QTest::addRow("%s: registers a stamp of the day after tomorrow", who.constData())
                << QString::fromLatin1(role)
                << QStringList{"select * from accounts_dep.register_build("
                               "to_char(current_date + 2, 'YYYYMMDD')::integer, 0)"}
                << "22023";
            // The furthest stamp that is taken: tomorrow at 86399, the last second of a day
            // (23:59:59). The test also demands that the database has changed, so the function
            // really has to write the stamp.
            QTest::addRow("%s: registers a stamp of tomorrow", who.constData())
                << QString::fromLatin1(role)
                << QStringList{"select * from accounts_dep.register_build("
                               "to_char(current_date + 1, 'YYYYMMDD')::integer, 86399)"}
                << "";
            // 86400 is one past the last second of a day, the value that the row before this one
            // still gets through.
            QTest::addRow("%s: registers a time that no day has", who.constData())
                << QString::fromLatin1(role)
                << QStringList{"select * from accounts_dep.register_build(20260101, 86400)"} << "22023";
        }
        // Reference rows that records name.
        for (const char* role : {kEconomist, kForeman, kWarehouse})
            QTest::addRow("%s: deletes a worker without records", role + 10)
                << QString::fromLatin1(role) << QStringList{"delete from accounts_dep.person where id = :w"} << "42501";
        // Worker w1 has the record of the floor, so the foreign key refuses the delete. The three
        // roles above are refused for w, whom no record names, which shows that they lack the
        // right itself.
        row("administrator: deletes a worker with records", kAdministrator,
            {"delete from accounts_dep.person where id = :w1"}, "23503");
        row("administrator: deletes the person of a worker with records", kAdministrator,
            {"delete from cmn_contractor.person where id = :w1"}, "23503");
        // Worker w has no record, so nothing holds the row and the administrator's delete goes
        // through.
        row("administrator: deletes a worker without records", kAdministrator,
            {"delete from accounts_dep.person where id = :w"}, "");
        row("administrator: deletes an operation with records", kAdministrator,
            {"delete from accounts_dep.oper where id = :o"}, "23503");
        row("administrator: deletes an operation without records", kAdministrator,
            {"delete from accounts_dep.oper where id = :o2"}, "");
        row("administrator: deletes an operation type with records", kAdministrator,
            {"delete from accounts_dep.vid_oper where id = :t"}, "23503");
        row("administrator: deletes a product with records", kAdministrator,
            {"delete from cmn_gds_and_srv.gds_and_srv where id = :i"}, "23503");
        // A new number would leave the records pointing at nothing, so it is refused as a delete
        // is. It is not carried over into the records either.
        row("administrator: renumbers an operation with records", kAdministrator,
            {"update accounts_dep.oper set id = 999 where id = :o"}, "23503");
        row("administrator: renumbers an operation type without records", kAdministrator,
            {"update accounts_dep.vid_oper set id = 999, vid = 'Другая' where id = :t2"}, "");
        row("administrator: renumbers an operation type with records", kAdministrator,
            {"update accounts_dep.vid_oper set id = 999 where id = :t"}, "23503");
        row("administrator: changes the number of a worker with records", kAdministrator,
            {"update cmn_contractor.person set s_code = '999' where id = :w1"}, "23503");
        // The name is free to change while records exist, unlike the id and the s_code, whose
        // changes are refused with 23503.
        row("administrator: renames a worker with records", kAdministrator,
            {"update accounts_dep.person set fio = 'Рабочий первый' where id = :w1"}, "");
        row("administrator: renumbers a product with records", kAdministrator,
            {"update cmn_gds_and_srv.gds_and_srv set id = 999 where id = :i"}, "23503");
        row("administrator: deletes it as the products list shows it", kAdministrator,
            {"delete from accounts_dep.izdel where id = :i"}, "23503");
    }
    void toolWrites() {
        QFETCH(QString, groupRole);
        QFETCH(QStringList, statements);
        QFETCH(QString, state);
        // The order of these declarations matters at the end of the test: objects are destroyed in
        // reverse, so the tool's connection goes first, then the user, then the database.
        TestDatabase db;
        const RuleFloor floor(db);
        WorkstationUser user(groupRole);
        auto tool = toolConnection(user, db, QStringLiteral("tool"));
        // Taken after the user and the connection are set up, so that a difference found later
        // comes from the statements alone.
        const QMap<QString, QString> before = databaseContents(db);
        QCOMPARE(stateOf(*tool, statements, floor.params()), state);
        const QMap<QString, QString> after = databaseContents(db);
        // An empty state is not enough. A statement that matches no row also runs without an
        // error, and a "written" case would then pass without having written anything.
        if (state.isEmpty())
            QVERIFY(after != before);
        else
            QVERIFY2(after == before, qPrintable(changedTables(before, after).join(", ")));
    }

    // The owner's own loads pass the rules that need other rows (an import of months
    // priced by older norms), but not the constraints.
    void ownerLoads_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("state");
        // The floor's norms give 7, so a workstation user would get PW001 for this price of 5.
        // RuleFloor itself relies on this exception when it sets the price of its record.
        QTest::newRow("a price of older norms") << insertRecord("5") << "";
        QTest::newRow("an accepted record") << insertRecord("7", 1, "'ok'") << "";
        QTest::newRow("not a number") << insertRecord("'NaN'::float8") << "23514";
        QTest::newRow("minus infinity") << insertRecord("'-Infinity'::float8") << "23514";
        QTest::newRow("more defects than pieces") << insertRecord("7", 1, "'no'", "11") << "23514";
        QTest::newRow("a norm that is no number")
            << QStringLiteral("update accounts_dep.norm set price = 'NaN' where o_id = :o") << "23514";
    }
    void ownerLoads() {
        QFETCH(QString, statement);
        QFETCH(QString, state);
        TestDatabase db;
        const RuleFloor floor(db);
        QCOMPARE(stateOf(db.sql(), {statement}, floor.params()), state);
    }

    // One rule of the price on both sides: the client's final price of a base price and
    // the server's, for many base prices, halves at the fourth decimal among them, come
    // out as the same double.
    void finalPriceAgrees_data() {
        // The base prices are kept as text, so that the client and the server both start from the
        // same digits and each converts them to a double on its own.
        QTest::addColumn<QStringList>("bases");
        QTest::newRow("prices of the floor")
            << QStringList{"7", "0.2", "7.8", "1.5", "0.1", "0.3", "12.34", "1234567.89", "0", "0.0001"};
        // Such decimals have no exact double: 0.12345 is stored a little above or below the half.
        // The order of multiplying and rounding then decides the last digit, which is where two
        // versions of the rule would drift apart. 0.00004999999 lies just under a half and checks
        // the other side.
        QTest::newRow("halves and near halves at the fourth decimal")
            << QStringList{"0.12345", "0.00135",    "2.71825",   "10.00015",   "0.00005", "1.23455",      "0.00025",
                           "5.55555", "0.04166625", "0.0416665", "0.06944375", "3.33335", "0.00004999999"};
        QTest::newRow("sums of binary fractions")
            << QStringList{"0.30000000000000004", "8.3999999999999995", "0.7000000000000001", "1e-5", "123456.78905"};
        QStringList halves, random;
        // A fixed seed gives the same 400 bases on each run, so a difference found once can be
        // found again.
        QRandomGenerator generator(20261220);
        for (int i = 0; i < 400; ++i) {
            // Five decimals ending in 5: a half at the fourth decimal before the factors.
            halves.append(QString::number(generator.bounded(1, 2000000) * 10 + 5) + "e-5");
            // 17 significant digits are enough to bring any double back unchanged from its text.
            // Fewer could hand both sides a neighbouring value.
            random.append(QString::number(generator.generateDouble() * 5000, 'g', 17));
        }
        QTest::newRow("halves of five decimals") << halves;
        QTest::newRow("doubles of every kind") << random;
    }
    void finalPriceAgrees() {
        QFETCH(QStringList, bases);
        TestDatabase db;
        // The bases travel as one parameter joined by spaces, which none of the texts contains.
        // The query crosses each base with two kinds of day and four shifts, so 10 bases give 80
        // rows; the ordinality keeps them in the order of the list.
        QSqlQuery server = db.sql().exec(
            QStringLiteral("select b.base, d.day_off, s.shift,"
                           " accounts_dep.final_price(b.base::float8, d.day_off, s.shift)::text"
                           " from unnest(string_to_array(:bases, ' ')) with ordinality as b(base, n),"
                           " (values (false), (true)) as d(day_off), generate_series(1, 4) as s(shift)"
                           " order by b.n, d.day_off, s.shift"),
            {{"bases", bases.join(' ')}}, QStringLiteral("server prices"));
        QStringList differing;
        int compared = 0;
        while (server.next()) {
            const double base = server.value(0).toString().toDouble();
            const bool dayOff = server.value(1).toBool();
            const int shift = server.value(2).toInt();
            // The client rounds to four decimals as a separate step after finalPrice, while the
            // server's final_price is expected to return the rounded value already. Without round4
            // here the two would not be the same quantity.
            const double client = prices::round4(prices::finalPrice(base, dayOff, shift));
            const double onServer = server.value(3).toString().toDouble();
            ++compared;
            // Compared without a tolerance, as the server is strict about the price it is given.
            // The differing cases are gathered instead of stopping at the first, and printed with
            // 17 digits, since a shorter form could show two different doubles as the same text.
            if (client != onServer)
                differing.append(QStringLiteral("%1 %2 shift %3: client %4, server %5")
                                     .arg(server.value(0).toString(), dayOff ? "day off" : "working day")
                                     .arg(shift)
                                     .arg(client, 0, 'g', 17)
                                     .arg(onServer, 0, 'g', 17));
        }
        // Guards against an empty or short answer from the server: with no rows at all the list of
        // differences would be empty too and the test would pass.
        QCOMPARE(compared, bases.size() * 8);
        QCOMPARE(differing, QStringList());
    }

    // A worker's hours of one day and shift: two other clients adding the hours that
    // the day cell just holds no more, at once, cannot both get in.
    void dayCellHoursAtOnce() {
        TestDatabase db;
        const Floor floor(db, 1, 1);
        // 1 365 records of 24 hours (by colour, to keep them apart): 32 760 of 32 767.
        db.exec(QStringLiteral(
                    "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, time, ok, color)"
                    " select :d, 1, :w, :i, :o, 7, 1, 24, 'no', c from generate_series(1, 1365) c"),
                {{"d", kDay}, {"w", floor.workers.at(0)}, {"i", floor.productOf.at(0)}, {"o", floor.operations.at(0)}});
        WorkstationUser user(QString::fromLatin1(kForeman));
        const SqlParams params{
            {"d", kDay}, {"w", floor.workers.at(0)}, {"i", floor.productOf.at(0)}, {"o", floor.operations.at(0)}};
        // The colour keeps the added records apart from the loaded ones, which use colours 1 to
        // 1365; the callers take 5000 and up. The hours are the only value that matters to the
        // limit.
        const auto addHours = [](int hours, int colour) {
            return QStringLiteral(
                       "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, time, ok, color)"
                       " values (:d, 1, :w, :i, :o, 7, 1, %1, 'no', %2)")
                .arg(hours)
                .arg(colour);
        };
        auto first = toolConnection(user, db, QStringLiteral("first"));
        // Atomic because the other thread writes it while this one polls it. The plain string
        // below needs no such care, as it is read only after the join.
        std::atomic<int> secondPid = 0;
        QString secondState = QStringLiteral("not run");
        {
            Transaction firstWrite(*first);
            // 7 hours are left in the cell, so 5 fit and bring the sum to 32 765. The other
            // client's 5 would fit as well if it did not see these: together they would make 32
            // 770.
            first->exec(addHours(5, 5000), params, QStringLiteral("first"));
            // The other client on a thread and a connection of its own.
            std::thread other([&] {
                // Opened inside the thread because Qt allows an SQL connection to be used only by
                // the thread that created it.
                auto second = toolConnection(user, db, QStringLiteral("second"));
                // Published before the insert starts, since the main thread needs the process id
                // to see that this backend is waiting for a lock.
                secondPid = backendPid(*second);
                secondState = stateOf(*second, {addHours(5, 5001)}, params);
            });
            // The first transaction is held open until the second is seen waiting, so the two
            // writes really overlap. A fixed pause could pass with the writes simply made one
            // after the other.
            const bool waited = waitUntil([&] { return secondPid != 0 && waitsForLock(db.sql(), secondPid); });
            // The commit has to come before the join: the other thread waits for the lock of this
            // transaction and would never finish otherwise.
            firstWrite.commit();
            other.join();
            // Checked only after the join. A failed QVERIFY2 returns from the function, and
            // destroying a std::thread that is still joinable ends the whole program.
            QVERIFY2(waited, "the second client never waited for the first");
        }
        // Once the first commit releases the lock, the second client counts the new sum: 32 765 +
        // 5 is over 32 767, so it is refused.
        QCOMPARE(secondState, QStringLiteral("22003"));
        // What is left fits exactly.
        QCOMPARE(stateOf(*first, {addHours(2, 5002)}, params), QString());
        // After the 2 hours above the cell is at 32 767 exactly, and a single hour more is
        // refused.
        QCOMPARE(stateOf(*first, {addHours(1, 5003)}, params), QStringLiteral("22003"));
        QCOMPARE(db.scalar(QStringLiteral("select sum(time) from accounts_dep.smena")).toInt(), 32767);
    }

    // Through the record editor of a foreman's workstation: a price the picker gave is
    // the server's, defects over the quantity are refused first by the editor, and a
    // price the norms no longer give (changed while the editor was open) is told in
    // the editor's own words; nothing is written then.
    void recordEditor_data() {
        QTest::addColumn<double>("base");
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("dayOff");
        QTest::addColumn<QString>("defects");
        QTest::addColumn<QString>("meanwhile");  // what another client does to the norms meanwhile
        QTest::addColumn<QString>("message");    // empty: saved
        const QString defectsOver = QStringLiteral("Брак не может быть больше количества!");
        const QString priceChanged = QStringLiteral("Цены операции изменились! Выберите операцию заново.");
        QTest::newRow("shift 1") << 7.0 << 1 << false << "2" << QString() << QString();
        QTest::newRow("shift 3, rounded from 8.3999…") << 7.0 << 3 << false << "0" << QString() << QString();
        // 0.12345 × 2 × 1.5 = 0.37035, which ends in a half at the fourth decimal, so the editor
        // and the server have to round it the same way for the record to be saved.
        QTest::newRow("overtime on a day off, a half") << 0.12345 << 4 << true << "0" << QString() << QString();
        QTest::newRow("shift 3, a half") << 2.71825 << 3 << false << "0" << QString() << QString();
        QTest::newRow("every piece defective") << 7.0 << 1 << false << "10" << QString() << QString();
        QTest::newRow("more defects than pieces") << 7.0 << 1 << false << "11" << QString() << defectsOver;
        QTest::newRow("the norm changed meanwhile") << 7.0 << 2 << false << "0"
                                                    << "update accounts_dep.norm set price = 7.5" << priceChanged;
        // The norm of price 7 stays in place, yet the picked price is refused: a second, lower
        // norm is enough to make it stale. On this day off and shift, 7 gives 16.8 and 6 gives
        // 14.4.
        QTest::newRow("a lower norm added meanwhile")
            << 7.0 << 3 << true << "0"
            << "insert into accounts_dep.norm (o_id, norma, prize, price) select o_id, 200, 0, 6 from accounts_dep.norm"
            << priceChanged;
    }
    void recordEditor() {
        QFETCH(double, base);
        QFETCH(int, shift);
        QFETCH(bool, dayOff);
        QFETCH(QString, defects);
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        // Declared before the program, so that it is destroyed after it and the login outlives the
        // program's connection.
        WorkstationUser user(QString::fromLatin1(kForeman));
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        // Done as the owner before connectAs, while the table of norms can still be prepared
        // freely. The floor has one operation, so an update without a condition is enough.
        program.db.exec(QStringLiteral("update accounts_dep.norm set price = :p"), {{"p", base}});
        connectAs(user, program.db);
        for (int s = 1; s <= 4; ++s)
            DataModule6->shiftDataset(s).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
        // The main window takes its date from this function. A fixed day keeps the new record on
        // kDay whatever the date of the run.
        Form1->today = [] { return kDay; };
        Form1->show();
        QRadioButton* shifts[] = {Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3, Form1->RadioButton4};
        QTest::mouseClick(shifts[shift - 1], Qt::LeftButton);
        Form1->CBox1->setChecked(dayOff);

        // The function passed in runs while the editor is open, after the price is set and before
        // the record is saved. A change of the norms made there leaves the editor holding a price
        // of the old norms.
        const bool opened = addRecordInEditor(floor, [&] {
            // As the operations list's pick leaves it, with the base price the list shows.
            Form11->FinalPrice = prices::finalPrice(base, dayOff, shift);
            // Cleared first because the typed keys are added to the text that the field already
            // holds.
            Form11->Edit4->clear();
            QTest::keyClicks(Form11->Edit4, defects);
            if (!meanwhile.isEmpty())
                program.db.exec(meanwhile);
        });
        // Without this check an editor that never opened could pass for a refusal: nothing would
        // have been written in that case either.
        QVERIFY(opened);
        if (message.isEmpty()) {
            QCOMPARE(program.messages.texts(), QStringList());
            // Read without a condition: the floor starts without records, so the one just saved is
            // the only row. The expected price is rounded to four decimals, the form in which the
            // server accepts it.
            QCOMPARE(program.db.scalar(QStringLiteral("select cena from accounts_dep.smena")).toDouble(),
                     prices::round4(prices::finalPrice(base, dayOff, shift)));
            QCOMPARE(program.db.scalar(QStringLiteral("select ok from accounts_dep.smena")).toString(), "no");
            QCOMPARE(timeSheetFaults(program.db), QStringList());
        } else {
            QCOMPARE(program.messages.texts(), QStringList{message});
            QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(program.db.scalar(QStringLiteral("select count(*) from accounts_dep.smena")).toInt(), 0);
            // A refused save must not leave a trace in h_tabel either, where a row without its
            // record would count hours that nobody entered.
            QCOMPARE(program.db.scalar(QStringLiteral("select count(*) from accounts_dep.h_tabel")).toInt(), 0);
        }
        Form1->hide();
    }

    // A change at the administrator's workstation that leaves the price, the operation
    // and the shift alone keeps the price fixed at entry, though the norms give another
    // today; picking the operation anew takes today's price.
    void changeKeepsTheEntryPrice_data() {
        QTest::addColumn<bool>("pickAgain");
        QTest::addColumn<double>("price");
        // The record ends with 5.1235, the stored 5.123456 at four decimals. The server has to
        // take that as the price being kept, although the digits differ and the norms give 7.
        QTest::newRow("quantity changed") << false << 5.123456;
        QTest::newRow("operation picked anew") << true << 7.0;
    }
    void changeKeepsTheEntryPrice() {
        QFETCH(bool, pickAgain);
        QFETCH(double, price);
        WorkstationUser user(QString::fromLatin1(kAdministrator));
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        const int record = addRecord(program.db, floor, 0, 0, kDay, 1, 8);
        // Priced by norms of before, with more decimals than the client keeps.
        program.db.exec(QStringLiteral("update accounts_dep.smena set cena = 5.123456 where id = :id"),
                        {{"id", record}});
        connectAs(user, program.db);
        for (int s = 1; s <= 4; ++s)
            DataModule6->shiftDataset(s).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
        Form1->today = [] { return kDay; };
        Form1->show();
        Form1->CBox1->setChecked(false);
        // Makes sure that the grid shows the record before the click on the change button, which
        // acts on the grid's row.
        QCOMPARE(Form1->DBGrid2->model()->rowCount(), 1);
        bool opened = false;
        // Set up before the click, because the click opens a modal window and returns only when
        // that window is closed. The steps inside therefore run in the middle of the click.
        whenModalOpens([&](QWidget* window) {
            opened = window == Form11;
            if (!opened)
                return;
            // When the operation is not picked again, FinalPrice keeps what the editor loaded from
            // the record. That untouched value is what the first case is about.
            if (pickAgain)
                Form11->FinalPrice = prices::finalPrice(7, false, 1);  // as the operations list's pick
            Form11->Edit3->clear();
            QTest::keyClicks(Form11->Edit3, QStringLiteral("12"));
            QTest::mouseClick(Form11->Button1, Qt::LeftButton);
            // A refused save leaves the editor open, and the click that opened it would then never
            // return. Escape closes it, so the case fails at the checks below instead of hanging.
            if (Form11->isVisible())
                QTest::keyClick(Form11, Qt::Key_Escape);
        });
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);  // "Изменить"
        QVERIFY(opened);
        QCOMPARE(program.messages.texts(), QStringList());
        QCOMPARE(program.db.scalar(QStringLiteral("select kol_vo from accounts_dep.smena")).toInt(), 12);
        // The case of picking anew expects 7 as it stands, from 7 × 1 for shift 1 on a working
        // day; the other expects 5.123456 rounded to 5.1235.
        QCOMPARE(program.db.scalar(QStringLiteral("select cena from accounts_dep.smena")).toDouble(),
                 pickAgain ? price : prices::round4(price));
        Form1->hide();
    }

    // A price stored as no number before the server refused such prices (a database
    // whose old rows are not mended yet): the economist's month report is refused,
    // and the message names the record to mend.
    void storedPriceNoNumber_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("button");  // 4 "Отчет по рабочим", 1 detailed, 3 detailed by products
        QTest::newRow("report by workers, NaN") << "NaN" << 4;
        QTest::newRow("detailed report by workers, infinity") << "Infinity" << 1;
        QTest::newRow("detailed report by products, minus infinity") << "-Infinity" << 3;
    }
    void storedPriceNoNumber() {
        QFETCH(QString, price);
        QFETCH(int, button);
        WorkstationUser user(QString::fromLatin1(kEconomist));
        ProgramFixture program;
        const Floor floor(program.db, 2, 1);
        // A good record of the other worker on another day and shift. The message has to pick out
        // the bad one below, not merely the first record of the period.
        addRecord(program.db, floor, 1, 0, kDay, 1, 8);
        const int bad = addRecord(program.db, floor, 0, 0, kDay.addDays(1), 2, 8);
        // The constraint refuses such a value even from the owner, so it is taken off for the one
        // update that plants it.
        program.db.exec(QStringLiteral("alter table accounts_dep.smena drop constraint smena_price_finite"));
        program.db.exec(QStringLiteral("update accounts_dep.smena set cena = :p::float8 where id = :id"),
                        {{"p", price}, {"id", bad}});
        // "Not valid" makes PostgreSQL skip the rows already stored but check new writes, which is
        // the state of a database whose old rows are still to be mended. NaN fails the check as
        // well, since PostgreSQL sorts it above infinity.
        program.db.exec(
            QStringLiteral("alter table accounts_dep.smena add constraint smena_price_finite"
                           " check (cena > '-Infinity' and cena < 'Infinity') not valid"));
        connectAs(user, program.db);
        Form18->show();
        Form18->DTPicker1->setDate(QDate(2026, 3, 1));
        Form18->DTPicker2->setDate(QDate(2026, 4, 1));
        // Indexed by the button numbers of the data table, so places 0 and 2 are empty. A new case
        // may only use 1, 3 or 4.
        QPushButton* buttons[] = {nullptr, Form18->Button1, nullptr, Form18->Button3, Form18->Button4};
        QTest::mouseClick(buttons[button], Qt::LeftButton);
        // One bad record gives one message; the refusal is not repeated or followed by a second
        // error.
        QCOMPARE(program.messages.shown().size(), 1);
        const QString text = program.messages.last().text;
        QVERIFY2(text.contains(QStringLiteral("не является числом")), qPrintable(text));
        // The id, the date, the shift and the worker all have to match the record planted above:
        // kDay plus one day, shift 2, worker index 0.
        QVERIFY2(text.contains(QStringLiteral("в записи №%1 от 11.03.2026, смена 2, Рабочий 1").arg(bad)),
                 qPrintable(text));
        Form18->hide();
    }

    // Through the reference lists of the administrator's workstation: a worker, an
    // operation type or an operation that records name is not deleted, and the list
    // says why; one that no record names is deleted as before.
    void listDeletes_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("message");
        QTest::newRow("worker with records")
            << "workers" << true << "Работник используется в записях, удаление невозможно!";
        QTest::newRow("worker without records") << "workers" << false << "";
        QTest::newRow("operation type with records")
            << "types" << true << "Вид операции используется в записях, удаление невозможно!";
        QTest::newRow("operation type without records") << "types" << false << "";
        QTest::newRow("operation with records")
            << "operations" << true << "Операция используется в записях, удаление невозможно!";
        QTest::newRow("operation without records") << "operations" << false << "";
    }
    void listDeletes() {
        QFETCH(QString, list);
        QFETCH(bool, named);
        QFETCH(QString, message);
        WorkstationUser user(QString::fromLatin1(kAdministrator));
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        // One record is enough for the three lists, as it names the worker and the operation, and
        // through the operation its type.
        if (named)
            addRecord(program.db, floor, 0, 0, kDay, 1, 8);
        connectAs(user, program.db);
        // The casts give the three windows their common base type, which the conditional operator
        // needs. The query below follows the same order of choice, and a new list has to be added
        // to both.
        ReferenceList* window = list == "workers" ? static_cast<ReferenceList*>(Form5)
            : list == "types"                     ? static_cast<ReferenceList*>(Form8)
                                                  : static_cast<ReferenceList*>(Form4);
        const QString count = list == "workers" ? "select count(*) from accounts_dep.person"
            : list == "types"                   ? "select count(*) from accounts_dep.vid_oper"
                                                : "select count(*) from accounts_dep.oper";
        list_openers::openFromMenu(window);
        const int rows = window->dataset().recordCount();
        // The floor has one worker and one operation, so the list holds a single row and the
        // delete button can act on no other.
        QCOMPARE(rows, 1);
        const QMap<QString, QString> before = databaseContents(program.db);
        QTest::mouseClick(window->Button3, Qt::LeftButton);  // "Удалить", answered Yes
        // The confirmation is itself recorded as the first message, so the checks below look past
        // it.
        QCOMPARE(program.messages.shown().first().caption, QStringLiteral("Удаление"));
        if (named) {
            // Exactly one message follows the confirmation. A second one, such as a raw server
            // error after the list's own, would fail the comparison.
            QCOMPARE(program.messages.texts().mid(1), QStringList{message});
            QCOMPARE(program.messages.last().caption, QStringLiteral("Ошибка"));
            QCOMPARE(window->dataset().recordCount(), 1);
            QVERIFY2(databaseContents(program.db) == before,
                     qPrintable(changedTables(before, databaseContents(program.db)).join(", ")));
            // The server refuses it also when a record came in after the list's check.
        } else {
            QCOMPARE(program.messages.texts().size(), 1);
            QCOMPARE(window->dataset().recordCount(), 0);
            // Counted through the owner's connection, so that a row gone only from the window's
            // dataset does not pass for a deleted one.
            QCOMPARE(program.db.scalar(count).toInt(), 0);
        }
        list_openers::closeAfter(window);
    }
};

// The forms are widgets and need a QApplication, which this macro creates when Qt Widgets is in
// use. The moc output is included after it because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_MAIN(PayRulesTest)
#include "tst_pay_rules.moc"

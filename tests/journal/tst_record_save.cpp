/*
 * Exercises record_save::save against a test database and checks three things after a call: the
 * outcome it reports, the rows in smena and the hours in the day cell of h_tabel. TwoRecords
 * inserts the worker, product and operations that a record refers to, so it has to be built on the
 * fixture's database before the first save. Calls with no id add a record, and calls with an id
 * change that one. The tests also check that no transaction stays open, whether the save was
 * accepted or refused.
 */
#include "core/data_module.h"
#include "core/dataset.h"
#include "journal/record_save.h"
#include "program_fixture.h"

#include <QtTest>

using namespace testing;

// Lets QTest::addColumn and QFETCH carry the outcome as a typed value in the data table.
Q_DECLARE_METATYPE(record_save::Outcome)

namespace {

const QDate kDay(2024, 3, 12);

// Two records of one worker on one day and shift: assembly (8 hours) and painting
// in colour 3 (2 hours), written through the save itself.
struct TwoRecords {
    explicit TwoRecords(TestDatabase& db) {
        worker = db.scalar("insert into cmn_contractor.person (s_caption) values ('Иванов И.И.') returning id").toInt();
        product = db.scalar("insert into cmn_gds_and_srv.gds_and_srv (s_caption) values ('СТ-100') returning id").toInt();
        assembly = operation(db, QStringLiteral("Сборка"));
        painting = operation(db, QStringLiteral("Покраска"));
    }
    int operation(TestDatabase& db, const QString& type) const {
        const int typeId = db.scalar("insert into accounts_dep.vid_oper (vid) values (:v) returning id", {{"v", type}}).toInt();
        return db.scalar("insert into accounts_dep.oper (vid, naimen, i_id) values (:v, 0, :i) returning id",
                         {{"v", typeId}, {"i", product}})
            .toInt();
    }
    // Worker, product, date, shift, price and quantity are fixed, so records differ just in
    // operation, colour and hours, and their hours add up in one day cell.
    record_save::Record record(int operationId, int colour, int hours) const {
        record_save::Record r;
        r.workerId = worker;
        r.productId = product;
        r.operationId = operationId;
        r.price = 7;
        r.quantity = 10;
        r.colour = colour;
        r.hours = hours;
        r.date = kDay;
        r.shift = 1;
        return r;
    }
    int worker;
    int product;
    int assembly;
    int painting;
};

// Relies on the operation having a single record, which holds when the tests call it: before the
// save under test.
int recordId(TestDatabase& db, int operationId) {
    return db.scalar("select id from accounts_dep.smena where o_id = :o", {{"o", operationId}}).toInt();
}

int dayHours(TestDatabase& db) {
    // The day picks the column: the 12th reads d12. One worker on one shift means one row to read.
    return db.scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel where smena = 1").arg(kDay.day())).toInt();
}

}  // namespace

// The save looks for a duplicate inside its own transaction and says what it found:
// a refused save writes neither a record nor an hour.
class RecordSaveTest : public QObject {
    Q_OBJECT
private slots:
    void outcome_data() {
        QTest::addColumn<bool>("changing");   // change the assembly record, else add one
        QTest::addColumn<bool>("toPainting"); // the values are the painting's, else the assembly's
        QTest::addColumn<int>("colour");
        QTest::addColumn<record_save::Outcome>("outcome");
        QTest::addColumn<int>("hours");       // the day cell afterwards
        // The new values have 5 hours where the stored assembly has 8, yet they count as a
        // duplicate: hours do not tell records apart. Colour does, as the next row shows, where 10
        // + 5 gives 15.
        QTest::newRow("add: same as a record") << false << false << 0 << record_save::Outcome::Duplicate << 10;
        QTest::newRow("add: another colour") << false << true << 4 << record_save::Outcome::Saved << 15;
        // A record is no duplicate of itself. Its 8 hours become 5, and with the painting's 2 the
        // cell holds 7.
        QTest::newRow("change: to itself") << true << false << 0 << record_save::Outcome::Saved << 7;
        QTest::newRow("change: into the other record") << true << true << 3 << record_save::Outcome::Duplicate << 10;
        QTest::newRow("change: into a new colour") << true << true << 5 << record_save::Outcome::Saved << 7;
    }
    void outcome() {
        QFETCH(bool, changing);
        QFETCH(bool, toPainting);
        QFETCH(int, colour);
        QFETCH(record_save::Outcome, outcome);
        QFETCH(int, hours);
        ProgramFixture program;
        TwoRecords floor(program.db);
        Command smenaIU(DataModule6->ADO_DB, QStringLiteral("SmenaIU"));
        QCOMPARE(record_save::save(*DataModule6, smenaIU, floor.record(floor.assembly, 0, 8), std::nullopt),
                 record_save::Outcome::Saved);
        QCOMPARE(record_save::save(*DataModule6, smenaIU, floor.record(floor.painting, 3, 2), std::nullopt),
                 record_save::Outcome::Saved);
        QCOMPARE(dayHours(program.db), 10);

        // A change targets the assembly record in each case, even when the new values are the
        // painting's.
        const std::optional<int> changed = changing ? std::optional(recordId(program.db, floor.assembly)) : std::nullopt;
        const record_save::Record values = floor.record(toPainting ? floor.painting : floor.assembly, colour, 5);
        QCOMPARE(record_save::save(*DataModule6, smenaIU, values, changed), outcome);

        QCOMPARE(dayHours(program.db), hours);
        const int records = program.db.scalar("select count(*) from accounts_dep.smena").toInt();
        QCOMPARE(records, changing || outcome == record_save::Outcome::Duplicate ? 2 : 3);
        QVERIFY(!DataModule6->ADO_DB.inTransaction());
    }

    // A change of a record another client deleted meanwhile says so and writes nothing.
    void changeOfADeletedRecord() {
        ProgramFixture program;
        TwoRecords floor(program.db);
        Command smenaIU(DataModule6->ADO_DB, QStringLiteral("SmenaIU"));
        QCOMPARE(record_save::save(*DataModule6, smenaIU, floor.record(floor.assembly, 0, 8), std::nullopt),
                 record_save::Outcome::Saved);
        const int id = recordId(program.db, floor.assembly);
        // Deleting by SQL leaves the day cell at 8. A save that recomputed it would not leave 8
        // there, so the cell shows whether anything was written.
        program.db.exec("delete from accounts_dep.smena where id = :id", {{"id", id}});
        QCOMPARE(record_save::save(*DataModule6, smenaIU, floor.record(floor.painting, 1, 3), id),
                 record_save::Outcome::RecordGone);
        QCOMPARE(program.db.scalar("select count(*) from accounts_dep.smena").toInt(), 0);
        QCOMPARE(dayHours(program.db), 8);
        QVERIFY(!DataModule6->ADO_DB.inTransaction());
    }
};

QTEST_MAIN(RecordSaveTest)
#include "tst_record_save.moc"

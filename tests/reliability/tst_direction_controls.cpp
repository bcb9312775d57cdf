/*
 * Stores a worker's name with a direction character inside and follows it to three places: the
 * worker list, the journal and the PDF report by workers. Each data row brings one character, and
 * shownNotObeyed compares what each place shows with a single expected text. The economist's code
 * has to be in the settings before the report is run with it.
 */
#include "app/access_codes.h"
#include "core/data_grid.h"
#include "core/settings.h"
#include "windows/forms.h"
#include "floor_rows.h"
#include "headless_run.h"
#include "linux_tools.h"
#include "journal/shift_journal.h"
#include "program_fixture.h"
#include "reference/worker_list.h"
#include "../reference/list_openers.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QtTest>

using namespace testing;
using namespace reliability;

namespace {

const QDate kDay(2024, 3, 12);
const QString kEconomistCode = QStringLiteral("qazwsx");

// The static hash is computed once and shared by all data rows. sync() writes the settings out at
// once, so they are in place before the report run starts.
void storeEconomistCode() {
    static const QString hash = app::codes::hash(kEconomistCode);
    app::settings::store().setValue(QStringLiteral("codes/economist"), hash);
    app::settings::store().sync();
}

// The texts a grid shows in a column, row by row.
QStringList shownColumn(DataGrid* grid, const QString& title) {
    QAbstractItemModel* model = grid->model();
    // A title that no column has leaves -1, and the row loop then never runs. The caller gets an
    // empty list and its comparison fails, instead of passing on another column's texts.
    int column = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == title)
            column = c;
    QStringList texts;
    for (int row = 0; column >= 0 && row < model->rowCount(); ++row)
        texts.append(model->index(row, column).data().toString());
    return texts;
}

}  // namespace

// A name stored by another client with a character that steers the text's direction
// (a right-to-left override turns "Иванов" into "вонавИ" on the screen): the grids and
// the printed reports show such a character as U+FFFD and the name in its stored order.
class DirectionControlsTest : public QObject {
    Q_OBJECT
private slots:
    void shownNotObeyed_data() {
        // The characters below each fit one UTF-16 unit, so a QChar holds them and one U+FFFD
        // takes the place of one character.
        QTest::addColumn<QChar>("control");
        QTest::newRow("right-to-left override") << QChar(0x202e);
        QTest::newRow("right-to-left embedding") << QChar(0x202b);
        QTest::newRow("right-to-left isolate") << QChar(0x2067);
        QTest::newRow("right-to-left mark") << QChar(0x200f);
    }
    void shownNotObeyed() {
        // The report can be checked only through pdftotext, so without it the whole row is
        // skipped, the grids included.
        SKIP_WITHOUT_LINUX_TOOLS("pdftotext");
        QFETCH(QChar, control);
        ProgramFixture program;
        const Floor floor(program.db, 1, 1);
        const QString stored = QStringLiteral("Иванов") + control + QStringLiteral("Петр");
        const QString shown = QStringLiteral("Иванов") + QChar(QChar::ReplacementCharacter) + QStringLiteral("Петр");
        // Written with a direct update, past the worker editor, so the name reaches the table with
        // the character still in it.
        program.db.exec(QStringLiteral("update cmn_contractor.person set s_caption = :n where id = :id"),
                        {{QStringLiteral("n"), stored}, {QStringLiteral("id"), floor.workers.at(0)}});
        // The journal and the report list records, so the worker needs one to appear there.
        addRecord(program.db, floor, 0, 0, kDay, 1, 8);

        // The worker list.
        list_openers::openFromMenu(Form5);
        QCOMPARE(shownColumn(Form5->DBGrid1, QStringLiteral("ФИО")), QStringList{shown});
        list_openers::closeAfter(Form5);

        // The journal.
        Form1->today = [] { return kDay; };
        Form1->show();
        Form1->CBox1->setChecked(false);
        QTest::mouseClick(Form1->RadioButton1, Qt::LeftButton);
        QCOMPARE(shownColumn(Form1->DBGrid2, QStringLiteral("Фамилия И.О.")), QStringList{shown});
        Form1->hide();

        // The printed report by workers.
        storeEconomistCode();
        const QString out = program.dir.filePath(QStringLiteral("workers.pdf"));
        // The range from 1 March to 1 April 2024 takes in kDay, 12 March, the day of the record.
        const HeadlessOutcome outcome = runHeadless(
            program, kEconomistCode,
            {QStringLiteral("--report=workers"), QStringLiteral("--out=") + out, QStringLiteral("--from=2024-03-01"),
             QStringLiteral("--to=2024-04-01")});
        // The status is checked before the PDF is read, so a failed run reports its own errors
        // rather than a missing text.
        QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
        const QString text = pdfText(out);
        QVERIFY2(text.contains(shown), qPrintable(text));
    }
};

QTEST_MAIN(DirectionControlsTest)
#include "tst_direction_controls.moc"

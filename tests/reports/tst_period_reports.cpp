#include "windows/forms.h"
#include "core/connection.h"
#include "program_fixture.h"
#include "report_floor.h"
#include "report_lines.h"
#include "reports/report_engine/report_preview.h"
#include "reports/detailed_products_report.h"
#include "reports/detailed_workers_report.h"
#include "reports/period_reports.h"
#include "reports/products_report.h"
#include "reports/report_query.h"
#include "reports/reports_window.h"
#include "reports/workers_report.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace report_floor;

namespace {

// A sum a band prints: its item, the amount per record (SQL over s, o, i) and its mask.
struct Sum {
    QString item;
    QString amount;
    QString mask;
};

// What the checks need to know of a report: its button, its title, the group whose
// sums are checked (its header band and item, the SQL grouping and order), that
// group's footer sums and the grand totals.
struct ReportCheck {
    QString button;
    QString title;
    bool byWorker;
    QString groupBand;
    QString groupItem;
    QString groupBy;
    QString groupOrder;
    QString footerBand;
    QList<Sum> groupSums;
    QList<Sum> totals;
};

const QString kGood = QStringLiteral("(s.kol_vo - s.brak)");
const QString kPay = QStringLiteral("(s.kol_vo - s.brak) * s.cena::numeric");

ReportCheck checkOf(const QString& button) {
    const QString byWorker = QStringLiteral("s.w_id, p.s_caption");
    const QString workerOrder = QStringLiteral("p.s_caption, s.w_id");
    if (button == "Button4")
        return {button, "   Отчет по рабочим за период с ", true, "QRGroup2", "fio", byWorker, workerOrder, "QRBand4",
                {{"summa", "sum(" + kPay + ")", "#0.00"}},
                {{"summa", "sum(" + kPay + ")", "#0.00"}}};
    if (button == "Button2")
        return {button, "   Отчет по продукции за период с ", false, "QRGroup3", "nom", "i.nom", "i.nom", "QRBand3",
                {{"mass", "sum(i.massa * " + kGood + ")", ""}, {"kolvo", "sum(" + kGood + ")", ""}},
                {{"mass", "sum(i.massa * " + kGood + ")", "#0"}, {"kolvo", "sum(" + kGood + ")", ""}}};
    if (button == "Button1")
        return {button, "   Детальный отчет по рабочим за период с ", true, "QRGroup3", "fio", byWorker, workerOrder,
                "QRBand3",
                {{"brk", "sum(s.brak)", ""}, {"kolvo", "sum(s.kol_vo)", ""}, {"summa", "sum(" + kPay + ")", "#0.00"}},
                {{"brk", "sum(s.brak)", ""}, {"kolvo", "sum(s.kol_vo)", ""}, {"summa", "sum(" + kPay + ")", "#0.00"}}};
    return {button, "   Детальный отчет по продукции за период с ", false, "QRGroup3", "nom", "i.nom", "i.nom", "QRBand3",
            {{"brk", "sum(s.brak)", ""}, {"mass", "sum(i.massa * s.kol_vo)", "#0.00"}, {"kolvo", "sum(s.kol_vo)", ""},
             {"summa", "sum(" + kPay + ")", "#0.00"}},
            {{"brk", "sum(s.brak)", ""}, {"mass", "sum(i.massa * s.kol_vo)", ""}, {"kolvo", "sum(s.kol_vo)", ""},
             {"summa", "sum(" + kPay + ")", "#0.00"}}};
}

const QStringList kButtons{"Button4", "Button2", "Button1", "Button3"};

// Types a date into a picker as a person does: the day section selected, then the
// digits of day, month and year, each section passing on to the next when full.
void typeDate(QDateEdit* picker, const QDate& date) {
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, date.toString(QStringLiteral("ddMMyyyy")));
    QCOMPARE(picker->date(), date);
}

// The reports window as the user has it in front of him.
void openReportsWindow() {
    Form18->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form18));
}

void choosePeriod(const QDate& from, const QDate& to) {
    openReportsWindow();
    typeDate(Form18->DTPicker1, from);
    typeDate(Form18->DTPicker2, to);
}

void chooseKind(int entry) {
    auto* radio = Form18->RadioGroup1->findChildren<QRadioButton*>().at(entry);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
    QVERIFY(radio->isChecked());
}

// Clicks a report button and reads the report its preview shows.
report::Document preview(const QString& button) {
    report::Document shown;
    bool opened = false;
    testing::whenModalOpens([&](QWidget* window) {
        if (auto* dialog = qobject_cast<report::PreviewDialog*>(window)) {
            shown = dialog->document();
            opened = true;
        }
        window->close();
    });
    QTest::mouseClick(Form18->findChild<QPushButton*>(button), Qt::LeftButton);
    if (!opened)
        qWarning("no report preview opened for %s", qPrintable(button));
    return shown;
}

QString kindText(int entry) {
    return entry == 1 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки");
}

}  // namespace

class TestPeriodReports : public QObject {
    Q_OBJECT
private slots:
    void groupAndTotalSums_data();
    void groupAndTotalSums();
    void oneLinePerWorkerProductAndOperation();
    void namesakesKeepTheirOwnGroups_data();
    void namesakesKeepTheirOwnGroups();
    void colours_data();
    void colours();
    void emptyPeriod_data();
    void emptyPeriod();
    void largeResultsComeAsOneStatementGivesThem_data();
    void largeResultsComeAsOneStatementGivesThem();
};

void TestPeriodReports::groupAndTotalSums_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    for (const QString& button : kButtons) {
        QTest::addRow("%s, March, all", qPrintable(button)) << button << 0 << kMarch << kApril;
        QTest::addRow("%s, March, finished goods", qPrintable(button)) << button << 1 << kMarch << kApril;
        QTest::addRow("%s, March, blanks", qPrintable(button)) << button << 2 << kMarch << kApril;
        // The record on 1 April belongs to the period that starts that day.
        QTest::addRow("%s, 1 April", qPrintable(button)) << button << 0 << kApril << kApril.addDays(1);
    }
}

// Every group sum and grand total equals the sum over the same records, and a kind
// that is filtered out leaves no trace: no line, no group, nothing in any sum.
void TestPeriodReports::groupAndTotalSums() {
    QFETCH(QString, button);
    QFETCH(int, entry);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    testing::ProgramFixture program;
    arrange(program.db);
    choosePeriod(from, to);
    chooseKind(entry);
    const ReportCheck check = checkOf(button);
    const QList<ReportLine> lines = reportLines(preview(button));
    QVERIFY(!lines.isEmpty());
    // The query is open only while the report is made; the hourglass is gone.
    for (const Dataset* query : {&Form16->t_Report, &Form17->t_Report, &Form20->w_Report, &Form21->i_Report})
        QVERIFY(!query->isOpen());
    QVERIFY(!QApplication::overrideCursor());

    QCOMPARE(linesOf(lines, "QRGroup1").first()["QRLabel1"],
             check.title + from.toString("dd.MM.yyyy") + " по " + to.toString("dd.MM.yyyy"));

    const QString records = recordsOf(from, to, entry - 1, check.byWorker);
    const QString grouped = " group by " + check.groupBy + " order by " + check.groupOrder;
    const QString display = check.byWorker ? QStringLiteral("p.s_caption") : QStringLiteral("i.nom");
    QCOMPARE(textsOf(lines, check.groupBand, check.groupItem), column(program.db, "select " + display + records + grouped));
    for (const Sum& sum : check.groupSums)
        QCOMPARE(textsOf(lines, check.footerBand, sum.item),
                 column(program.db, "select " + printed(sum.amount, sum.mask) + records + grouped));
    for (const Sum& sum : check.totals)
        QCOMPARE(textsOf(lines, "QRBand2", sum.item),
                 column(program.db, "select " + printed(sum.amount, sum.mask) + records));
    QCOMPARE(textsOf(lines, "QRBand2", "Total"), QStringList{"Итого:"});

    if (entry > 0)
        for (const QString& kind : textsOf(lines, "QRBand5", "kind"))
            QCOMPARE(kind, kindText(entry));
}

// Records of one worker with the same product, operation type, kind and colour over
// many days make one line; a second product makes a second group with its own sums.
void TestPeriodReports::oneLinePerWorkerProductAndOperation() {
    testing::ProgramFixture program;
    arrange(program.db);
    choosePeriod(kMarch, kApril);
    const QList<ReportLine> lines = reportLines(preview("Button4"));

    // Иванов И.И. comes first: his product groups and lines up to his footer.
    QList<ReportLine> ivanov;
    for (const ReportLine& line : lines.mid(1)) {
        if (line.band == "QRGroup1" || line.band == "QRChildBand1")
            continue;
        ivanov.append(line);
        if (line.band == "QRBand4")
            break;
    }
    QStringList shown;
    for (const ReportLine& line : ivanov)
        shown.append(line.band + ":" + QStringList(line.texts.values()).join("|"));
    const QString records = recordsOf(kMarch, kApril, -1, true) + " and s.w_id = 1";
    const QStringList bending = column(program.db, "select " + printed("sum" + kGood, "") + "||'|'||"
                                                        + printed("sum(" + kPay + ")", "#0.000") + records
                                                        + " group by i.nom order by i.nom");
    const QStringList pay = column(program.db, "select " + printed("sum(" + kPay + ")", "#0.00") + records);
    QCOMPARE(bending, (QStringList{"32|227,200", "7|23,333"}));
    // Item names in order: kind, kolvo, summa, colour, vid (the line's map is sorted by name).
    QCOMPARE(shown, (QStringList{"QRGroup2:Иванов И.И.", "QRGroup3:Кляммеры",
                                 "QRBand5: |Готовая продукция|32|227,200|Гибка", "QRBand3:" + bending[0],
                                 "QRGroup3:Кронштейны", "QRBand5: |Готовая продукция|7|23,333|Гибка",
                                 "QRBand3:" + bending[1], "QRBand4:" + pay[0]}));
}

void TestPeriodReports::namesakesKeepTheirOwnGroups_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("groupBand");
    QTest::addColumn<QString>("footerBand");
    QTest::newRow("by workers") << "Button4" << "QRGroup2" << "QRBand4";
    QTest::newRow("detailed by workers") << "Button1" << "QRGroup3" << "QRBand3";
}

// Two workers who share a name are two workers: two groups, each with its own pay.
void TestPeriodReports::namesakesKeepTheirOwnGroups() {
    QFETCH(QString, button);
    QFETCH(QString, groupBand);
    QFETCH(QString, footerBand);
    testing::ProgramFixture program;
    arrange(program.db);
    choosePeriod(kMarch, kApril);
    const QList<ReportLine> lines = reportLines(preview(button));
    QCOMPARE(textsOf(lines, groupBand, "fio"),
             (QStringList{"Иванов И.И.", "Петров П.П.", "Сидоров С.С.", "Сидоров С.С."}));
    // 3 and 9 pieces at 7.1.
    QCOMPARE(textsOf(lines, footerBand, "summa").mid(2), (QStringList{"21,30", "63,90"}));
}

void TestPeriodReports::colours_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("by workers") << "Button4" << "colour" << QStringList{" (грунт)", " (RAL: 9010)"};
    QTest::newRow("by products") << "Button2" << "colour" << QStringList{" (грунт)", " (RAL: 9010)"};
    QTest::newRow("detailed by workers") << "Button1" << "color" << QStringList{"1", "9010"};
    QTest::newRow("detailed by products") << "Button3" << "color" << QStringList{"1", "9010"};
}

// Петров's paint in primer and in RAL 9010: the summary reports print the colour
// text after the operation type, the detailed ones the colour number; lines without
// colour print a blank or 0.
void TestPeriodReports::colours() {
    QFETCH(QString, button);
    QFETCH(QString, item);
    QFETCH(QStringList, texts);
    testing::ProgramFixture program;
    arrange(program.db);
    choosePeriod(kMarch, kApril);
    QStringList painted;
    QStringList others;
    for (const ReportLine& line : linesOf(reportLines(preview(button)), "QRBand5"))
        (line["vid"] == "Краска порошковая" ? painted : others).append(line[item]);
    QCOMPARE(painted, texts);
    QVERIFY(!others.isEmpty());
    for (const QString& none : others)
        QCOMPARE(none, item == "colour" ? QStringLiteral(" ") : QStringLiteral("0"));
}

void TestPeriodReports::emptyPeriod_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("totals");
    QTest::newRow("by workers") << "Button4" << QStringList{"0,00"};
    QTest::newRow("by products") << "Button2" << QStringList{"0", "0"};
    QTest::newRow("detailed by workers") << "Button1" << QStringList{"0", "0", "0,00"};
    QTest::newRow("detailed by products") << "Button3" << QStringList{"0", "0", "0", "0,00"};
}

// Both pickers on 1 April: the record of that day is not in the period, which is
// empty; the report still prints its header, "Итого:" and the page number.
void TestPeriodReports::emptyPeriod() {
    QFETCH(QString, button);
    QFETCH(QStringList, totals);
    testing::ProgramFixture program;
    arrange(program.db);
    choosePeriod(kApril, kApril);
    const report::Document document = preview(button);
    QCOMPARE(document.pageCount(), 1);
    const QList<ReportLine> lines = reportLines(document);
    QStringList bands;
    for (const ReportLine& line : lines)
        bands.append(line.band);
    QCOMPARE(bands, (QStringList{"QRGroup1", "QRBand2", "QRBand6"}));
    QCOMPARE(lines[0]["QRLabel1"], checkOf(button).title + "01.04.2023 по 01.04.2023");
    QCOMPARE(lines[1]["Total"], QStringLiteral("Итого:"));
    QStringList printedTotals = QStringList(lines[1].texts.values());
    printedTotals.removeAll("Итого:");
    QCOMPARE(printedTotals.size(), totals.size());
    for (const QString& total : printedTotals)
        QVERIFY2(totals.contains(total), qPrintable(total));
    QCOMPARE(lines[2]["PageNumber"], QStringLiteral("1"));
}

QTEST_MAIN(TestPeriodReports)
void TestPeriodReports::largeResultsComeAsOneStatementGivesThem_data() {
    QTest::addColumn<int>("report");
    QTest::addColumn<bool>("idUnderTwoNames");
    QTest::newRow("by workers") << int(reports::ReportAction::Workers) << false;
    QTest::newRow("by products") << int(reports::ReportAction::Products) << false;
    QTest::newRow("detailed by workers") << int(reports::ReportAction::DetailedWorkers) << false;
    QTest::newRow("detailed by products") << int(reports::ReportAction::DetailedProducts) << false;
    // A worker's code given to a second person: that worker's records come under two
    // names, far apart in the report, and cannot be read in stretches of workers.
    QTest::newRow("by workers, a code under two names") << int(reports::ReportAction::Workers) << true;
    QTest::newRow("detailed by workers, a code under two names") << int(reports::ReportAction::DetailedWorkers) << true;
}

// A result read in stretches (or, where it cannot be cut, through a cursor) gives the
// rows of the one statement, in its order, every value as it gave it; namesakes stay
// in one stretch.
void TestPeriodReports::largeResultsComeAsOneStatementGivesThem() {
    QFETCH(int, report);
    QFETCH(bool, idUnderTwoNames);
    testing::ProgramFixture program;
    arrange(program.db);
    if (idUnderTwoNames)
        program.db.exec("insert into cmn_contractor.person (id, s_caption, s_code) values (5, 'Яковлев Я.Я.', '1')");
    const auto action = static_cast<reports::ReportAction>(report);
    Dataset& query = action == reports::ReportAction::Workers           ? Form16->t_Report
                     : action == reports::ReportAction::Products        ? Form17->t_Report
                     : action == reports::ReportAction::DetailedWorkers ? Form20->w_Report
                                                                        : Form21->i_Report;
    QCOMPARE(query.sql(), reports::queryOf(action));
    reports::setReportPeriod(query, kMarch, kApril);
    const auto whole = reports::fetchReportRows(query, reports::ProductKind::All);
    QVERIFY(whole->rowCount() >= 4);
    // Every result counts as large, and a stretch holds one row.
    reports::setReadLimits(1, 1);
    struct Defaults {
        ~Defaults() { reports::setReadLimits(0, 0); }
    } defaults;
    const QStringList statements = reports::readStatements(query);
    const auto cut = reports::fetchReportRows(query, reports::ProductKind::All);
    // The size estimate, the records' counts, then one statement per stretch; with a
    // code under two names the cursor instead (its plain statement stands for it).
    if (idUnderTwoNames)
        QCOMPARE(statements.size(), 2);
    else
        QVERIFY2(statements.size() >= 4, qPrintable(statements.join(u'\n')));
    QCOMPARE(cut->fields(), whole->fields());
    QCOMPARE(cut->rowCount(), whole->rowCount());
    for (int row = 0; row < whole->rowCount(); ++row)
        for (const QString& field : whole->fields()) {
            const QVariant expected = whole->value(row, field);
            const QVariant got = cut->value(row, field);
            QVERIFY2(got.metaType() == expected.metaType() && got == expected,
                     qPrintable(QStringLiteral("row %1, %2: %3 instead of %4")
                                    .arg(row).arg(field, got.toString(), expected.toString())));
        }
    // Read inside a transaction of the caller's that has run a statement already.
    Transaction outer(query.connection());
    query.connection().exec("select 1", {}, "test");
    QCOMPARE(reports::fetchReportRows(query, reports::ProductKind::All)->rowCount(), whole->rowCount());
}

#include "tst_period_reports.moc"

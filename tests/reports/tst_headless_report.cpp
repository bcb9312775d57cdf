/*
 * Runs the report command with no window and checks what it leaves behind: its status, the text on
 * standard error, and the PDF or workbook it wrote or refused to write. Each test makes a
 * ProgramFixture, fills its database, stores the access codes and only then runs the command,
 * through testing::runHeadless or, in programCommand, as a separate process. Expected totals are
 * computed by SQL over the same records, so they follow the arranged data, and are then looked for
 * in the text read back from the file.
 */
#include "core/settings.h"
#include "headless_run.h"
#include "linux_tools.h"
#include "program_fixture.h"
#include "report_floor.h"
#include "app/headless_report.h"
#include "reports/report_texts.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace report_floor;

namespace {

// The code given to a run decides what it may have: refusals_data expects the foreman to be denied
// the report by workers, and the warehouse to be denied the spreadsheet and blanks.
const QString kEconomist = QStringLiteral("abcdef");
const QString kForeman = QStringLiteral("abcdefg");
const QString kWarehouse = QStringLiteral("abcde");

// The codes of the roles these tests log in with.
void storeCodes() {
    // The qualified name is needed: unqualified, it would find this function, which takes no
    // arguments.
    testing::storeCodes({{"economist", kEconomist}, {"foreman", kForeman}, {"warehouse", kWarehouse}});
}

// The end date is the first day left out, so these options cover 1 to 31 March. It is a
// QStringList so that a test can append it with +, which a bare braced list does not allow.
const QStringList kMarchOptions{"--from=2023-03-01", "--to=2023-04-01"};

}  // namespace

// Qt Test runs each slot as a test, once per row where a slot of the same name ending in _data
// exists, so the two names of a pair must change together.
class TestHeadlessReport : public QObject {
    Q_OBJECT
private slots:
    void printedReports_data();
    void printedReports();
    void productWorkbook();
    void warehouseGetsFinishedGoods();
    void closedPeriodIsSaid_data();
    void closedPeriodIsSaid();
    void refusals_data();
    void refusals();
    void outdatedProgram();
    void priceThatIsNoNumber_data();
    void priceThatIsNoNumber();
    void programCommand_data();
    void programCommand();
};

// The total is kept as an SQL expression, not a number: printed() is given an amount and the mask
// it is shown with, and the test puts the result into a select over the March records. Pay is good
// pieces (made less defects) times price, with two decimals.
void TestHeadlessReport::printedReports_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("total");   // SQL of the grand total's text
    QTest::newRow("workers") << "workers" << "Отчет по рабочим за период с 01.03.2023 по 01.04.2023"
                             << printed("sum((s.kol_vo - s.brak) * s.cena::numeric)", "#0.00");
    // This report totals pieces, not pay, so its mask is empty.
    QTest::newRow("products") << "products" << "Отчет по продукции за период с 01.03.2023 по 01.04.2023"
                              << printed("sum(s.kol_vo - s.brak)", "");
    QTest::newRow("detailed-workers") << "detailed-workers"
                                      << "Детальный отчет по рабочим за период с 01.03.2023 по 01.04.2023"
                                      << printed("sum((s.kol_vo - s.brak) * s.cena::numeric)", "#0.00");
    QTest::newRow("detailed-products") << "detailed-products"
                                       << "Детальный отчет по продукции за период с 01.03.2023 по 01.04.2023"
                                       << printed("sum((s.kol_vo - s.brak) * s.cena::numeric)", "#0.00");
}

// Each report is written as a PDF with its title, groups and totals; a report of the
// same name written before is replaced whole.
void TestHeadlessReport::printedReports() {
    // Stands before the fixture, so a machine without the tools skips the test before any database
    // is prepared.
    SKIP_WITHOUT_LINUX_TOOLS("pdftotext and pdfinfo");
    QFETCH(QString, report);
    QFETCH(QString, title);
    QFETCH(QString, total);
    testing::ProgramFixture program;
    arrange(program.db);
    storeCodes();
    const QString out = program.dir.filePath(report + ".pdf");
    {
        // The inner block ends the QFile's life, which flushes and closes it before the command
        // runs. Left open, its buffered text could reach the disk after the report.
        QFile earlier(out);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier report");
    }
    const testing::HeadlessOutcome outcome = testing::runHeadless(program, kEconomist, QStringList{"--report=" + report, "--out=" + out} + kMarchOptions);
    // Errors are compared before the status: the first failed comparison ends the test, and the
    // message tells more than a number.
    QCOMPARE(outcome.errors, QString());
    QCOMPARE(outcome.status, int(app::ReportWritten));
    const QString text = testing::pdfText(out);
    QVERIFY2(text.contains(title), qPrintable(text));
    // The file's title carries the period too.
    QCOMPARE(testing::pdfTitle(out), title);
    QVERIFY(text.contains("Итого:"));
    // An aggregate without grouping gives one row, hence first(). The -1 takes both kinds of
    // product.
    const QString expectedTotal = column(program.db, "select " + total + recordsOf(kMarch, kApril, -1, false)).first();
    QVERIFY2(text.contains(expectedTotal), qPrintable(expectedTotal + "\n" + text));
    // Matches "workers" and "detailed-workers". Two different workers share this name and each has
    // a group, so the name must appear twice; merged into one group they would show once.
    if (report.contains("workers"))
        QCOMPARE(text.count("Сидоров С.С."), 2);
    // The 1000 pieces of 1 April belong to the next period.
    QVERIFY(!text.contains("1000"));
    // Looks for hidden leftovers of writing, names that start with a dot and the report's name.
    // Without QDir::Hidden such names would not be listed and the check would pass whatever was
    // there.
    QCOMPARE(QDir(program.dir.path()).entryList({"." + report + "*"}, QDir::Files | QDir::Hidden), QStringList());
}

// The spreadsheet report, narrowed to blanks by --kind, which leaves a single data row to compare
// in full.
void TestHeadlessReport::productWorkbook() {
    testing::ProgramFixture program;
    arrange(program.db);
    storeCodes();
    const QString out = program.dir.filePath("products.xlsx");
    // The code is passed with a space on each side and the run must still be accepted, so blanks
    // around a code do not count as part of it.
    const testing::HeadlessOutcome outcome =
        testing::runHeadless(program, " " + kEconomist + " ", QStringList{"--report=excel-products", "--kind=blanks", "--out=" + out}
                                                 + kMarchOptions);
    QCOMPARE(outcome.errors, QString());
    QCOMPARE(outcome.status, int(app::ReportWritten));
    const testing::XlsxBook book(out);
    QVERIFY2(book.ok(), qPrintable(book.error()));
    // The arguments are sheet, row and how many cells to read, all counted from 1; row 1 holds the
    // captions.
    QCOMPARE(book.row(1, 1, 5), (QStringList{"Наименование", "Операция", "Вид продукции", "Коробки", "Кол-во"}));
    // The workbook's title carries its period, as a printed report's does.
    QCOMPARE(book.title(), reports::reportTitle("Отчет по продукции за период с ", kMarch, kApril).trimmed());
    // Петров's 20 pieces of М-2 blanks less 3 defects, a quarter box each.
    QCOMPARE(book.row(1, 2, 5), (QStringList{"Кронштейны", "Гибка", "Заготовки", "4.25", "17"}));
    // row() compares text, which a cell holding "4.25" as a string would satisfy too. This makes
    // sure the boxes are stored as a number that a spreadsheet can add up.
    QVERIFY(book.cell(1, 2, 4).number);
    // Captions and one record: finished goods add no row, and there is no total row below.
    QCOMPARE(book.lastRow(1), 2);
}

// No --kind is given here, so the role alone has to narrow the report to finished goods. Asking
// for blanks outright is refused instead, as refusals_data shows.
void TestHeadlessReport::warehouseGetsFinishedGoods() {
    SKIP_WITHOUT_LINUX_TOOLS("pdftotext");
    testing::ProgramFixture program;
    arrange(program.db);
    storeCodes();
    const QString out = program.dir.filePath("warehouse.pdf");
    const testing::HeadlessOutcome outcome =
        testing::runHeadless(program, kWarehouse, QStringList{"--report=detailed-products", "--out=" + out} + kMarchOptions);
    QCOMPARE(outcome.status, int(app::ReportWritten));
    const QString text = testing::pdfText(out);
    QVERIFY(text.contains("Готовая продукция"));
    QVERIFY(!text.contains("Заготовки"));
    // The 0 selects finished goods where -1 takes both kinds. Comparing the total shows that
    // blanks are gone from the sum as well as from the lines.
    const QString finishedPay = column(program.db, "select " + printed("sum((s.kol_vo - s.brak) * s.cena::numeric)", "#0.00")
                                                       + recordsOf(kMarch, kApril, 0, false)).first();
    QVERIFY2(text.contains(finishedPay), qPrintable(finishedPay + "\n" + text));
}

// The rows move the closing date across the period: none, before it, on its last day, beyond it
// and inside it. Only a date that reaches into the period may produce a notice.
void TestHeadlessReport::closedPeriodIsSaid_data() {
    QTest::addColumn<QString>("closedUntil");   // empty: nothing closed
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("titleNote");
    QTest::newRow("nothing closed") << "" << "" << "";
    // 28 February is the day before the period starts, so every figure in the report can still
    // change and nothing is said.
    QTest::newRow("closed before the period") << "2023-02-28" << "" << "";
    // 31 March closes the whole period although --to names 1 April, because that day is not part
    // of it.
    QTest::newRow("period closed") << "2023-03-31" << "Период закрыт по 31.03.2023: данные отчета больше не изменятся."
                                   << " (период закрыт)";
    // The notice gives the real closing date, 31.05.2023, not the end of the period.
    QTest::newRow("closed beyond the period") << "2023-05-31"
                                              << "Период закрыт по 31.05.2023: данные отчета больше не изменятся."
                                              << " (период закрыт)";
    // Records from 16 March on can still change, so both the notice and the title carry the date
    // up to which the figures are final.
    QTest::newRow("first days closed") << "2023-03-15"
                                       << "Период закрыт по 15.03.2023: данные отчета по эту дату больше не изменятся."
                                       << " (период закрыт по 15.03.2023)";
}

// Whoever reads a report learns whether its figures can still change: the command says
// so on its standard error, and the title band of the report itself.
void TestHeadlessReport::closedPeriodIsSaid() {
    SKIP_WITHOUT_LINUX_TOOLS("pdftotext");
    QFETCH(QString, closedUntil);
    QFETCH(QString, status);
    QFETCH(QString, titleNote);
    testing::ProgramFixture program;
    arrange(program.db);
    storeCodes();
    if (!closedUntil.isEmpty())
        program.db.exec("select accounts_dep.close_period(:until)", {{"until", QDate::fromString(closedUntil, Qt::ISODate)}});
    const QString out = program.dir.filePath("workers.pdf");
    const testing::HeadlessOutcome outcome =
        testing::runHeadless(program, kEconomist, QStringList{"--report=workers", "--out=" + out} + kMarchOptions);
    // A notice on standard error does not mean failure: the status below is still ReportWritten. A
    // caller has to judge success by the status.
    QCOMPARE(outcome.errors, status);
    QCOMPARE(outcome.status, int(app::ReportWritten));
    const QString text = testing::pdfText(out);
    const QString title = "Отчет по рабочим за период с 01.03.2023 по 01.04.2023";
    // The title may be followed by a line break or by more text on its line. The closing bracket
    // in titleNote keeps a fully closed period apart from one closed up to a date.
    QVERIFY2(text.contains(title + titleNote + '\n') || text.contains(title + titleNote + ' '), qPrintable(text));
    // Needed for the rows without a note: the bare title followed by a space would also match a
    // title that has one.
    QCOMPARE(text.contains("период закрыт"), !titleNote.isEmpty());
}

// Three statuses are told apart: AccessRefused when the code or its role does not allow the
// request, RequestRefused when the request itself is wrong, ReportFailed when the file cannot be
// written.
void TestHeadlessReport::refusals_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong code") << "abcdeg" << QStringList{"--report=detailed-products"}
                                << int(app::AccessRefused) << "Введены неверные данные.";
    QTest::newRow("no code") << "" << QStringList{"--report=detailed-products"} << int(app::AccessRefused)
                             << "Введены неверные данные.";
    QTest::newRow("foreman, report by workers") << kForeman << QStringList{"--report=workers"}
                                                << int(app::AccessRefused)
                                                << "Отчет \"Отчет по рабочим\" недоступен по этому коду доступа.";
    QTest::newRow("warehouse, spreadsheet") << kWarehouse << QStringList{"--report=excel-products"}
                                            << int(app::AccessRefused)
                                            << "Отчет \"Excel\" недоступен по этому коду доступа.";
    // The same report without --kind succeeds for this role. A kind it may not see is refused, not
    // quietly replaced by finished goods.
    QTest::newRow("warehouse, blanks") << kWarehouse << QStringList{"--report=detailed-products", "--kind=blanks"}
                                       << int(app::AccessRefused)
                                       << "Вид продукции по этому коду доступа только \"Готовая продукция\".";
    // The report itself is allowed for this code; the unknown option alone stops the run.
    QTest::newRow("unknown option") << kEconomist << QStringList{"--report=workers", "--verbose"}
                                    << int(app::RequestRefused) << "Неизвестный параметр --verbose.";
    QTest::newRow("settings file missing")
        << kEconomist << QStringList{"--settings=/nonexistent/piecework.conf", "--report=workers"}
        << int(app::RequestRefused)
        << "Файл настроек " + QDir::toNativeSeparators("/nonexistent/piecework.conf") + " не найден.";
    QTest::newRow("printed report into a workbook's name")
        << kEconomist << QStringList{"--report=workers", "--out=report.xlsx"} << int(app::RequestRefused)
        << "Файл отчета \"report.xlsx\" должен оканчиваться на .pdf.";
    // The message repeats the file name as it was given but shows the folder as an absolute native
    // path, so the expected text is built through QFileInfo to hold on systems where that adds a
    // drive.
    QTest::newRow("no such folder") << kEconomist << QStringList{"--report=workers", "--out=/nonexistent/dir/r.pdf"}
                                    << int(app::ReportFailed)
                                    << "Не удалось записать отчет в файл /nonexistent/dir/r.pdf: нет папки "
                                           + QDir::toNativeSeparators(QFileInfo("/nonexistent/dir/r.pdf").absolutePath())
                                           + ".";
}

// A refused command says why in the system's words, ends with its status and writes nothing.
void TestHeadlessReport::refusals() {
    QFETCH(QString, code);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, message);
    testing::ProgramFixture program;
    arrange(program.db);
    storeCodes();
    // A file of the report's own kind, which the command would write were it not refused.
    const QString refused =
        program.dir.filePath(options.contains("--report=excel-products") ? "refused.xlsx" : "refused.pdf");
    // Rows that test --out bring their own. Joining the options first allows a search for part of
    // an option, since QStringList::contains matches whole entries only.
    if (!options.join(' ').contains("--out="))
        options << "--out=" + refused;
    const testing::HeadlessOutcome outcome = testing::runHeadless(program, code, options + kMarchOptions);
    QCOMPARE(outcome.errors, message);
    QCOMPARE(outcome.status, status);
    QVERIFY(!QFile::exists(refused));
}

// A version row dated far ahead makes the database newer than the program. No records are arranged
// and no period is given, since the run has to stop at the version.
void TestHeadlessReport::outdatedProgram() {
    testing::ProgramFixture program;
    storeCodes();
    program.db.exec("insert into accounts_dep.ver (d, t) values (20991231, 0)");
    const QString out = program.dir.filePath("late.pdf");
    const testing::HeadlessOutcome outcome = testing::runHeadless(program, kEconomist, {"--report=workers", "--out=" + out});
    QCOMPARE(outcome.errors, QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."));
    QCOMPARE(outcome.status, int(app::ProgramOutdated));
    QVERIFY(!QFile::exists(out));
}

// Three reports by three values make nine rows. The report by products is not among them: its
// total counts pieces, so no price enters it.
void TestHeadlessReport::priceThatIsNoNumber_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("price");
    // A C string fits both uses: the %s of addRow, and the QString columns, for which Qt Test's <<
    // converts it.
    for (const char* report : {"workers", "detailed-workers", "detailed-products"})
        for (const char* price : {"NaN", "Infinity", "-Infinity"})
            QTest::addRow("%s, %s", report, price) << report << price;
}

// A record priced NaN or an infinity (stored by another tool before the server refused
// such prices) would print, yet drop out of its group's total: the report is refused,
// saying why and which record, and nothing is written.
void TestHeadlessReport::priceThatIsNoNumber() {
    QFETCH(QString, report);
    QFETCH(QString, price);
    testing::ProgramFixture program;
    arrange(program.db);
    storeCodes();
    // Stored before the server held prices to numbers: a database whose old rows are
    // not mended yet keeps its constraint unchecked for them.
    program.db.exec("alter table accounts_dep.smena drop constraint smena_price_finite");
    // The price is bound as text and cast by the server, which reads all three words as float8
    // values.
    program.db.exec("update accounts_dep.smena set cena = :price::float8 where data = '2023-03-05'", {{"price", price}});
    // PostgreSQL sorts NaN above Infinity, so the second comparison rejects NaN too. Without "not
    // valid" the statement would check the row just changed and fail.
    program.db.exec(
        "alter table accounts_dep.smena add constraint smena_price_finite"
        " check (cena > '-Infinity' and cena < 'Infinity') not valid");
    // The id is read back, not assumed, because the message must name the record by the number the
    // database gave it.
    const QString id = program.db.scalar("select id from accounts_dep.smena where data = '2023-03-05'").toString();
    const QString out = program.dir.filePath("refused.pdf");
    const testing::HeadlessOutcome outcome = testing::runHeadless(program, kEconomist, QStringList{"--report=" + report, "--out=" + out} + kMarchOptions);
    QCOMPARE(outcome.status, int(app::ReportFailed));
    QVERIFY2(outcome.errors.startsWith("Отчет не построен: Значение «") && outcome.errors.contains("не является числом"),
             qPrintable(outcome.errors));
    // The refusal names the record to mend.
    QVERIFY2(outcome.errors.contains(QStringLiteral("в записи №%1 от 05.03.2023, смена 1, Петров П.П.").arg(id)),
             qPrintable(outcome.errors));
    QVERIFY(!QFile::exists(out));
}

// Covers both ways to pass the code and locales with a decimal comma and a decimal point.
void TestHeadlessReport::programCommand_data() {
    QTest::addColumn<bool>("throughEnvironment");
    QTest::addColumn<QString>("locale");
    QTest::newRow("code on standard input, Russian") << false << "ru_RU.UTF-8";
    QTest::newRow("code in the environment, Russian") << true << "ru_RU.UTF-8";
    QTest::newRow("C locale") << true << "C.UTF-8";
    // Qt knows German (decimal comma) while the C library of the machine lacks it.
    QTest::newRow("a locale the machine does not have") << true << "de_DE.UTF-8";
}

// The program itself, run with no display: the access code from standard input or
// the environment, the report written, nothing on standard error; in whatever locale
// it runs, the total is the records' pay, with that locale's decimal separator.
void TestHeadlessReport::programCommand() {
    SKIP_WITHOUT_LINUX_TOOLS("pdftotext");
    QFETCH(bool, throughEnvironment);
    QFETCH(QString, locale);
    testing::ProgramFixture program;
    arrange(program.db);
    storeCodes();
    // The program is expected one folder above the one that holds this test's binary.
    const QString binary = QCoreApplication::applicationDirPath() + "/../piecework";
    QVERIFY2(QFile::exists(binary), qPrintable(binary));
    const QString out = program.dir.filePath("scheduled.pdf");

    QProcess piecework;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings inherited from the tester's session could give the program a platform or a display,
    // and the run would no longer show that it manages without them.
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    // LC_ALL outranks LANG and the other LC_ variables, so inherited ones cannot mix another
    // locale in.
    environment.insert("LC_ALL", locale);
    environment.insert("LANG", locale);
    environment.remove("LANGUAGE");
    // Qt prints a warning when this variable is unset, and the test demands an empty standard
    // error.
    environment.insert("XDG_RUNTIME_DIR", program.dir.path());
    if (throughEnvironment)
        environment.insert("PIECEWORK_ACCESS_CODE", kEconomist);
    piecework.setProcessEnvironment(environment);
    // The child is a separate process, so it is pointed at the settings file this process uses.
    // The database name and the server follow the options as positional arguments.
    piecework.start(binary, {"--settings=" + app::settings::store().fileName(), "--report=detailed-workers",
                             "--from=2023-03-01", "--to=2023-04-01", "--out=" + out, program.db.name(),
                             testing::serverHost()});
    QVERIFY(piecework.waitForStarted());
    if (!throughEnvironment)
        piecework.write((kEconomist + "\n").toUtf8());
    // Closing the channel sends end of input once the pending code is written, so a program
    // reading standard input cannot wait for more.
    piecework.closeWriteChannel();
    QVERIFY(piecework.waitForFinished(60000));
    QCOMPARE(QString::fromLocal8Bit(piecework.readAllStandardError()).trimmed(), QString());
    QCOMPARE(piecework.exitCode(), 0);
    const QString text = testing::pdfText(out);
    // Drops the encoding, so "ru_RU.UTF-8" becomes "ru_RU", a name QLocale takes.
    const QLocale user(locale.section('.', 0, 0));
    const QString period = QStringLiteral("Детальный отчет по рабочим за период с %1 по %2")
                               .arg(user.toString(QDate(2023, 3, 1), QLocale::ShortFormat),
                                    user.toString(QDate(2023, 4, 1), QLocale::ShortFormat));
    QVERIFY2(text.contains(period), qPrintable(period + "\n" + text));
    QCOMPARE(text.count("Сидоров С.С."), 2);
    const QString pay = column(program.db, "select round(sum((s.kol_vo - s.brak) * s.cena::numeric), 2)::text"
                                               + recordsOf(kMarch, kApril, -1, false)).first();
    // PostgreSQL's text always has a point: 12.50 is looked for as 12,50 in Russian and German and
    // unchanged in the C locale. The copy is needed because replace() alters the string and pay is
    // const.
    const QString shown = QString(pay).replace('.', user.decimalPoint());
    // Other totals may stand between "Итого:" and the pay, but all on one line. The blank before
    // and the blank or end after keep the amount from matching inside a longer number, and
    // escaping keeps a point from matching any character.
    QVERIFY2(text.contains(QRegularExpression("Итого:[^\\n]*\\s" + QRegularExpression::escape(shown) + "(\\s|$)")),
             qPrintable(shown + "\n" + text));
}

// Creates the application object before the tests run, which applicationDirPath() relies on. The
// class is declared in this source file, so its moc output must be included here for Q_OBJECT to
// link.
QTEST_MAIN(TestHeadlessReport)
#include "tst_headless_report.moc"

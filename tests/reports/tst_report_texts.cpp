/*
 * Table-driven tests of the report texts and of the command line that asks for a report without
 * the window. Qt Test runs each _data slot first, then calls the slot of the same name once per
 * row; the QFETCH names and types must match the columns declared there. The checks compare exact
 * Russian texts, the fields of a parsed request or the wording of a refusal. No state passes
 * between rows, and a fixed date is handed in as today, so the results do not depend on the day of
 * the run.
 */
#include "reports/headless_options.h"
#include "reports/report_texts.h"

#include <QtTest>

using reports::HeadlessRequest;
using reports::ProductKind;
using reports::ReportAction;

// Lets addColumn and QFETCH carry the optional through Qt's meta-type system. The macro has to
// stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::optional<ProductKind>)

class TestReportTexts : public QObject {
    Q_OBJECT
private slots:
    void colourTexts_data();
    void colourTexts();
    void kindTexts();
    void titles_data();
    void titles();
    void headlessRequests_data();
    void headlessRequests();
    void refusedRequests_data();
    void refusedRequests();
    void kindOfRole_data();
    void kindOfRole();
};

// The colours need the LL suffix because a row value must have exactly the type of its column; a
// plain 0 would be an int. The texts may be plain literals, as Qt Test turns them into QString.
void TestReportTexts::colourTexts_data() {
    QTest::addColumn<long long>("color");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("sheet");
    // Without a colour the summary text is a single blank, not an empty string, while the sheet
    // text gets nothing after the operation name.
    QTest::newRow("none") << 0LL << " " << "Покраска";
    QTest::newRow("negative counts as none") << -5LL << " " << "Покраска";
    QTest::newRow("primer") << 1LL << " (грунт)" << "Покраска (грунт)";
    QTest::newRow("RAL") << 9010LL << " (RAL: 9010)" << "Покраска (цвет: 9010)";
    // The smallest number treated as a colour number: 1 is primer, so 2 already takes the numbered
    // form. The summary writes "RAL:" where the sheet writes "цвет:".
    QTest::newRow("two digits") << 2LL << " (RAL: 2)" << "Покраска (цвет: 2)";
}

void TestReportTexts::colourTexts() {
    QFETCH(long long, color);
    QFETCH(QString, summary);
    QFETCH(QString, sheet);
    QCOMPARE(reports::summaryColourText(color), summary);
    // The sheet text is the operation name followed by the colour part, so 9010 gives "Покраска"
    // plus " (цвет: 9010)".
    QCOMPARE(reports::sheetOperationText(QStringLiteral("Покраска"), color), sheet);
}

void TestReportTexts::kindTexts() {
    QCOMPARE(reports::productKindText(0), QStringLiteral("Готовая продукция"));
    QCOMPARE(reports::productKindText(1), QStringLiteral("Заготовки"));
}

// Two locales with different short date forms show that the title follows the locale passed in: 1
// March 2023 is 01.03.2023 in Russian and 01.03.23 in German.
void TestReportTexts::titles_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("title");
    QTest::newRow("russian") << QLocale(QLocale::Russian, QLocale::Russia)
                             << "   Отчет по рабочим за период с 01.03.2023 по 01.04.2023";
    QTest::newRow("german") << QLocale(QLocale::German, QLocale::Germany)
                            << "   Отчет по рабочим за период с 01.03.23 по 01.04.23";
}

void TestReportTexts::titles() {
    QFETCH(QLocale, locale);
    QFETCH(QString, title);
    // The caller supplies the whole opening, with its leading blanks and closing blank; the
    // function adds only the two dates and the word between them.
    QCOMPARE(reports::reportTitle(QStringLiteral("   Отчет по рабочим за период с "), QDate(2023, 3, 1),
                                  QDate(2023, 4, 1), locale),
             title);
}

// Each row pairs a valid command line with the request it must give. The report travels as int, so
// the enum needs no meta-type declaration of its own. The end date is the first day after the
// period, and an empty kind means that the option was not given.
void TestReportTexts::headlessRequests_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("report");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<std::optional<ProductKind>>("kind");
    QTest::addColumn<QString>("out");

    // The full set of options, with nothing left to defaults.
    QTest::newRow("all given")
        << QStringList{"--report=detailed-products", "--from=2023-03-01", "--to=2023-04-01", "--kind=blanks",
                       "--out=/tmp/r.pdf"}
        << int(ReportAction::DetailedProducts) << QDate(2023, 3, 1) << QDate(2023, 4, 1)
        << std::optional<ProductKind>(ProductKind::Blanks) << "/tmp/r.pdf";
    // Today is 15 January 2024: the previous month is December 2023.
    QTest::newRow("previous month by default, kind not given")
        << QStringList{"--out=x.xlsx", "--settings=/etc/p.conf", "--report=excel-products"}
        << int(ReportAction::ExcelProducts) << QDate(2023, 12, 1) << QDate(2024, 1, 1)
        << std::optional<ProductKind>() << "x.xlsx";
    // Equal dates are accepted; only a start later than the end is refused, as the "dates swapped"
    // row shows. An explicit --kind=all yields a value, unlike a missing --kind.
    QTest::newRow("same day twice is an empty period")
        << QStringList{"--report=workers", "--from=2023-03-01", "--to=2023-03-01", "--kind=all", "--out=a.pdf"}
        << int(ReportAction::Workers) << QDate(2023, 3, 1) << QDate(2023, 3, 1)
        << std::optional<ProductKind>(ProductKind::All) << "a.pdf";
    // The change log may end in .csv as well as .pdf; the other printed reports accept only .pdf.
    QTest::newRow("change log as a text file")
        << QStringList{"--report=changes", "--from=2023-03-01", "--to=2023-04-01", "--out=changes.csv"}
        << int(ReportAction::Changes) << QDate(2023, 3, 1) << QDate(2023, 4, 1) << std::optional<ProductKind>()
        << "changes.csv";
    // A month becomes its first day and the first day of the next month, so February 2024 ends at
    // 1 March although it has 29 days. The upper-case ending shows that the check ignores case.
    QTest::newRow("a month instead of two dates")
        << QStringList{"--report=workers", "--month=2024-02", "--out=Февраль.PDF"} << int(ReportAction::Workers)
        << QDate(2024, 2, 1) << QDate(2024, 3, 1) << std::optional<ProductKind>() << "Февраль.PDF";
    QTest::newRow("december runs into the next year")
        << QStringList{"--report=changes", "--month=2023-12", "--out=changes.pdf"} << int(ReportAction::Changes)
        << QDate(2023, 12, 1) << QDate(2024, 1, 1) << std::optional<ProductKind>() << "changes.pdf";
    // Only the first equals sign separates name from value, so "--out=a=b.pdf" keeps "a=b.pdf"
    // whole. With no dates given, the period is again the month before the fixed today.
    QTest::newRow("out with an equals sign")
        << QStringList{"--report=products", "--kind=finished", "--out=a=b.pdf"} << int(ReportAction::Products)
        << QDate(2023, 12, 1) << QDate(2024, 1, 1) << std::optional<ProductKind>(ProductKind::Finished) << "a=b.pdf";
}

void TestReportTexts::headlessRequests() {
    QFETCH(QStringList, options);
    QFETCH(int, report);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(std::optional<ProductKind>, kind);
    QFETCH(QString, out);
    // The check that chooses the headless path must agree with the parser: a command line that
    // parses has to be recognised first.
    QVERIFY(reports::asksForHeadlessReport(options));
    // Today is an argument, which keeps the default period at December 2023 whenever the test
    // runs.
    const reports::ParsedRequest parsed = reports::parseHeadlessRequest(options, QDate(2024, 1, 15));
    // Must come before the fields are read: on failure it leaves the slot, so an empty request is
    // not dereferenced, and it prints the parser's own message.
    QVERIFY2(parsed.request.has_value(), qPrintable(parsed.error));
    QCOMPARE(int(parsed.request->report), report);
    QCOMPARE(parsed.request->from, from);
    QCOMPARE(parsed.request->to, to);
    // Comparing the optionals whole keeps "not given" apart from an explicit ProductKind::All.
    QVERIFY(parsed.request->kind == kind);
    QCOMPARE(parsed.request->out, out);
}

// Each row breaks one rule and leaves the rest of the command line valid, so the exact message
// shows which check refused it.
void TestReportTexts::refusedRequests_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown report") << QStringList{"--report=salary", "--out=a.pdf"}
                                    << "Неизвестный отчет \"salary\"; допустимы: workers|products|detailed-workers|"
                                       "detailed-products|excel-products|changes.";
    QTest::newRow("no report") << QStringList{"--out=a.pdf"}
                               << "Не указан отчет: --report=workers|products|detailed-workers|detailed-products|"
                                  "excel-products|changes.";
    QTest::newRow("no file") << QStringList{"--report=workers"} << "Не указан файл отчета: --out=ФАЙЛ.";
    // The text has the right form but names a day that does not exist; it must be refused, not
    // rolled over into March.
    QTest::newRow("day out of month") << QStringList{"--report=workers", "--from=2023-02-30", "--to=2023-03-01",
                                                     "--out=a.pdf"}
                                      << "Неверная дата --from=\"2023-02-30\"; нужна дата ГГГГ-ММ-ДД.";
    // The start date is valid here, so the message has to name --to, the option that is wrong.
    QTest::newRow("russian date form") << QStringList{"--report=workers", "--from=2023-03-01", "--to=01.04.2023",
                                                      "--out=a.pdf"}
                                       << "Неверная дата --to=\"01.04.2023\"; нужна дата ГГГГ-ММ-ДД.";
    // A single date is not completed from the default period.
    QTest::newRow("one date only") << QStringList{"--report=workers", "--from=2023-03-01", "--out=a.pdf"}
                                   << "Укажите обе даты периода: --from и --to.";
    QTest::newRow("dates swapped") << QStringList{"--report=workers", "--from=2023-04-01", "--to=2023-03-01",
                                                  "--out=a.pdf"}
                                   << "Дата \"с\" позже даты \"по\".";
    QTest::newRow("unknown kind") << QStringList{"--report=workers", "--kind=paint", "--out=a.pdf"}
                                  << "Неизвестный вид продукции \"paint\"; допустимы: all|finished|blanks.";
    QTest::newRow("month out of the year") << QStringList{"--report=workers", "--month=2023-13", "--out=a.pdf"}
                                           << "Неверный месяц --month=\"2023-13\"; нужен месяц ГГГГ-ММ.";
    // A full date is refused as a month instead of being cut down to 2023-03.
    QTest::newRow("month with a day") << QStringList{"--report=workers", "--month=2023-03-01", "--out=a.pdf"}
                                      << "Неверный месяц --month=\"2023-03-01\"; нужен месяц ГГГГ-ММ.";
    // Both forms describe the same March, and the mixture is still refused.
    QTest::newRow("month and dates") << QStringList{"--report=workers", "--month=2023-03", "--from=2023-03-01",
                                                    "--to=2023-04-01", "--out=a.pdf"}
                                     << "Укажите период одним способом: --month или --from и --to.";
    // The required ending depends on the report: .pdf for printed ones, .xlsx for the workbook,
    // .pdf or .csv for the change log.
    QTest::newRow("printed report into a workbook's name")
        << QStringList{"--report=detailed-workers", "--out=/tmp/report.xlsx"}
        << "Файл отчета \"/tmp/report.xlsx\" должен оканчиваться на .pdf.";
    QTest::newRow("workbook into a printed report's name") << QStringList{"--report=excel-products", "--out=a.pdf"}
                                                           << "Файл отчета \"a.pdf\" должен оканчиваться на .xlsx.";
    QTest::newRow("change log into a workbook's name")
        << QStringList{"--report=changes", "--out=changes.xlsx"}
        << "Файл отчета \"changes.xlsx\" должен оканчиваться на .pdf или .csv.";
    QTest::newRow("no ending at all") << QStringList{"--report=products", "--out=report"}
                                      << "Файл отчета \"report\" должен оканчиваться на .pdf.";
    // The access code never travels on the command line.
    QTest::newRow("code option") << QStringList{"--report=workers", "--code=abcdef", "--out=a.pdf"}
                                 << "Неизвестный параметр --code.";
}

void TestReportTexts::refusedRequests() {
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    const reports::ParsedRequest parsed = reports::parseHeadlessRequest(options, QDate(2024, 1, 15));
    // A refusal carries no request at all, so a caller cannot run a half-read one.
    QVERIFY(!parsed.request);
    QCOMPARE(parsed.error, error);
}

// An empty optional means two things here: in "asked" that no kind was requested, in "kind" that
// the request is refused.
void TestReportTexts::kindOfRole_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<std::optional<ProductKind>>("asked");
    QTest::addColumn<std::optional<ProductKind>>("kind");
    const auto none = std::optional<ProductKind>();
    const auto all = std::optional<ProductKind>(ProductKind::All);
    const auto finished = std::optional<ProductKind>(ProductKind::Finished);
    const auto blanks = std::optional<ProductKind>(ProductKind::Blanks);
    QTest::newRow("economist, not asked") << int(roles::Role::Economist) << none << all;
    QTest::newRow("economist, blanks") << int(roles::Role::Economist) << blanks << blanks;
    QTest::newRow("foreman, finished") << int(roles::Role::Foreman) << finished << finished;
    // Without a request the warehouse gets finished goods, where the economist gets all kinds.
    QTest::newRow("warehouse, not asked") << int(roles::Role::Warehouse) << none << finished;
    QTest::newRow("warehouse, finished") << int(roles::Role::Warehouse) << finished << finished;
    QTest::newRow("warehouse, blanks refused") << int(roles::Role::Warehouse) << blanks << none;
    // A request for all kinds is refused, not silently narrowed to finished goods.
    QTest::newRow("warehouse, all refused") << int(roles::Role::Warehouse) << all << none;
}

void TestReportTexts::kindOfRole() {
    QFETCH(int, role);
    QFETCH(std::optional<ProductKind>, asked);
    QFETCH(std::optional<ProductKind>, kind);
    const Refusable<std::optional<ProductKind>> effective = reports::effectiveKind(roles::Role(role), asked);
    QVERIFY(effective.value == kind);
    // Refused and "has no kind" must always go together.
    QCOMPARE(effective.refused(), !kind.has_value());
    if (!kind)
        QCOMPARE(effective.refusals,
                 QStringList{QStringLiteral("Вид продукции по этому коду доступа только \"Готовая продукция\".")});
}

// Creates a QCoreApplication only, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestReportTexts)
#include "tst_report_texts.moc"

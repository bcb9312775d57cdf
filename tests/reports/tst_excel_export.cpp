#include "core/guard.h"
#include "core/settings.h"
#include "program_fixture.h"
#include "reports/excel_export.h"
#include "reports/excel_workbook.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>
#include <random>

// Whether every entry of the zip archive reads back whole (its checksum included), as
// unzip, a reader apart from the program's writer, finds it. Under Wine a Windows test
// cannot wait for a Linux program: there only the entries the workbook reader takes
// are checked, by their checksums as it unpacks them.
bool archiveIsWhole(const QString& file) {
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    return true;
#else
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), file});
    return unzip.waitForFinished(30000) && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
#endif
}

// What the exports need and nothing more: settings with an export folder in a
// scratch directory, a Russian locale, and a recorder for the message boxes.
struct ExportScene {
    QTemporaryDir dir;
    testing::MessageRecorder messages;

    explicit ExportScene(const QString& folderName = QStringLiteral("exports")) {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        app::settings::useFile(dir.filePath(QStringLiteral("piecework.conf")));
        setFolder(dir.filePath(folderName));
        app::settings::store().setValue(QStringLiteral("export/open"), false);
        excel::release();
    }
    ~ExportScene() { excel::release(); }

    void setFolder(const QString& path) { app::settings::store().setValue(QStringLiteral("export/folder"), path); }
    QString folder() const { return app::settings::exportFolder(); }
    QStringList files() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

class TestExcelExport : public QObject {
    Q_OBJECT
private slots:
    void numberTexts_data();
    void numberTexts();
    void numberTextsAsTheLocaleWritesThem();
    void workbookReadsBack();
    void numbersWrittenAsTheirTexts_data();
    void numbersWrittenAsTheirTexts();
    void largeWorkbookReadsBack();
    void hiddenWhileFilledSavedWhenShown();
    void refusedWrites_data();
    void refusedWrites();
    void emptyTextWritesNothing();
    void overlongTextIsCutWithANote();
    void textsKeepEveryCharacter_data();
    void textsKeepEveryCharacter();
    void workbookOfSeveralSheets();
    void refusedSheetNameLeavesNoFile();
    void autoFitMeasuresTheColumnAsItIs_data();
    void autoFitMeasuresTheColumnAsItIs();
    void openFails_data();
    void openFails();
    void namedWorkbook();
    void failedSaveLeavesNoFile_data();
    void failedSaveLeavesNoFile();
};

void TestExcelExport::numberTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal comma") << "4,8" << true << 4.8;
    QTest::newRow("integer") << "12" << true << 12.0;
    QTest::newRow("negative") << "-3,25" << true << -3.25;
    QTest::newRow("zero") << "0" << true << 0.0;
    QTest::newRow("negative whole") << "-12" << true << -12.0;
    QTest::newRow("negative zero stays text") << "-0" << false << 0.0;
    QTest::newRow("fifteen digits") << "123456789012345" << true << 123456789012345.0;
    QTest::newRow("no group separator") << "1234567,5" << true << 1234567.5;
    QTest::newRow("three decimals") << "12,125" << true << 12.125;
    QTest::newRow("leading zeros stay text") << "007" << false << 0.0;
    QTest::newRow("trailing zero stays text") << "0,50" << false << 0.0;
    QTest::newRow("decimal point is not the user's") << "4.8" << false << 0.0;
    QTest::newRow("group separator") << "1 000" << false << 0.0;
    QTest::newRow("sixteen digits lose precision") << "1234567890123456" << false << 0.0;
    QTest::newRow("mark") << "КР-12" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestExcelExport::numberTexts() {
    ExportScene scene;
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    double read = 0;
    QCOMPARE(excel::readsAsNumber(text, &read), number);
    if (number) {
        QCOMPARE(read, value);
        QCOMPARE(excel::numberText(value), text);
    }
}

// numberText and readsAsNumber work without the locale where its numbers are plain;
// over many numbers of every size they must give what the locale itself gives:
// the general format with 15 significant digits, and a text that reads as a number
// exactly when the locale writes that number as this text.
void TestExcelExport::numberTextsAsTheLocaleWritesThem() {
    ExportScene scene;
    std::mt19937_64 random(20261220);
    for (const QLocale& locale : {QLocale(QLocale::Russian, QLocale::Russia), QLocale::c(),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        QLocale written = locale;
        written.setNumberOptions(written.numberOptions() | QLocale::OmitGroupSeparator);
        for (int i = 0; i < 200000; ++i) {
            double value = 0;
            switch (i % 5) {
            case 0:  // any magnitude
                value = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 120) - 90);
                break;
            case 1:  // prices and quantities with a few decimals
                value = static_cast<double>(random() % 100000000) / std::pow(10.0, static_cast<int>(random() % 8));
                break;
            case 2:  // about 15 digits, where the format starts to round
                value = static_cast<double>(static_cast<long long>(random() % 2000000000000000LL)) - 1e15;
                break;
            case 3:  // whole hours and zero
                value = static_cast<double>(random() % 40);
                break;
            default:  // 16 digits and more, divided down
                value = static_cast<double>(static_cast<long long>(random() % 10000000000000000LL))
                    / std::pow(10.0, static_cast<int>(random() % 20));
            }
            if (random() & 1)
                value = -value;
            const QString expected = written.toString(value, 'g', 15);
            QCOMPARE(excel::numberText(value), expected);
            double read = 0;
            bool ok = false;
            const double back = written.toDouble(expected, &ok);
            const bool number = ok && written.toString(back, 'g', 15) == expected;
            QCOMPARE(excel::readsAsNumber(expected, &read), number);
            if (number)
                QCOMPARE(read, back);
        }
    }
}

void TestExcelExport::workbookReadsBack() {
    ExportScene scene;
    QCOMPARE(ExcelOpen(QString(), QStringLiteral("Прайс-лист")).value, 1);
    QCOMPARE(ExcelWriteCell(1, 1, 1, QStringLiteral("Марка")), 1);
    QCOMPARE(ExcelWriteCell(1, 2, 1, QStringLiteral("4,8")), 1);
    QCOMPARE(ExcelWriteCell(1, 3, 1, QStringLiteral("007")), 1);
    QCOMPARE(ExcelWriteCellFormatted(1, 1, 2, QStringLiteral("4,8"), true, false, false), 1);
    QCOMPARE(ExcelWriteCellFormatted(1, 2, 2, QStringLiteral("Итого"), false, false, true), 1);
    // Auto-fit takes the longest text the column holds at that moment.
    QCOMPARE(ExcelWriteCellFormatted(1, 4, 1, QStringLiteral("Иванов Иван"), true, true, false), 1);
    QCOMPARE(ExcelWriteCell(1, 4, 2, QStringLiteral("Константинопольский Константин")), 1);
    // A later write keeps the cell's look.
    QCOMPARE(ExcelWriteCell(1, 2, 2, QStringLiteral("Всего")), 1);
    QCOMPARE(ExcelSetVisible(true), 1);
    QVERIFY(scene.messages.shown().isEmpty());

    const QString file = excel::savedFile();
    QCOMPARE(scene.files(), QStringList{QFileInfo(file).fileName()});
    QVERIFY2(QRegularExpression(QStringLiteral("^Прайс-лист \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.xlsx$"))
                 .match(QFileInfo(file).fileName())
                 .hasMatch(),
             qPrintable(file));

    const testing::XlsxBook book(file);
    QVERIFY2(book.ok(), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(), QStringList{QStringLiteral("Лист1")});
    QCOMPARE(book.text(1, 1, 1), QStringLiteral("Марка"));
    QVERIFY(!book.cell(1, 1, 1).number);
    QVERIFY(book.cell(1, 1, 2).number);
    QCOMPARE(book.text(1, 1, 2), QStringLiteral("4.8"));
    QVERIFY(!book.cell(1, 1, 3).number);
    QCOMPARE(book.text(1, 1, 3), QStringLiteral("007"));
    const testing::XlsxCell asText = book.cell(1, 2, 1);
    QVERIFY(asText.textFormat);
    QVERIFY(!asText.number);
    QCOMPARE(asText.text, QStringLiteral("4,8"));
    const testing::XlsxCell bold = book.cell(1, 2, 2);
    QVERIFY(bold.bold);
    QCOMPARE(bold.text, QStringLiteral("Всего"));
    QVERIFY(!book.cell(1, 1, 1).bold);
    // The file stores the width with the cell padding the format adds (under one character).
    const double fitted = excel::textWidth(QStringLiteral("Иванов Иван"), false);
    QVERIFY2(book.columnWidth(1, 4) >= fitted && book.columnWidth(1, 4) < fitted + 1,
             qPrintable(QString::number(book.columnWidth(1, 4))));
    QCOMPARE(book.columnWidth(1, 1), 0.0);
    QCOMPARE(book.lastRow(1), 2);
    QCOMPARE(book.lastColumn(1), 4);
}

// A number written as a number makes the cell its text would make: the same value
// in the file (or the same text where the text does not read back as the number),
// the same look, the same fitted width; in the user's locale and in C.
void TestExcelExport::numbersWrittenAsTheirTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("Russian") << "ru_RU";
    QTest::newRow("C") << "C";
}

void TestExcelExport::numbersWrittenAsTheirTexts() {
    QFETCH(QString, locale);
    ExportScene scene;
    QLocale::setDefault(QLocale(locale));
    const std::vector<double> values{4.8,     12,     -3.25,  0,    -0.0, 123456789012345.0, 1234567.5,
                                     12.125,  0.1 + 0.2, 1e-5, 1e20, -7,   1234567890123456.0, 0.0001,
                                     14.592,  31,     1e15,   255.0 / 7};
    QCOMPARE(ExcelOpen(QString(), QStringLiteral("Числа")).value, 1);
    int row = 1;
    for (const double value : values) {
        const bool bold = row % 2 == 0;
        // As text in columns 1 and 3, as numbers in 2 and 4; the first two fitted.
        QCOMPARE(ExcelWriteCellFormatted(1, 1, row, excel::numberText(value), false, true, bold), 1);
        QCOMPARE(ExcelWriteNumberFormatted(1, 2, row, value, true, bold), 1);
        QCOMPARE(ExcelWriteCell(1, 3, row, excel::numberText(value)), 1);
        QCOMPARE(ExcelWriteNumber(1, 4, row, value), 1);
        ++row;
    }
    // A text over a number, and a number over a text, are what was written last.
    QCOMPARE(ExcelWriteNumber(1, 5, 1, 8), 1);
    QCOMPARE(ExcelWriteCell(1, 5, 1, QStringLiteral("Итого")), 1);
    QCOMPARE(ExcelWriteCell(1, 6, 1, QStringLiteral("Итого")), 1);
    QCOMPARE(ExcelWriteNumber(1, 6, 1, 8), 1);
    const excel::Sheet* sheet = excel::activeWorkbook()->sheet(1);
    QCOMPARE(sheet->columnWidth(2), sheet->columnWidth(1));
    QCOMPARE(ExcelSetVisible(true), 1);
    QVERIFY(scene.messages.shown().isEmpty());

    const testing::XlsxBook book(excel::savedFile());
    QVERIFY2(book.ok(), qPrintable(book.error()));
    for (int r = 1; r < row; ++r) {
        for (int column : {2, 4}) {
            const testing::XlsxCell asText = book.cell(1, r, column - 1);
            const testing::XlsxCell asNumber = book.cell(1, r, column);
            const QString shown = QStringLiteral("%1 (row %2, column %3)").arg(excel::numberText(values[r - 1])).arg(r).arg(column);
            QVERIFY2(asNumber.exists && asText.exists, qPrintable(shown));
            QCOMPARE(asNumber.text, asText.text);
            QCOMPARE(asNumber.number, asText.number);
            QCOMPARE(asNumber.bold, asText.bold);
            QCOMPARE(asNumber.textFormat, asText.textFormat);
        }
    }
    QVERIFY(book.cell(1, 1, 1).number);
    QCOMPARE(book.text(1, 1, 2), QStringLiteral("4.8"));
    QCOMPARE(book.text(1, 5, 2), QStringLiteral("0"));  // negative zero, as "0" reads
    QCOMPARE(book.columnWidth(1, 2), book.columnWidth(1, 1));
    QCOMPARE(book.text(1, 1, 5), QStringLiteral("Итого"));
    QVERIFY(!book.cell(1, 1, 5).number);
    QCOMPARE(book.text(1, 1, 6), QStringLiteral("8"));
    QVERIFY(book.cell(1, 1, 6).number);
}

// A workbook whose parts are many times a block of the writer's deflate (several
// blocks deflated on threads, one after the other in the file) reads back whole:
// every cell, the shared strings, the checksums.
void TestExcelExport::largeWorkbookReadsBack() {
    ExportScene scene;
    QCOMPARE(ExcelOpen(QString(), QStringLiteral("Большая книга")).value, 1);
    std::mt19937 random(25);
    constexpr int kRows = 20000;
    std::vector<QString> names(kRows);
    std::vector<double> prices(kRows);
    for (int i = 0; i < kRows; ++i) {
        names[i] = QStringLiteral("Изделие %1-%2").arg(random() % 5000).arg(i % 7 == 0 ? QStringLiteral("<&>") : QString());
        prices[i] = static_cast<double>(random() % 1000000) / 100;
        QCOMPARE(ExcelWriteCell(1, 1, i + 1, names[i]), 1);
        QCOMPARE(ExcelWriteNumber(1, 2, i + 1, prices[i]), 1);
        QCOMPARE(ExcelWriteCell(1, 3, i + 1, QString::number(i)), 1);
    }
    QCOMPARE(ExcelSetVisible(true), 1);
    QVERIFY(scene.messages.shown().isEmpty());
    QVERIFY(archiveIsWhole(excel::savedFile()));
    const testing::XlsxBook book(excel::savedFile());
    QVERIFY2(book.ok(), qPrintable(book.error()));
    QCOMPARE(book.lastRow(1), kRows);
    for (int i = 0; i < kRows; ++i) {
        QCOMPARE(book.text(1, i + 1, 1), names[i]);
        QCOMPARE(book.text(1, i + 1, 2).toDouble(), prices[i]);
        QCOMPARE(book.text(1, i + 1, 3), QString::number(i));
    }
}

// A cell holds 32,767 characters at most: a longer name (stored by another tool) is
// cut with a note, and the rest of the workbook is written as usual.
void TestExcelExport::overlongTextIsCutWithANote() {
    ExportScene scene;
    QCOMPARE(ExcelOpen(QString(), QStringLiteral("Прайс-лист")).value, 1);
    const QString name = QString(40000, QChar(u'Ж'));
    QCOMPARE(ExcelWriteCell(1, 1, 1, name), 1);
    QCOMPARE(ExcelWriteCell(1, 2, 1, QStringLiteral("12,5")), 1);
    QCOMPARE(ExcelSetVisible(true), 1);
    QVERIFY(scene.messages.shown().isEmpty());
    const testing::XlsxBook book(excel::savedFile());
    QVERIFY2(book.ok(), qPrintable(book.error()));
    const QString cut = book.text(1, 1, 1);
    QVERIFY(cut.size() <= 32767);
    QVERIFY2(cut.endsWith(QStringLiteral("[текст обрезан, всего символов: 40000]")), qPrintable(cut.right(60)));
    QVERIFY(cut.startsWith(QString(30000, QChar(u'Ж'))));
    QCOMPARE(book.text(1, 1, 2), QStringLiteral("12.5"));
}

// Texts reach the file as they were written: the characters XML reserves, spaces at
// the ends, line breaks, in a plain cell and in a bold "@" cell, the same text in
// several cells. A control character, which XML cannot hold, is stored as the
// format's escape (_xHHHH_, which a spreadsheet shows as the character).
void TestExcelExport::textsKeepEveryCharacter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("ampersand and angles") << "Цех <№2> & склад" << "Цех <№2> & склад";
    QTest::newRow("quotes") << "Изделие \"Звезда\" 'малое'" << "Изделие \"Звезда\" 'малое'";
    QTest::newRow("spaces at the ends") << "  Иванов И.И. " << "  Иванов И.И. ";
    QTest::newRow("line break and tab") << "строка 1\nстрока\t2" << "строка 1\nстрока\t2";
    QTest::newRow("control character") << QStringLiteral("код\x01x") << QStringLiteral("код_x0001_x");
    QTest::newRow("not a number in the user's locale") << "4.8" << "4.8";
}

void TestExcelExport::textsKeepEveryCharacter() {
    QFETCH(QString, text);
    QFETCH(QString, stored);
    ExportScene scene;
    QCOMPARE(ExcelOpen(QString(), QStringLiteral("Тексты")).value, 1);
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(ExcelWriteCell(1, 1, row, text), 1);
    QCOMPARE(ExcelWriteCellFormatted(1, 2, 1, text, true, true, true), 1);
    QCOMPARE(ExcelWriteCell(1, 3, 1, QStringLiteral("12,5")), 1);
    QCOMPARE(ExcelSetVisible(true), 1);
    QVERIFY(scene.messages.shown().isEmpty());

    QVERIFY(archiveIsWhole(excel::savedFile()));
    const testing::XlsxBook book(excel::savedFile());
    QVERIFY2(book.ok(), qPrintable(book.error()));
    for (int row = 1; row <= 3; ++row) {
        const testing::XlsxCell plain = book.cell(1, row, 1);
        QCOMPARE(plain.text, stored);
        QVERIFY(!plain.number && !plain.bold && !plain.textFormat);
    }
    const testing::XlsxCell formatted = book.cell(1, 1, 2);
    QCOMPARE(formatted.text, stored);
    QVERIFY(formatted.bold && formatted.textFormat && !formatted.number);
    QCOMPARE(book.text(1, 1, 3), QStringLiteral("12.5"));
    QVERIFY(book.cell(1, 1, 3).number);
    QCOMPARE(book.lastRow(1), 3);
}

// A workbook of several sheets (one of them empty) keeps each sheet's cells, names
// and widths apart, and its title.
void TestExcelExport::workbookOfSeveralSheets() {
    ExportScene scene;
    excel::Workbook workbook;
    workbook.setTitle(QStringLiteral("Табель за март & апрель"));
    excel::Sheet& first = *workbook.sheet(1);
    first.cell(1, 1).text = QStringLiteral("Март");
    first.cell(2, 30).text = QStringLiteral("31");  // column AD
    first.autoFitColumn(1);
    excel::Sheet& second = workbook.addSheet();
    excel::Cell& total = second.cell(5, 2);
    total.text = QStringLiteral("Итого");
    total.bold = true;
    second.cell(5, 3).text = QStringLiteral("-12,25");
    second.autoFitColumn(2);
    workbook.addSheet(QStringLiteral("Пустой"));
    const QString file = QDir(scene.folder()).filePath(QStringLiteral("листы.xlsx"));
    QVERIFY(QDir().mkpath(scene.folder()));
    workbook.save(file);

    QVERIFY(archiveIsWhole(file));
    const testing::XlsxBook book(file);
    QVERIFY2(book.ok(), qPrintable(book.error()));
    QCOMPARE(book.sheetNames(), (QStringList{"Лист1", "Лист2", "Пустой"}));
    QCOMPARE(book.title(), QStringLiteral("Табель за март & апрель"));
    QCOMPARE(book.text(1, 1, 1), QStringLiteral("Март"));
    QCOMPARE(book.text(1, 2, 30), QStringLiteral("31"));
    QVERIFY(book.cell(1, 2, 30).number);
    QVERIFY(!book.cell(1, 5, 2).exists);
    QCOMPARE(book.text(2, 5, 2), QStringLiteral("Итого"));
    QVERIFY(book.cell(2, 5, 2).bold);
    QCOMPARE(book.text(2, 5, 3), QStringLiteral("-12.25"));
    QVERIFY(book.columnWidth(1, 1) >= excel::textWidth(QStringLiteral("Март"), false));
    QCOMPARE(book.columnWidth(1, 2), 0.0);
    QVERIFY(book.columnWidth(2, 2) >= excel::textWidth(QStringLiteral("Итого"), true));
    QCOMPARE(book.lastRow(3), 0);
}

// A sheet name a spreadsheet refuses costs the save, never a broken file.
void TestExcelExport::refusedSheetNameLeavesNoFile() {
    ExportScene scene;
    QVERIFY(QDir().mkpath(scene.folder()));
    for (const QString& name : {QStringLiteral("Итоги/март"), QString(32, u'Л'), QStringLiteral("'Март")}) {
        excel::Workbook workbook;
        workbook.addSheet(name).cell(1, 1).text = QStringLiteral("x");
        const QString file = QDir(scene.folder()).filePath(QStringLiteral("книга.xlsx"));
        bool refused = false;
        try {
            workbook.save(file);
        } catch (const excel::SaveError& error) {
            refused = error.text().startsWith(QStringLiteral("Не удалось сохранить книгу Excel"));
            QVERIFY2(error.text().contains(name), qPrintable(error.text()));
        }
        QVERIFY2(refused, qPrintable(name));
        QCOMPARE(scene.files(), QStringList());
    }
}

void TestExcelExport::hiddenWhileFilledSavedWhenShown() {
    ExportScene scene;
    QCOMPARE(ExcelOpen(QString(), QStringLiteral("Табель")).value, 1);
    QCOMPARE(ExcelSetVisible(false), 1);
    ExcelWriteCell(1, 1, 1, QStringLiteral("8"));
    QVERIFY(scene.files().isEmpty());
    QCOMPARE(ExcelSetVisible(true), 1);
    QVERIFY(excel::isVisible());
    const QString file = excel::savedFile();
    QCOMPARE(scene.files().size(), 1);

    // Shown again without a change: no second file. A change shown again rewrites the same file.
    ExcelSetVisible(true);
    QCOMPARE(scene.files().size(), 1);
    ExcelWriteCell(1, 1, 2, QStringLiteral("Смена"));
    ExcelSetVisible(true);
    QCOMPARE(excel::savedFile(), file);
    QCOMPARE(scene.files().size(), 1);
    QCOMPARE(testing::XlsxBook(file).text(1, 2, 1), QStringLiteral("Смена"));
}

void TestExcelExport::refusedWrites_data() {
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("caption");
    const QString noSheet = QStringLiteral("Ошибочный номер листа Microsoft Excel");
    const QString refused = QStringLiteral("Ошибка Microsoft Excel");
    for (bool formatted : {false, true}) {
        const char* kind = formatted ? "formatted, " : "plain, ";
        QTest::addRow("%ssheet 0", kind) << formatted << 0 << 1 << 1 << 5 << noSheet;
        QTest::addRow("%ssheet 2 of one", kind) << formatted << 2 << 1 << 1 << 5 << noSheet;
        QTest::addRow("%snegative sheet", kind) << formatted << -1 << 1 << 1 << 5 << noSheet;
        QTest::addRow("%srow 0", kind) << formatted << 1 << 1 << 0 << 5 << refused;
        QTest::addRow("%scolumn 0", kind) << formatted << 1 << 0 << 1 << 5 << refused;
        QTest::addRow("%srow past the sheet", kind) << formatted << 1 << 1 << excel::maxRows + 1 << 5 << refused;
        QTest::addRow("%scolumn past the sheet", kind) << formatted << 1 << excel::maxColumns + 1 << 1 << 5 << refused;
    }
}

void TestExcelExport::refusedWrites() {
    QFETCH(bool, formatted);
    QFETCH(int, sheet);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, length);
    QFETCH(QString, caption);
    ExportScene scene;
    QCOMPARE(ExcelOpen(QString()).value, 1);
    const QString text(length, u'Ж');
    const int result = formatted ? ExcelWriteCellFormatted(sheet, column, row, text, false, true, true)
                                 : ExcelWriteCell(sheet, column, row, text);
    QCOMPARE(result, -1);
    QCOMPARE(scene.messages.shown().size(), 1);
    QCOMPARE(scene.messages.last().caption, caption);
    QCOMPARE(scene.messages.last().icon, QMessageBox::Critical);
    QCOMPARE(scene.messages.last().text,
             QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(sheet).arg(column).arg(row));
    const excel::Sheet* first = excel::activeWorkbook()->sheet(1);
    const excel::Cell* cell = first->findCell(row, column);
    QVERIFY(!cell || cell->text.isEmpty());
    QVERIFY(!cell || !cell->bold);
}

void TestExcelExport::emptyTextWritesNothing() {
    ExportScene scene;
    // Even a write that could not be placed succeeds when there is nothing to write.
    QCOMPARE(ExcelWriteCell(7, 0, 0, QString()), 1);
    QCOMPARE(ExcelWriteCellFormatted(7, 0, 0, QString(), true, true, true), 1);
    QVERIFY(scene.messages.shown().isEmpty());

    // Without an application there is no sheet to write to.
    QCOMPARE(ExcelWriteCell(1, 1, 1, QStringLiteral("x")), -1);
    QCOMPARE(scene.messages.last().caption, QStringLiteral("Ошибочный номер листа Microsoft Excel"));
    QCOMPARE(ExcelSetVisible(true), 1);
    QVERIFY(!excel::isVisible());
}

// Writes into column 2 of sheet 1, one step each: "row|text|how", how being "fit"
// (formatted, auto-fit), "fit bold" (formatted, auto-fit, bold) or "plain" (no fit).
void TestExcelExport::autoFitMeasuresTheColumnAsItIs_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("widest");   // the text the column's width must fit
    QTest::addColumn<bool>("widestBold");
    QTest::newRow("a shorter text later keeps the width")
        << QStringList{"1|Иванов Иван|fit", "2|Ли|fit"} << "Иванов Иван" << false;
    QTest::newRow("a text written without a fit counts at the next fit")
        << QStringList{"1|Ли|fit", "2|Длинный текст ячейки|plain", "3|Ян|fit"} << "Длинный текст ячейки" << false;
    QTest::newRow("an overwritten text no longer counts")
        << QStringList{"1|Очень длинное имя|fit", "1|Ли|fit"} << "Ли" << false;
    QTest::newRow("bold set after the fit counts at the next one")
        << QStringList{"1|Итого|fit bold", "2|1|fit"} << "Итого" << true;
    QTest::newRow("the last fit does not see its own cell's bold yet")
        << QStringList{"1|Итого|fit bold"} << "Итого" << false;
    QTest::newRow("an early cell still counts after many fits")
        << QStringList{"1|Самый длинный текст столбца|fit", "2|а|fit", "3|б|fit", "4|в|fit", "5|г|fit"}
        << "Самый длинный текст столбца" << false;
}

void TestExcelExport::autoFitMeasuresTheColumnAsItIs() {
    QFETCH(QStringList, steps);
    QFETCH(QString, widest);
    QFETCH(bool, widestBold);
    ExportScene scene;
    QCOMPARE(ExcelOpen(QString(), QStringLiteral("Ширина")).value, 1);
    // Another column's longer text never widens this one.
    QCOMPARE(ExcelWriteCellFormatted(1, 3, 1, QStringLiteral("Текст соседнего столбца, длиннее всех"), false, true,
                                     false),
             1);
    for (const QString& step : steps) {
        const QStringList part = step.split(u'|');
        const int row = part[0].toInt();
        if (part[2] == QLatin1String("plain"))
            QCOMPARE(ExcelWriteCell(1, 2, row, part[1]), 1);
        else
            QCOMPARE(ExcelWriteCellFormatted(1, 2, row, part[1], false, true, part[2].endsWith(QLatin1String("bold"))),
                     1);
    }
    QVERIFY(scene.messages.shown().isEmpty());
    QCOMPARE(excel::activeWorkbook()->sheet(1)->columnWidth(2), excel::textWidth(widest, widestBold));
}

void TestExcelExport::openFails_data() {
    QTest::addColumn<QString>("blocker");
    // A folder that cannot be made because a file stands where one of its parents should be.
    QTest::newRow("file in the way of the folder") << QStringLiteral("exports");
    QTest::newRow("file in the way of a parent") << QStringLiteral("base");
}

void TestExcelExport::openFails() {
    QFETCH(QString, blocker);
    ExportScene scene;
    QFile file(scene.dir.filePath(blocker));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
    file.close();
    scene.setFolder(blocker == u"base" ? scene.dir.filePath(QStringLiteral("base/exports")) : file.fileName());

    const Refusable<int> opened = ExcelOpen(QString(), QStringLiteral("Прайс-лист"));
    QCOMPARE(opened.value, -1);
    QCOMPARE(opened.refusals,
             (QStringList{QStringLiteral("Невозможно открыть Microsoft Excel."),
                          QStringLiteral("Ошибка открытия файла Microsoft Excel.")}));
    // The writer says nothing itself; the window shows the refusals.
    QVERIFY(scene.messages.shown().isEmpty());
    msg::errors(opened.refusals);
    QCOMPARE(scene.messages.texts(), opened.refusals);
    for (const auto& box : scene.messages.shown()) {
        QCOMPARE(box.caption, QStringLiteral("Ошибка"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QVERIFY(!excel::activeWorkbook());
    QCOMPARE(ExcelSetVisible(true), 1);
    QStringList left = QDir(scene.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeAll(QStringLiteral("piecework.conf"));
    QCOMPARE(left, QStringList{blocker});
}

void TestExcelExport::namedWorkbook() {
    ExportScene scene;
    QVERIFY(QDir().mkpath(scene.folder()));
    QCOMPARE(ExcelOpen(QStringLiteral("Отчёт.xlsx")).value, 1);
    ExcelWriteCell(1, 1, 1, QStringLiteral("Изделие"));
    ExcelSetVisible(true);
    const QString file = QDir(scene.folder()).filePath(QStringLiteral("Отчёт.xlsx"));
    QCOMPARE(excel::savedFile(), file);
    QCOMPARE(testing::XlsxBook(file).text(1, 1, 1), QStringLiteral("Изделие"));

    // The writer cannot read a workbook in, so an existing one is not opened over.
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const Refusable<int> opened = ExcelOpen(file);
    QCOMPARE(opened.value, -1);
    QCOMPARE(opened.refusals, QStringList{QStringLiteral("Ошибка открытия файла Microsoft Excel.")});
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestExcelExport::failedSaveLeavesNoFile_data() {
    QTest::addColumn<bool>("folderGone");
    QTest::newRow("folder replaced by a file") << true;
    QTest::newRow("a folder where the workbook should go") << false;
}

void TestExcelExport::failedSaveLeavesNoFile() {
    QFETCH(bool, folderGone);
    ExportScene scene;
    QCOMPARE(ExcelOpen(QStringLiteral("Табель.xlsx")).value, 1);
    ExcelWriteCell(1, 1, 1, QStringLiteral("Иванов"));
    const QString target = QDir(scene.folder()).filePath(QStringLiteral("Табель.xlsx"));
    if (folderGone) {
        QVERIFY(QDir(scene.folder()).removeRecursively());
        QFile blocker(scene.folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkpath(target));
    }

    // The failure reaches the program's error boundary with the file's name and the reason.
    app::guarded([] { ExcelSetVisible(true); });
    QCOMPARE(scene.messages.shown().size(), 1);
    QVERIFY2(scene.messages.last().text.startsWith(QStringLiteral("Не удалось сохранить книгу Excel \"%1\": ")
                                                       .arg(QDir::toNativeSeparators(target))),
             qPrintable(scene.messages.last().text));
    QVERIFY(!excel::isVisible());
    QVERIFY(excel::savedFile().isEmpty());
    if (folderGone)
        QVERIFY(QFileInfo(scene.folder()).isFile());
    else
        QCOMPARE(scene.files(), QStringList{QStringLiteral("Табель.xlsx")});  // only the blocking folder
    QVERIFY(QFileInfo(target).isDir() || !QFileInfo::exists(target));

    // Once the way is clear, the same workbook saves whole.
    if (folderGone)
        QVERIFY(QFile::remove(scene.folder()));
    else
        QVERIFY(QDir(target).removeRecursively());
    QVERIFY(QDir().mkpath(scene.folder()));
    ExcelSetVisible(true);
    QCOMPARE(testing::XlsxBook(target).text(1, 1, 1), QStringLiteral("Иванов"));
}

QTEST_MAIN(TestExcelExport)
#include "tst_excel_export.moc"

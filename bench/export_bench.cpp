// The spreadsheet exports of a year, as their windows run them (export/open off):
// the product report of the busiest year from the reports window, and the time
// sheet of each month of that year from the time sheet window. Each against the same
// query run bare and the same cells written with libxlsxwriter directly.
#include "bare_sql.h"
#include "bench_program.h"
#include "bench_registry.h"
#include "bench_suites.h"
#include "floor_periods.h"

#include "core/data_module.h"
#include "windows/forms.h"
#include "core/settings.h"
#include "reports/product_sheet.h"
#include "reports/report_texts.h"
#include "reports/reports_window.h"
#include "timesheet/timesheet_print.h"
#include "timesheet/timesheet_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace bench {

namespace {

// The workbooks of the last run are removed before each benchmark, so the folder
// stays small.
void emptyExportFolder() {
    // The pattern also matches the file the direct baselines write, so both sides of a pair start
    // from a folder without workbooks.
    QDir folder(app::settings::exportFolder());
    for (const QString& name : folder.entryList({QStringLiteral("*.xlsx")}, QDir::Files))
        folder.remove(name);
}

// Every direct workbook uses this one name and replaces the one before. The C library takes a byte
// path, so the name is encoded the way the file system expects.
QByteArray baselineFile() {
    return QFile::encodeName(QDir(app::settings::exportFolder()).filePath(QStringLiteral("baseline.xlsx")));
}

// A workbook written straight through the library: the cells as they come, the
// widths of the columns fitted to their longest text at the end.
class DirectBook {
public:
    // The sheet and the formats belong to the workbook and are released with it, so the class
    // keeps plain pointers to them. The "@" number format marks a cell as text.
    DirectBook() {
        book_ = workbook_new(baselineFile().constData());
        sheet_ = workbook_add_worksheet(book_, nullptr);
        bold_ = workbook_add_format(book_);
        format_set_bold(bold_);
        boldText_ = workbook_add_format(book_);
        format_set_bold(boldText_);
        format_set_num_format(boldText_, "@");
        text_ = workbook_add_format(book_);
        format_set_num_format(text_, "@");
    }
    ~DirectBook() {
        // The widths must be set before the close, which writes the file and frees the workbook.
        // As this happens in the destructor, the writing falls inside the benchmark body that
        // holds the book, and so inside the measured time.
        for (const auto& [column, width] : widths_)
            worksheet_set_column(sheet_, column, column, width, nullptr);
        if (workbook_close(book_) != LXW_NO_ERROR) {
            std::fprintf(stderr, "baseline workbook not written\n");
            std::exit(1);
        }
    }
    // A copy would close the same workbook a second time.
    DirectBook(const DirectBook&) = delete;
    DirectBook& operator=(const DirectBook&) = delete;

    lxw_format* bold() const { return bold_; }
    lxw_format* boldText() const { return boldText_; }
    lxw_format* text() const { return text_; }

    void string(int row, int column, const QString& value, lxw_format* format = nullptr, bool fit = false) {
        // The bytes are held in a local so that the pointer stays valid during the call. The width
        // uses the length of the QString and not of the UTF-8 text, in which a Cyrillic letter
        // takes two bytes: "Итого" counts as 5, not 10.
        const QByteArray utf8 = value.toUtf8();
        worksheet_write_string(sheet_, row, column, utf8.constData(), format);
        if (fit)
            fitTo(column, value.size(), format == bold_ || format == boldText_);
    }
    // The caller passes the number of characters the cell will show; 0 leaves the column width
    // alone.
    void number(int row, int column, double value, lxw_format* format = nullptr, int shownLength = 0) {
        worksheet_write_number(sheet_, row, column, value, format);
        if (shownLength > 0)
            fitTo(column, shownLength, format == bold_ || format == boldText_);
    }

private:
    void fitTo(int column, qsizetype length, bool isBold) {
        // A column seen for the first time starts at 0 and can only grow. Twelve characters need
        // 13 in plain type and 12 × 1.1 + 1 = 14.2 in bold; 255 is the widest column Excel allows.
        double& width = widths_[column];
        width = std::max(width, std::min(255.0, static_cast<double>(length) * (isBold ? 1.1 : 1.0) + 1.0));
    }

    lxw_workbook* book_;
    lxw_worksheet* sheet_;
    lxw_format* bold_;
    lxw_format* boldText_;
    lxw_format* text_;
    std::map<int, double> widths_;
};

// Always prepares, even without parameters, and ends the process on failure, so callers can read
// the rows at once.
QSqlQuery runBare(const QString& statement, const SqlParams& params) {
    QSqlQuery query(DataModule6->ADO_DB.database());
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = query.prepare(statement);
    for (const auto& [name, value] : params)
        query.bindValue(u':' + name, value);
    if (!ok || !query.exec()) {
        std::fprintf(stderr, "baseline statement failed: %s\n", qPrintable(statement.left(200)));
        std::exit(1);
    }
    return query;
}

// --- the product report of a year

void productSheetThroughWindow(int year) {
    // The same two dates, 1 January of this year and of the next, are bound in productSheetDirect,
    // so that both sides ask for the same period.
    Form18->DTPicker1->setDate(QDate(year, 1, 1));
    Form18->DTPicker2->setDate(QDate(year + 1, 1, 1));
    Form18->Button6Click();
}

void productSheetDirect(int year) {
    QSqlQuery query = runBare(reports::kProductSheetQuery, {{"data1", QDateTime(QDate(year, 1, 1), QTime(0, 0))},
                                                            {"data2", QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))}});
    DirectBook book;
    const QStringList header = reports::productSheetHeader();
    for (int column = 0; column < header.size(); ++column)
        book.string(0, column, header[column]);
    // Row 0 holds the header, so records start at 1. The query's columns are not in sheet order:
    // field 3 only helps to form the operation text, field 5 goes to column 3, and field 4 goes to
    // column 4 rounded to a whole number.
    for (int row = 1; query.next(); ++row) {
        book.string(row, 0, query.value(0).toString());
        book.string(row, 1, reports::sheetOperationText(query.value(1).toString(), query.value(3).toLongLong()));
        book.string(row, 2, reports::productKindText(query.value(2).toLongLong()));
        book.number(row, 3, query.value(5).toDouble());
        book.number(row, 4, std::round(query.value(4).toDouble()));
    }
}

// --- the time sheet of each month of a year

void timesheetThroughWindow(int year) {
    for (int month = 1; month <= 12; ++month) {
        {
            // Only the export is measured, not the loading of the shift pages that a
            // change of the month or year starts.
            const QSignalBlocker quietMonth(Form19->ComboBox1);
            const QSignalBlocker quietYear(Form19->ComboBox2);
            Form19->ComboBox1->setCurrentIndex(month - 1);
            Form19->selectYear(year);
        }
        // The blockers went out of scope above, so the export runs with the signals of both boxes
        // working again.
        Form19->Button2Click();
    }
}

void timesheetDirect(int year) {
    for (int month = 1; month <= 12; ++month) {
        // Each month has its own query and its own workbook, which is closed at the end of the
        // pass. The next month writes over the same file, so only December's remains.
        QSqlQuery query = runBare(Form15->H_Tabel.sql(), {{"mnth", month}, {"yea", year}});
        DirectBook book;
        book.string(0, 0, Form19->ComboBox1->itemText(month - 1) + u' ' + QString::number(year), book.boldText(),
                    true);
        book.string(1, 0, QStringLiteral("Фамилия И.О."), book.boldText(), true);
        // The column index equals the day, with the name in column 0 and the total in column 32.
        // All 31 columns are written even for shorter months.
        for (int day = 1; day <= 31; ++day)
            book.number(1, day, day, book.bold(), day < 10 ? 1 : 2);
        book.string(1, 32, QStringLiteral("Итого"), book.boldText(), true);
        for (int row = 2; query.next(); ++row) {
            book.string(row, 0, query.value(0).toString(), book.text(), true);
            long long sum = 0;
            for (int day = 1; day <= 31; ++day) {
                // A null day reads as 0, so it is written as a zero and adds nothing to the sum.
                const long long hours = query.value(day).toLongLong();
                sum += hours;
                book.number(row, day, static_cast<double>(hours), nullptr, hours < 10 ? 1 : 2);
            }
            // The total is fitted by its digit count: 168 shows three characters and asks for a
            // width of 4.
            book.number(row, 32, static_cast<double>(sum), nullptr, static_cast<int>(QString::number(sum).size()));
        }
    }
}

}  // namespace

void registerExportBenchmarks() {
    // The benchmarks run after this function has returned, so the year lives in shared storage:
    // the setup fills it and the bodies read it.
    auto year = std::make_shared<int>(0);
    auto onMainFloor = [year] {
        // Benchmarks of other floors may have run in between, so the connection is put back before
        // the year is looked up.
        useDatabase(options().database);
        *year = busiestYear();
        emptyExportFolder();
    };
    addPair("excel: product report, a year", onMainFloor, [year] { productSheetThroughWindow(*year); }, 3,
            "baseline: query bare + libxlsxwriter (product report)", onMainFloor,
            [year] { productSheetDirect(*year); });
    addPair("excel: time sheet, the 12 months of a year", onMainFloor, [year] { timesheetThroughWindow(*year); }, 1,
            "baseline: query bare + libxlsxwriter (time sheet)", onMainFloor, [year] { timesheetDirect(*year); });
}

}  // namespace bench

/*
 * Copies a month's rows cell by cell into an Excel sheet. Row 1 holds the title, row 2 the
 * headings, and people start at row 3; column 1 is the name, columns 2 to 32 are the days and
 * column 33 is the total. The workbook is opened first, and nothing is written unless that
 * succeeds.
 */
#include "timesheet/timesheet_export.h"

#include "core/message_box.h"
#include "core/dataset.h"
#include "reports/excel_export.h"
#include "reports/report_engine/row_source.h"

#include <array>

namespace timesheet {

bool exportMonth(const Dataset& month, const QString& monthName, const QString& yearText,
                 const std::function<void(int written, int total)>& rowsWritten) {
    const QString title = monthName + u' ' + yearText;
    // A value of -1 means there is no workbook; the refusals that came with it say why.
    if (const Refusable<int> opened = ExcelOpen(QString(), QStringLiteral("Табель ") + title); opened.value == -1) {
        msg::errors(opened.refusals);
        return false;
    }
    ExcelSetVisible(false);

    const int total = month.recordCount();
    // The callback may be left empty, and calling an empty std::function throws, hence the test
    // here and in the loop.
    if (rowsWritten)
        rowsWritten(0, total);

    ExcelWriteCellFormatted(1, 1, 1, title, true, true, true);
    ExcelWriteCellFormatted(1, 1, 2, QStringLiteral("Фамилия И.О."), true, true, true);
    for (int day = 1; day <= 31; ++day)
        ExcelWriteNumberFormatted(1, day + 1, 2, day, true, true);
    ExcelWriteCellFormatted(1, 33, 2, QStringLiteral("Итого"), true, true, true);

    // The fields by their place in the month's rows, looked up once.
    QStringList dayFields;
    // Indexed by the day itself, so entry 0 is unused, while dayFields starts at 0 and is read
    // with day - 1.
    std::array<int, 32> dayColumns{};
    for (int day = 1; day <= 31; ++day) {
        dayFields.append(QStringLiteral("sd%1").arg(day));
        dayColumns[day] = month.fieldIndex(dayFields.back());
    }
    const int nameColumn = month.fieldIndex(QStringLiteral("fio"));
    for (int i = 0; i < total; ++i) {
        const int sheetRow = i + 3;
        ExcelWriteCellFormatted(1, 1, sheetRow, month.valueAt(i, nameColumn).toString(), true, true, false);
        // Added up from the very values written to the cells, so the total agrees with its row.
        long long sum = 0;
        for (int day = 1; day <= 31; ++day) {
            const long long hours = report::integerValue(month.valueAt(i, dayColumns[day]), dayFields[day - 1]);
            sum += hours;
            ExcelWriteNumberFormatted(1, day + 1, sheetRow, static_cast<double>(hours), true, false);
        }
        ExcelWriteNumberFormatted(1, 33, sheetRow, static_cast<double>(sum), true, false);
        if (rowsWritten)
            rowsWritten(i + 1, total);
    }
    ExcelSetVisible(true);
    return true;
}

}  // namespace timesheet

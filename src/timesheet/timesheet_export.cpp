#include "timesheet/timesheet_export.h"

#include "core/message_box.h"
#include "core/dataset.h"
#include "reports/excel_export.h"
#include "reports/report_engine/row_source.h"

namespace timesheet {

bool exportMonth(const Dataset& month, const QString& monthName, const QString& yearText,
                 const std::function<void(int written, int total)>& rowsWritten) {
    const QString title = monthName + u' ' + yearText;
    if (const Refusable<int> opened = ExcelOpen(QString(), QStringLiteral("Табель ") + title); opened.value == -1) {
        msg::errors(opened.refusals);
        return false;
    }
    ExcelSetVisible(false);

    const int total = month.recordCount();
    if (rowsWritten)
        rowsWritten(0, total);

    ExcelWriteCellFormatted(1, 1, 1, title, true, true, true);
    ExcelWriteCellFormatted(1, 1, 2, QStringLiteral("Фамилия И.О."), true, true, true);
    for (int day = 1; day <= 31; ++day)
        ExcelWriteCellFormatted(1, day + 1, 2, QString::number(day), false, true, true);
    ExcelWriteCellFormatted(1, 33, 2, QStringLiteral("Итого"), true, true, true);

    QStringList dayFields;
    for (int day = 1; day <= 31; ++day)
        dayFields.append(QStringLiteral("sd%1").arg(day));
    const QString fioField = QStringLiteral("fio");
    const report::DatasetRows rows(month);
    for (int i = 0; i < total; ++i) {
        const report::Row row(&rows, i);
        const int sheetRow = i + 3;
        ExcelWriteCellFormatted(1, 1, sheetRow, row.value(fioField).toString(), true, true, false);
        long long sum = 0;
        for (int day = 1; day <= 31; ++day) {
            const long long hours = row.integer(dayFields[day - 1]);
            sum += hours;
            ExcelWriteCellFormatted(1, day + 1, sheetRow, QString::number(hours), false, true, false);
        }
        ExcelWriteCellFormatted(1, 33, sheetRow, QString::number(sum), false, true, false);
        if (rowsWritten)
            rowsWritten(i + 1, total);
    }
    ExcelSetVisible(true);
    return true;
}

}  // namespace timesheet

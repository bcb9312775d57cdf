/*
 * Holds the table of period reports and finds its rows by action or by headless name. The table is
 * built once and stays constant, so the references and pointers handed out remain valid while the
 * program runs. Both lookups go through the rows in order and return the first match.
 */
#include "reports/period_reports.h"

#include "reports/detailed_products_report.h"
#include "reports/detailed_workers_report.h"
#include "reports/product_sheet.h"
#include "reports/products_report.h"
#include "reports/workers_report.h"

namespace reports {

// Built at the first call, after the statements of the other files are initialised.
const QList<PeriodReportEntry>& periodReports() {
    using Output = PeriodReportEntry::Output;
    constexpr roles::RoleWindow Reports = roles::RoleWindow::Reports;
    // Values are matched to the members of PeriodReportEntry by position, so a member added in the
    // middle shifts those after it in every row. The statements are copied when the table is
    // built: a call from another global's initialiser could copy one that is not yet constructed.
    // Only the printed rows have a layout; the workbook row has a statement but a null layout, and
    // the change log has neither, so check `printed()` before calling `layout`.
    static const QList<PeriodReportEntry> table{
        {ReportAction::Workers, Output::Printed, QStringLiteral("workers"), QStringLiteral("Отчет по рабочим"),
         QStringLiteral("Button4"), Reports, QStringLiteral("Отчет по рабочим"), kWorkersReportQuery,
         QStringLiteral("   Отчет по рабочим за период с "), workersReportLayout, byWorker()},
        {ReportAction::Products, Output::Printed, QStringLiteral("products"), QStringLiteral("Отчет по продукции"),
         QStringLiteral("Button2"), Reports, QStringLiteral("Отчет по продукции"), kProductsReportQuery,
         QStringLiteral("   Отчет по продукции за период с "), productsReportLayout, byProduct()},
        {ReportAction::DetailedWorkers, Output::Printed, QStringLiteral("detailed-workers"),
         QStringLiteral("Детальный отчет по рабочим"), QStringLiteral("Button1"), Reports,
         QStringLiteral("Детальный отчет по рабочим"), kDetailedWorkersReportQuery,
         QStringLiteral("   Детальный отчет по рабочим за период с "), detailedWorkersReportLayout, byWorker()},
        {ReportAction::DetailedProducts, Output::Printed, QStringLiteral("detailed-products"),
         QStringLiteral("Детальный отчет по продукции"), QStringLiteral("Button3"), Reports,
         QStringLiteral("Детальный отчет по продукции"), kDetailedProductsReportQuery,
         QStringLiteral("   Детальный отчет по продукции за период с "), detailedProductsReportLayout, byProduct()},
        {ReportAction::ExcelProducts, Output::Workbook, QStringLiteral("excel-products"), QStringLiteral("Excel"),
         QStringLiteral("Button6"), Reports, QStringLiteral("Отчет по продукции в Excel"), kProductSheetQuery,
         QString(), nullptr},
        {ReportAction::Changes, Output::ChangeLog, QStringLiteral("changes"), QStringLiteral("История изменений"),
         QStringLiteral("N12"), roles::RoleWindow::Journal, QString(), QString(), QString(), nullptr},
    };
    return table;
}

const PeriodReportEntry& periodReport(ReportAction action) {
    for (const PeriodReportEntry& entry : periodReports())
        if (entry.action == action)
            return entry;
    // Reaching this is undefined behaviour, not an error that can be caught, so every ReportAction
    // value needs its row in the table.
    Q_UNREACHABLE();
}

// The comparison is exact and case-sensitive: "workers" finds its row, "Workers" gives null.
const PeriodReportEntry* periodReportNamed(const QString& headlessName) {
    for (const PeriodReportEntry& entry : periodReports())
        if (entry.headlessName == headlessName)
            return &entry;
    return nullptr;
}

}  // namespace reports

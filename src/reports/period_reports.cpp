#include "reports/period_reports.h"

#include "reports/detailed_products_report.h"
#include "reports/detailed_workers_report.h"
#include "reports/products_report.h"
#include "reports/workers_report.h"

namespace reports {

QString titleText(PeriodReport report) {
    switch (report) {
    case PeriodReport::Workers:
        return QStringLiteral("   Отчет по рабочим за период с ");
    case PeriodReport::Products:
        return QStringLiteral("   Отчет по продукции за период с ");
    case PeriodReport::DetailedWorkers:
        return QStringLiteral("   Детальный отчет по рабочим за период с ");
    case PeriodReport::DetailedProducts:
        return QStringLiteral("   Детальный отчет по продукции за период с ");
    }
    return {};
}

QString queryOf(PeriodReport report) {
    switch (report) {
    case PeriodReport::Workers:
        return kWorkersReportQuery;
    case PeriodReport::Products:
        return kProductsReportQuery;
    case PeriodReport::DetailedWorkers:
        return kDetailedWorkersReportQuery;
    case PeriodReport::DetailedProducts:
        return kDetailedProductsReportQuery;
    }
    return {};
}

report::Report layoutOf(PeriodReport report) {
    switch (report) {
    case PeriodReport::Workers:
        return workersReportLayout();
    case PeriodReport::Products:
        return productsReportLayout();
    case PeriodReport::DetailedWorkers:
        return detailedWorkersReportLayout();
    case PeriodReport::DetailedProducts:
        return detailedProductsReportLayout();
    }
    return {};
}

}  // namespace reports

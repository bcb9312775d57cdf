#include "reports/report_access.h"

namespace reports {

QString buttonOf(ReportAction action) {
    switch (action) {
    case ReportAction::Workers:
        return QStringLiteral("Button4");
    case ReportAction::Products:
        return QStringLiteral("Button2");
    case ReportAction::DetailedWorkers:
        return QStringLiteral("Button1");
    case ReportAction::DetailedProducts:
        return QStringLiteral("Button3");
    case ReportAction::ExcelProducts:
        return QStringLiteral("Button6");
    }
    return {};
}

QString nameOf(ReportAction action) {
    switch (action) {
    case ReportAction::Workers:
        return QStringLiteral("Отчет по рабочим");
    case ReportAction::Products:
        return QStringLiteral("Отчет по продукции");
    case ReportAction::DetailedWorkers:
        return QStringLiteral("Детальный отчет по рабочим");
    case ReportAction::DetailedProducts:
        return QStringLiteral("Детальный отчет по продукции");
    case ReportAction::ExcelProducts:
        return QStringLiteral("Excel");
    }
    return {};
}

// The same rows as the login's role table for the reports window; a test holds the
// two together on the real window for every role.
bool roleMayRun(app::Role role, ReportAction action) {
    if (role == app::Role::Economist || role == app::Role::Administrator)
        return true;
    return action == ReportAction::DetailedProducts;
}

std::optional<ProductKind> fixedKindOf(app::Role role) {
    if (role == app::Role::Warehouse)
        return ProductKind::Finished;
    return std::nullopt;
}

}  // namespace reports

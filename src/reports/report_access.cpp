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

// The login's own role table decides, by the objectNames of the window's controls.
bool roleMayRun(app::Role role, ReportAction action) {
    return app::roleMayUse(role, app::RoleWindow::Reports, buttonOf(action));
}

std::optional<ProductKind> fixedKindOf(app::Role role) {
    // The entries of "Вид продукции" are the kinds in their order.
    const int entry = app::fixedEntry(role, app::RoleWindow::Reports, QStringLiteral("RadioGroup1"));
    if (entry < 0)
        return std::nullopt;
    return static_cast<ProductKind>(entry);
}

}  // namespace reports

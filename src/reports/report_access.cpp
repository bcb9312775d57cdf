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
    case ReportAction::Changes:
        return QStringLiteral("N12");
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
    case ReportAction::Changes:
        return QStringLiteral("История изменений");
    }
    return {};
}

// The login's own role table decides, by the objectNames of the window's controls.
bool roleMayRun(app::Role role, ReportAction action) {
    const app::RoleWindow window =
        action == ReportAction::Changes ? app::RoleWindow::Journal : app::RoleWindow::Reports;
    return app::roleMayUse(role, window, buttonOf(action));
}

std::optional<ProductKind> fixedKindOf(app::Role role) {
    // The entries of "Вид продукции" are the kinds in their order.
    const int entry = app::fixedEntry(role, app::RoleWindow::Reports, QStringLiteral("RadioGroup1"));
    if (entry < 0)
        return std::nullopt;
    return static_cast<ProductKind>(entry);
}

}  // namespace reports

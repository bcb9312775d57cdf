#include "reports/report_access.h"

namespace reports {

// The login's own role table decides, by the objectNames of the window's controls.
bool roleMayRun(app::Role role, ReportAction action) {
    const PeriodReportEntry& report = periodReport(action);
    return app::roleMayUse(role, report.window, report.button);
}

std::optional<ProductKind> fixedKindOf(app::Role role) {
    // The entries of "Вид продукции" are the kinds in their order.
    const int entry = app::fixedEntry(role, app::RoleWindow::Reports, QStringLiteral("RadioGroup1"));
    if (entry < 0)
        return std::nullopt;
    return static_cast<ProductKind>(entry);
}

}  // namespace reports

#include "reports/report_access.h"

namespace reports {

// The login's own role table decides, by the objectNames of the window's controls.
bool roleMayRun(roles::Role role, ReportAction action) {
    const PeriodReportEntry& report = periodReport(action);
    return roles::roleMayUse(role, report.window, report.button);
}

std::optional<ProductKind> fixedKindOf(roles::Role role) {
    // The entries of "Вид продукции" are the kinds in their order.
    const int entry = roles::fixedEntry(role, roles::RoleWindow::Reports, QStringLiteral("RadioGroup1"));
    if (entry < 0)
        return std::nullopt;
    return static_cast<ProductKind>(entry);
}

}  // namespace reports

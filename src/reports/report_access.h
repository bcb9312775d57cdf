#pragma once

#include "reports/period_reports.h"
#include "reports/report_query.h"
#include "rules/roles.h"

#include <QString>
#include <optional>

// What each role may run of the reports window, for the callers that run reports
// without the window (the headless report command): the login's role table asked
// about the button that runs each report and about the product kind entries.
namespace reports {

// The objectName of the reports window's button that runs the report ("Button4", ...);
// for the change log, the journal's menu item.
inline QString buttonOf(ReportAction action) { return periodReport(action).button; }

// The report's name as the window's button shows it ("Отчет по рабочим"; "Excel" for
// the spreadsheet report).
inline QString nameOf(ReportAction action) { return periodReport(action).name; }

// Whether the role may use the report's button in the reports window.
bool roleMayRun(roles::Role role, ReportAction action);

// The product kind the login fixes for the role (finished goods for the warehouse);
// nothing for the roles that choose freely.
std::optional<ProductKind> fixedKindOf(roles::Role role);

}  // namespace reports

#pragma once

#include "rules/roles.h"
#include "reports/report_query.h"

#include <QString>
#include <optional>

// What each role may run of the reports window, for the callers that run reports
// without the window (the headless report command): the login's role table asked
// about the button that runs each report and about the product kind entries.
namespace reports {

// Changes is the change log, which the journal's menu opens ("История изменений").
enum class ReportAction { Workers, Products, DetailedWorkers, DetailedProducts, ExcelProducts, Changes };

// The objectName of the reports window's button that runs the report ("Button4", ...);
// for the change log, the journal's menu item.
QString buttonOf(ReportAction action);

// The report's name as the window's button shows it ("Отчет по рабочим"; "Excel" for
// the spreadsheet report).
QString nameOf(ReportAction action);

// Whether the role may use the report's button in the reports window.
bool roleMayRun(app::Role role, ReportAction action);

// The product kind the login fixes for the role (finished goods for the warehouse);
// nothing for the roles that choose freely.
std::optional<ProductKind> fixedKindOf(app::Role role);

}  // namespace reports

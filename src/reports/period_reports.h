#pragma once

#include "reports/report_engine/report.h"

#include <QString>

// The four printed period reports side by side: what the reports window and the
// headless report command need of each.
namespace reports {

enum class PeriodReport { Workers, Products, DetailedWorkers, DetailedProducts };

// The title's text before the period, with its three leading blanks
// ("   Отчет по рабочим за период с ").
QString titleText(PeriodReport report);

// The statement of the report's query (parameters data1, data2) and a fresh layout,
// for a caller that runs the report on a connection of its own.
QString queryOf(PeriodReport report);
report::Report layoutOf(PeriodReport report);

}  // namespace reports

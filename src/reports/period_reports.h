#pragma once

#include "reports/report_engine/report.h"
#include "reports/report_query.h"

#include "rules/roles.h"

#include <QList>
#include <QString>

// The reports of a period, in one table: what the reports window, the role rules and
// the headless report command need of each. A new report is one more row here (and,
// for a new kind of output, one more `Output`).
namespace reports {

// Changes is the change log, which the journal's menu opens ("История изменений").
enum class ReportAction { Workers, Products, DetailedWorkers, DetailedProducts, ExcelProducts, Changes };

struct PeriodReportEntry {
    enum class Output { Printed, Workbook, ChangeLog };

    ReportAction action;
    Output output;
    QString headlessName;   // the value of --report= ("workers")
    QString name;           // the button's caption, the name in messages ("Отчет по рабочим")
    // The objectName of the control that runs the report, and its window: by these the
    // role table decides who may run it.
    QString button;
    roles::RoleWindow window;
    // Reports read by a query of their own (not the change log): what reading its rows is
    // called in an error message, and the statement; parameters data1 and data2 are the
    // period.
    QString readAction;
    QString query;
    // Printed reports only: the title's text before the period, with its three leading
    // blanks ("   Отчет по рабочим за период с "), and a fresh layout.
    QString titleText;
    report::Report (*layout)() = nullptr;
    // Printed reports only: how a large result is read in stretches (report_query.h).
    ReadStretch stretch{};

    bool printed() const { return output == Output::Printed; }
};

// Every report: those of the reports window in the order of its buttons, then the
// change log.
const QList<PeriodReportEntry>& periodReports();
const PeriodReportEntry& periodReport(ReportAction action);
// The report that --report=`headlessName` asks for; null for no such report.
const PeriodReportEntry* periodReportNamed(const QString& headlessName);

// Shorthands for the printed reports.
inline QString titleText(ReportAction report) { return periodReport(report).titleText; }
inline QString queryOf(ReportAction report) { return periodReport(report).query; }
inline report::Report layoutOf(ReportAction report) { return periodReport(report).layout(); }

}  // namespace reports

#pragma once

#include "reports/report_engine/report.h"

#include <QList>
#include <QString>

// The reports of a period, in one table: what the reports window, the role rules and
// the headless report command need of each. A new report is one more row here (and,
// for a new kind of output, one more `Output`).
namespace reports {

enum class ReportAction { Workers, Products, DetailedWorkers, DetailedProducts, ExcelProducts };

struct PeriodReportEntry {
    enum class Output { Printed, Workbook };

    ReportAction action;
    Output output;
    QString headlessName;   // the value of --report= ("workers")
    QString name;           // the window button's caption, the name in messages ("Отчет по рабочим")
    QString button;         // the window button's objectName, by which the role table decides
    QString readAction;     // what reading the report's rows is called in an error message
    QString query;          // the statement; parameters data1 and data2 are the period
    // Printed reports only: the title's text before the period, with its three leading
    // blanks ("   Отчет по рабочим за период с "), and a fresh layout.
    QString titleText;
    report::Report (*layout)() = nullptr;

    bool printed() const { return output == Output::Printed; }
};

// Every report, in the order of the reports window's buttons.
const QList<PeriodReportEntry>& periodReports();
const PeriodReportEntry& periodReport(ReportAction action);
// The report that --report=`headlessName` asks for; null for no such report.
const PeriodReportEntry* periodReportNamed(const QString& headlessName);

// Shorthands for the printed reports.
inline QString titleText(ReportAction report) { return periodReport(report).titleText; }
inline QString queryOf(ReportAction report) { return periodReport(report).query; }
inline report::Report layoutOf(ReportAction report) { return periodReport(report).layout(); }

}  // namespace reports

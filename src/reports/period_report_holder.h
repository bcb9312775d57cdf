#pragma once

#include "core/dataset.h"
#include "core/window.h"
#include "reports/period_reports.h"
#include "reports/report_engine/report.h"

// The holder of one printed period report: its query on the program's connection and
// its layout, made from the report's row of the period reports' table; never shown
// itself. The reports window finds the holder of a report with `of`.
class PeriodReportHolder : public Window {
    Q_OBJECT
public:
    ~PeriodReportHolder() override;

    reports::ReportAction action() const { return action_; }
    Dataset& query() { return query_; }
    report::Report QuickRep1;

    // The holder made for the report; null while there is none.
    static PeriodReportHolder* of(reports::ReportAction action);

protected:
    // `name` is the holder's objectName ("Form16"), `datasetName` its query's.
    PeriodReportHolder(reports::ReportAction action, const QString& name, const QString& datasetName,
                       QWidget* parent);

private:
    reports::ReportAction action_;
    Dataset query_;
};

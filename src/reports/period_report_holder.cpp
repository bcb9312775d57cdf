/*
 * Registers each holder under its report action on construction and takes it out on destruction,
 * so `of` can find it without owning it.
 */
#include "reports/period_report_holder.h"

#include "core/data_module.h"

#include <QHash>

namespace {
// One holder per report, as the application creates them at start.
QHash<reports::ReportAction, PeriodReportHolder*>& holders() {
    static QHash<reports::ReportAction, PeriodReportHolder*> made;
    return made;
}
}  // namespace

// The action has to be a printed report's: the other table rows have a null `layout`, and it is
// called here.
PeriodReportHolder::PeriodReportHolder(reports::ReportAction action, const QString& name,
                                       const QString& datasetName, QWidget* parent)
    : Window(parent), QuickRep1(reports::periodReport(action).layout()), action_(action),
      query_(DataModule6->ADO_DB, datasetName) {
    const reports::PeriodReportEntry& entry = reports::periodReport(action);
    setObjectName(name);
    setWindowTitle(entry.name);
    query_.setSql(entry.query);
    query_.setAction(entry.readAction);
    // A second holder for the same action takes the first one's place.
    holders().insert(action, this);
}

PeriodReportHolder::~PeriodReportHolder() {
    // A holder already replaced leaves its successor registered.
    if (holders().value(action_) == this)
        holders().remove(action_);
}

PeriodReportHolder* PeriodReportHolder::of(reports::ReportAction action) { return holders().value(action); }

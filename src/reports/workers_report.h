#pragma once

#include "core/dataset.h"
#include "core/window.h"
#include "reports/report_engine/report.h"

#include <QString>

namespace reports {

// t_Report of the report by workers: per worker, product, kind, operation type and
// colour of the period, the good pieces (kolvo) and their pay (summa). A worker is
// told apart by the record's worker number (w_id), so two workers who share a name
// keep their own groups and sums.
extern const QString kWorkersReportQuery;

// The layout: a group per worker, in it a group per product, a line per kind,
// operation type and colour, the product's pieces and pay, the worker's pay, and
// the pay of all.
report::Report workersReportLayout();

}  // namespace reports

// Holder of the printed report by workers and its query; never shown itself.
class TForm16 : public Window {
    Q_OBJECT
public:
    explicit TForm16(QWidget* parent = nullptr);

    Dataset t_Report;
    report::Report QuickRep1;
};

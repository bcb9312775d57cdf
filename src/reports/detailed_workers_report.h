#pragma once

#include "core/dataset.h"
#include "core/window.h"
#include "reports/report_engine/report.h"

#include <QString>

namespace reports {

// w_Report of the detailed report by workers: per worker, mark, operation type, kind
// and colour of the period, all pieces (kolvo), the defective ones (brk), the pay for
// the good ones (summa) and the bonus on it (s_prize, not printed). Workers are told
// apart by their number (w_id), not by their name alone.
extern const QString kDetailedWorkersReportQuery;

// The layout: "Брак", "Количество", "Сумма" captions, a group per worker with a line
// per mark, operation type, colour and kind, the worker's sums and those of all.
report::Report detailedWorkersReportLayout();

}  // namespace reports

// Holder of the printed detailed report by workers and its query; never shown itself.
class TForm20 : public Window {
    Q_OBJECT
public:
    explicit TForm20(QWidget* parent = nullptr);

    Dataset w_Report;
    report::Report QuickRep1;
};

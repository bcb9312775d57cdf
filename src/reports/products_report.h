#pragma once

#include "core/dataset.h"
#include "core/window.h"
#include "reports/report_engine/report.h"

#include <QString>

namespace reports {

// t_Report of the report by products: per product, colour, kind, operation type and
// product rate (massa) of the period, the good pieces (kolvo) and the boxes they
// make (mass, rounded to 2 decimals).
extern const QString kProductsReportQuery;

// The layout: "Коробки" and "Количество" captions, a group per product with a line
// per kind, operation type and colour, the product's boxes and pieces, and the
// boxes and pieces of all.
report::Report productsReportLayout();

}  // namespace reports

// Holder of the printed report by products and its query; never shown itself.
class TForm17 : public Window {
    Q_OBJECT
public:
    explicit TForm17(QWidget* parent = nullptr);

    Dataset t_Report;
    report::Report QuickRep1;
};

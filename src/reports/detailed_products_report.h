#pragma once

#include "core/dataset.h"
#include "core/window.h"
#include "reports/report_engine/report.h"

#include <QString>

namespace reports {

// i_Report of the detailed report by products: per product, mark, operation type,
// kind, colour and product rate (massa) of the period, all pieces (kolvo), the
// defective ones (brk), the pay for the good ones (summa) and the boxes all pieces
// make (mass, rounded to 2 decimals).
extern const QString kDetailedProductsReportQuery;

// The layout: "Брак", "Коробки", "Кол-во", "Сумма" captions, a group per product with
// a line per mark, operation type, colour and kind, the product's sums and those of all.
report::Report detailedProductsReportLayout();

}  // namespace reports

// Holder of the printed detailed report by products and its query; never shown itself.
class TForm21 : public Window {
    Q_OBJECT
public:
    explicit TForm21(QWidget* parent = nullptr);

    Dataset i_Report;
    report::Report QuickRep1;
};

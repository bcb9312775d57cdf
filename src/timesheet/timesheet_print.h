#pragma once

#include "core/dataset.h"
#include "core/window.h"
#include "reports/report_engine/report.h"

// Printed hours time sheet of one month (the holder of its layout; never shown):
// one line per person with the hours of each day over all shifts and the total.
//
// The caller sets `mnth` and `yea` of `H_Tabel`, opens it, sets the text of the
// title label (QRLabel33), runs `QuickRep1.preview()` and closes `H_Tabel` after.
// The time sheet's spreadsheet export reads the same query.
class TForm15 : public Window {
    Q_OBJECT
public:
    explicit TForm15(QWidget* parent = nullptr);

    // Per person and month: fio, sd1 … sd31 (the hours of each day, all shifts).
    Dataset H_Tabel;
    // A4 landscape; the column header on every page, a line per person, the page number.
    report::Report QuickRep1;

    // The title over the names, "Данные за:" until the caller names the month.
    report::Item* QRLabel33() { return QuickRep1.item(QStringLiteral("QRLabel33")); }
};

#pragma once

#include "core/dataset.h"
#include "reference/reference_list.h"

class QCheckBox;

// List of the priced operations: every operation with at least one norm, its lowest
// norm price and its number of norms, searched by the beginning of the product mark.
// Adds, changes and deletes operations through the operation editor; with "Цены"
// ticked a double click opens the operation's norms; "Excel" writes the price list of
// all operations; in pick mode it hands the chosen operation, priced for the
// journal's day and shift, to the record editor.
class TForm4 : public ReferenceList {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    QPushButton* Button5;   // "Excel"; shows the export's progress
    QCheckBox* CheckBox1;   // "Цены": a double click opens the norms instead of the editor

    // Every operation, with or without norms, for the price list.
    Dataset XLS_Rep;

    void DBGrid1DblClick() override;
    void Button5Click();   // the price list into a spreadsheet

protected:
    void addRow() override;
    void changeRow() override;
    void pickRow() override;
    void deleteRow() override;

private:
    void openNorms();
};

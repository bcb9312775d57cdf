#pragma once

#include "core/dataset.h"
#include "core/picks.h"
#include "reference/reference_list.h"

class QCheckBox;

// List of the priced operations: every operation with at least one norm, its lowest
// norm price and its number of norms, searched by the beginning of the product mark.
// Adds, changes and deletes operations through the operation editor; with "Цены"
// ticked a double click opens the operation's norms; "Excel" writes the price list of
// all operations; in pick mode it hands the chosen operation, with its base price,
// back to its opener.
class TForm4 : public ReferenceList {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);

    // Shows the list in the mode its opener set; the operation chosen, if any.
    std::optional<PickedOperation> pick() {
        exec();
        return picked_;
    }
    // Shows the list in the mode its opener set, on the operation `startAt` (or on the
    // first row, for none), read afresh when `startAt` is given; afterwards the search
    // filter is undone and the list stays on the row it ended on.
    OperationPick pickFrom(std::optional<int> startAt);
    // The operation chosen since the list was last shown, if any.
    const std::optional<PickedOperation>& picked() const { return picked_; }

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
    void forgetPick() override { picked_.reset(); }
    void deleteRow() override;

private:
    void openNorms();

    std::optional<PickedOperation> picked_;
};

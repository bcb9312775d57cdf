#pragma once

#include "core/dataset_model.h"

#include <QTableView>

class Dataset;

// A read-only data grid over a dataset: titles centred and bold, whole-row selection
// that stays visible without focus (or, in a cell grid, only the current cell drawn as
// selected, and only while the grid has the focus), and the grid's current row kept
// equal to the dataset's current row in both directions.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // Shows the dataset with these columns; the model is kept per dataset, so
    // switching between datasets keeps each one's columns and styles.
    DatasetModel* showDataset(Dataset* dataset, const QList<GridColumn>& columns);
    Dataset* dataset() const { return dataset_; }
    DatasetModel* datasetModel() const { return model_; }

    // The standard width of a column whose field shows up to `characters` characters:
    // that many digits of the grid's font and a small margin, and at least as wide as
    // the bold title.
    int standardColumnWidth(int characters, const QString& title) const;

    // Selects the row of the dataset's current row.
    void followDataset();

    // A cell grid has no row selection: only the current cell is drawn as selected,
    // and only while the grid has the focus; every other cell keeps its own look.
    void setCellGrid(bool on);
    bool isCellGrid() const { return cellGrid_; }
    // Whether this cell is drawn as the selected one now.
    bool isCellInFocus(int row, int column) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showSelection();

    void applyColumns();

    Dataset* dataset_ = nullptr;
    DatasetModel* model_ = nullptr;
    bool cellGrid_ = false;
    QMetaObject::Connection currentConnection_;
    QMetaObject::Connection resetConnection_;
};

#pragma once

#include "core/dataset_model.h"

#include <QTableView>

class Dataset;

// A read-only data grid over a dataset: titles centred and bold, whole-row selection
// that stays visible without focus, and the grid's current row kept equal to the
// dataset's current row in both directions.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    // Shows the dataset with these columns; the model is kept per dataset, so
    // switching between datasets keeps each one's columns and styles.
    DatasetModel* showDataset(Dataset* dataset, const QList<GridColumn>& columns);
    Dataset* dataset() const { return dataset_; }
    DatasetModel* datasetModel() const { return model_; }

    // Selects the row of the dataset's current row.
    void followDataset();

private:
    void applyColumns();

    Dataset* dataset_ = nullptr;
    DatasetModel* model_ = nullptr;
    QMetaObject::Connection currentConnection_;
    QMetaObject::Connection resetConnection_;
};

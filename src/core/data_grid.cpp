#include "core/data_grid.h"

#include "core/dataset.h"

#include <QHeaderView>
#include <QPalette>

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    horizontalHeader()->setFont(titleFont);
    // The selection keeps its colour when the grid loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
}

DatasetModel* DataGrid::showDataset(Dataset* dataset, const QList<GridColumn>& columns) {
    auto* model = dataset->findChild<DatasetModel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!model)
        model = new DatasetModel(dataset, dataset);
    if (model->columns().isEmpty() || !columns.isEmpty())
        model->setColumns(columns);

    disconnect(currentConnection_);
    disconnect(resetConnection_);
    dataset_ = dataset;
    model_ = model;
    setModel(model);
    applyColumns();

    currentConnection_ = connect(dataset, &Dataset::currentChanged, this, [this] { followDataset(); });
    resetConnection_ = connect(dataset, &Dataset::rowsReset, this, [this] { followDataset(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, dataset](const QModelIndex& current) {
                if (dataset_ == dataset && current.isValid() && current.row() + 1 != dataset->recNo())
                    dataset->setRecNo(current.row() + 1);
            });
    followDataset();
    return model;
}

void DataGrid::applyColumns() {
    const auto& columns = model_->columns();
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, !columns[i].visible);
        setColumnWidth(i, columns[i].width);
    }
}

void DataGrid::followDataset() {
    if (!dataset_ || !model_)
        return;
    const int row = dataset_->recNo() - 1;
    if (row < 0) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && current.row() == row && selectionModel()->isRowSelected(row, {}))
        return;
    int column = current.isValid() ? current.column() : 0;
    while (column < model_->columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex target = model_->index(row, column);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
}

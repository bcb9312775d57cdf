/*
 * Shows a dataset in a table view and keeps the view's current row and the dataset's record number
 * in step. Changes in the dataset reach the view through followDataset(), and a row chosen in the
 * view goes back through setRecNo(); each side first checks whether the other is already there,
 * which ends the echo. View rows count from 0, record numbers from 1. In cell grid mode the
 * selection also depends on keyboard focus.
 */
#include "core/data_grid.h"

#include "core/dataset.h"
#include "core/grid_style.h"

#include <algorithm>

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPalette>

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    // Only the norms grid, which edits in place, shows a row indicator.
    styleGrid(*this, 0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setHighlightSections(false);
}

// The model is looked up among the dataset's direct children, so grids showing one dataset share a
// model and its columns. An empty column list keeps the columns already there.
DatasetModel* DataGrid::showDataset(Dataset* dataset, const QList<GridColumn>& columns) {
    auto* model = dataset->findChild<DatasetModel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!model)
        model = new DatasetModel(dataset, dataset);
    if (model->columns().isEmpty() || !columns.isEmpty())
        model->setColumns(columns);

    // Without this the dataset shown before would go on moving this grid.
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
                // Row 4 is record 5: if the dataset is already there, nothing is sent back. A
                // selection model left from an earlier dataset is ignored.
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
    // Record number 0 gives row -1: no row is selected.
    if (row < 0) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex current = selectionModel()->currentIndex();
    // A row can be current yet unselected, after clearSelection() above, so row mode checks both.
    if (current.isValid() && current.row() == row && (cellGrid_ || selectionModel()->isRowSelected(row, {})))
        return;
    // Keeps the user's column, moving right past hidden ones: with 0 and 1 hidden, 0 becomes 2.
    int column = current.isValid() ? current.column() : 0;
    while (column < model_->columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex target = model_->index(row, column);
    // Without focus the cell becomes current but stays unselected.
    if (cellGrid_)
        selectionModel()->setCurrentIndex(target, hasFocus() ? QItemSelectionModel::ClearAndSelect
                                                             : QItemSelectionModel::Clear);
    else
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(target);
}

// The wider of the values and the title: 10 characters of 7 px give 74, a 90 px title gives 94, so
// 94.
int DataGrid::standardColumnWidth(int characters, const QString& title) const {
    const int values = characters * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 4;
    const int titleWidth = QFontMetrics(horizontalHeader()->font()).horizontalAdvance(title) + 4;
    return std::max(values, titleWidth);
}

void DataGrid::setCellGrid(bool on) {
    cellGrid_ = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // There is no selection model until a model is set.
    if (selectionModel())
        showSelection();
}

// In row mode every column of the current row counts, focused or not.
bool DataGrid::isCellInFocus(int row, int column) const {
    if (!cellGrid_) {
        const QModelIndex current = currentIndex();
        return current.isValid() && current.row() == row;
    }
    return hasFocus() && selectionModel() && selectionModel()->isSelected(model()->index(row, column));
}

// In a cell grid the selection is the current cell while the grid has the focus, and
// nothing otherwise; the current cell itself stays where it is.
void DataGrid::showSelection() {
    if (!cellGrid_)
        return;
    const QModelIndex current = currentIndex();
    if (hasFocus() && current.isValid())
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
    viewport()->update();
}

void DataGrid::focusInEvent(QFocusEvent* event) {
    // Qt's handler may make a cell current where none was, so it runs before the selection is
    // shown.
    QTableView::focusInEvent(event);
    showSelection();
}

void DataGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    showSelection();
}

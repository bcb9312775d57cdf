#pragma once

#include "rules/norm_values.h"

#include <QAbstractTableModel>
#include <QMap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <vector>

class Dataset;
class QLineEdit;

// The norms of one operation as an editable table: the rows read from the norms
// dataset, in its order, and one more row at the end to type a new norm into. Edits
// are kept on the row being edited (one row at a time, as on a form) until the window
// stores them. The model keeps its own copy of the rows, so that a refresh after a
// store can move rows to their new places instead of starting afresh: the grid's
// current cell and an open cell editor follow their norm.
class NormModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit NormModel(QObject* parent = nullptr);

    static constexpr int columns = 3;
    static norm_values::Column column(int section) { return static_cast<norm_values::Column>(section); }

    // Takes the dataset's rows afresh; changes not yet stored are dropped.
    void load(const Dataset& norms);
    // Takes the rows of the reopened dataset after a store, keeping each norm's place
    // in the grid's eyes: a norm that changed its order moves, and `storedNewRow`, the
    // id the new row got when it was stored, becomes that row. Returns false when the
    // rows differ otherwise (another client changed them) and were taken afresh.
    bool refresh(const Dataset& norms, const QVariant& storedNewRow = QVariant());

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes a typed value; a text that is no value for the column is refused with
    // its message (shown at once) and leaves the row as it was.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Rows stored in the database, and the row after them for a new norm.
    int storedRows() const { return static_cast<int>(rows_.size()); }
    bool isNewRow(int row) const { return row == storedRows(); }
    // The database id of a stored row; an invalid QVariant for the new row.
    QVariant rowId(int row) const;
    // The row of a stored norm's id, or the new row for an invalid id (-1 when the id is gone).
    int rowOf(const QVariant& id) const;

    // The row with changes not yet stored, -1 when none.
    int pendingRow() const { return pendingRow_; }
    // The values to store for the pending row: its stored values overlaid with the
    // typed ones (a new row starts from 0 in every column, as the table's defaults).
    QMap<QString, QVariant> pendingValues() const;
    // Of those, only the ones typed into the row: what a stored row's update writes,
    // so that cells another client changed meanwhile keep that client's values.
    QMap<QString, QVariant> editedValues() const;
    void dropPending();

    // The row the grid is on, for the row indicator.
    void setCurrentRow(int row);

private:
    struct Row {
        QVariant id;
        QVariant values[columns];
    };
    static std::vector<Row> rowsOf(const Dataset& norms);
    QVariant storedValue(int row, norm_values::Column column) const;

    std::vector<Row> rows_;
    int pendingRow_ = -1;
    QMap<QString, QVariant> pending_;  // field → typed value
    int currentRow_ = -1;
};

// The cell editor: a line edit that the window can make hand over its text before a
// save, when the user presses "Сохранить" without leaving the cell.
class NormDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit NormDelegate(QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Hands the open editor's text to the model and closes the editor; false when the
    // model refused the text.
    bool finishEditing();

protected:
    // Enter hands the text over at once (the standard delegate does it later, from the
    // event loop), so the next Enter finds the row's change ready to save.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    mutable QPointer<QLineEdit> editor_;
    mutable bool refused_ = false;
};

// The editable grid of the norms window. Leaving a cell (to another cell of the row or
// another row) is reported through `cellLeft`, so the window can store the row.
class NormGrid : public QTableView {
    Q_OBJECT
public:
    explicit NormGrid(QWidget* parent = nullptr);

    NormDelegate* delegate() const { return delegate_; }
    // Moves to a cell without reporting it as a cell left (the window's own moves).
    void placeCurrent(int row, int column);
    // Moves back to a cell whose row could not be stored, and opens no editor in any
    // other cell until the user moves on: the move that led away (a Tab, say) would
    // otherwise go on to edit the next cell.
    void holdAt(const QModelIndex& cell);

signals:
    void cellLeft(const QModelIndex& previous, const QModelIndex& current);
    void cellEntered(const QModelIndex& current);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    NormDelegate* delegate_;
    bool placing_ = false;
    QPersistentModelIndex heldAt_;
};

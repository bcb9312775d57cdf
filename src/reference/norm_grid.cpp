/*
 * Keeps one operation's norms in memory and the typed changes of a single row beside them until
 * the owner stores them. Text passes from the line edit through the delegate into setData, which
 * parses it into pending_; data() shows pending_ over rows_. The owner writes pendingValues or
 * editedValues, then calls dropPending and, once the dataset is reopened, refresh, which matches
 * rows by id. The grid reports a user's move as cellLeft, and its own placements only as
 * cellEntered.
 */
#include "reference/norm_grid.h"

#include "core/dataset.h"
#include "core/grid_style.h"
#include "core/message_box.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

using norm_values::Column;

// ---------------------------------------------------------------------------
// NormModel

NormModel::NormModel(QObject* parent) : QAbstractTableModel(parent) {}

std::vector<NormModel::Row> NormModel::rowsOf(const Dataset& norms) {
    std::vector<Row> rows;
    if (!norms.isOpen())
        return rows;
    rows.reserve(norms.recordCount());
    for (int r = 0; r < norms.recordCount(); ++r) {
        Row row;
        row.id = norms.valueAt(r, QStringLiteral("id"));
        // The array index, the section number and the Column value are the same number;
        // storedValue() relies on this when it indexes by Column.
        for (int c = 0; c < columns; ++c)
            row.values[c] = norms.valueAt(r, norm_values::field(column(c)));
        rows.push_back(row);
    }
    return rows;
}

void NormModel::load(const Dataset& norms) {
    beginResetModel();
    rows_ = rowsOf(norms);
    pendingRow_ = -1;
    pending_.clear();
    endResetModel();
}

// Works in two steps, append and reorder. With ids 7 and 9 held, 12 just stored and 12, 7, 9 read
// back, rows_ first becomes 7, 9, 12; then a cell on 7 moves from row 0 to 1, one on 12 from row 2
// to 0, and the empty row stays at 3.
bool NormModel::refresh(const Dataset& norms, const QVariant& storedNewRow) {
    std::vector<Row> fresh = rowsOf(norms);
    pendingRow_ = -1;
    pending_.clear();

    // The ids the grid holds, the new row counted as the id it was stored with.
    QList<qlonglong> held;
    for (const Row& row : rows_)
        held.append(row.id.toLongLong());
    if (storedNewRow.isValid())
        held.append(storedNewRow.toLongLong());
    QList<qlonglong> now;
    for (const Row& row : fresh)
        now.append(row.id.toLongLong());
    // Sorted copies tell whether both sides hold the same ids in whatever order; `now` itself
    // stays unsorted, because its positions are the new row numbers used below.
    QList<qlonglong> heldSorted = held, nowSorted = now;
    std::sort(heldSorted.begin(), heldSorted.end());
    std::sort(nowSorted.begin(), nowSorted.end());
    if (heldSorted != nowSorted) {
        // A reset invalidates the view's indexes, so after false the caller has to place the
        // current cell again.
        beginResetModel();
        rows_ = std::move(fresh);
        endResetModel();
        return false;
    }

    // The stored new row becomes a stored row, and a new empty row follows it.
    if (storedNewRow.isValid()) {
        // The insertion goes below the row that was typed into, not at it: cells on that row keep
        // their number and now belong to the stored norm, and the added row is the empty one.
        beginInsertRows({}, storedRows() + 1, storedRows() + 1);
        Row row;
        // The id is enough here, since it is only looked up below before the fresh rows replace
        // this one.
        row.id = storedNewRow;
        rows_.push_back(row);
        endInsertRows();
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after layoutAboutToBeChanged, so that indexes a view saves in answer to that signal are
    // moved too.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // rows_ must still hold the old order here. The id is sure to be found, as both lists were
        // equal; the empty row maps to the new end.
        const int row = index.row() < storedRows() ? static_cast<int>(now.indexOf(rows_[index.row()].id.toLongLong()))
                                                   : static_cast<int>(fresh.size());
        after.append(createIndex(row, index.column()));
    }
    rows_ = std::move(fresh);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // Values may differ even in rows that did not move. currentRow_ is not remapped, so the caller
    // sets it again with setCurrentRow().
    emit dataChanged(index(0, 0), index(rowCount() - 1, columns - 1));
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    return true;
}

int NormModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : storedRows() + 1; }

int NormModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns; }

QVariant NormModel::storedValue(int row, Column c) const {
    // The empty last row and a row of -1 give an invalid value, which pendingValues() takes as
    // "nothing stored".
    if (row < 0 || row >= storedRows())
        return {};
    return rows_[row].values[static_cast<int>(c)];
}

QVariant NormModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Column c = column(index.column());
    const QString name = norm_values::field(c);
    // Presence in pending_ decides, not the value, so a pending null also hides the stored value.
    const QVariant value = index.row() == pendingRow_ && pending_.contains(name) ? pending_.value(name)
                                                                                  : storedValue(index.row(), c);
    switch (role) {
    case Qt::DisplayRole:
        return norm_values::displayText(c, value);
    case Qt::EditRole:
        return norm_values::editText(c, value);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant NormModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return norm_values::title(column(section));
    // The row indicator: the current row (pencil while it has changes), the new row.
    if (section == currentRow_)
        return section == pendingRow_ ? QStringLiteral("✎") : QStringLiteral("▶");
    if (isNewRow(section))
        return QStringLiteral("*");
    return QString();
}

Qt::ItemFlags NormModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool NormModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const Column c = column(index.column());
    const QString text = value.toString();
    // An editor left as it was opened is no change.
    if (text == data(index, Qt::EditRole).toString())
        return true;
    const norm_values::Typed typed = norm_values::parse(c, text);
    if (!typed.ok()) {
        msg::error(typed.error);
        return false;
    }
    if (pendingRow_ != index.row()) {
        // One row is edited at a time; the window stores a row before another is entered.
        pending_.clear();
        pendingRow_ = index.row();
    }
    pending_.insert(norm_values::field(c), typed.value);
    emit dataChanged(index, index);
    // The row's indicator turns into the pencil with its first change.
    emit headerDataChanged(Qt::Vertical, index.row(), index.row());
    return true;
}

QVariant NormModel::rowId(int row) const {
    if (row < 0 || row >= storedRows())
        return {};
    return rows_[row].id;
}

int NormModel::rowOf(const QVariant& id) const {
    if (!id.isValid())
        return storedRows();
    for (int row = 0; row < storedRows(); ++row)
        if (rows_[row].id.toLongLong() == id.toLongLong())
            return row;
    return -1;
}

QMap<QString, QVariant> NormModel::pendingValues() const {
    QMap<QString, QVariant> values;
    for (Column c : {Column::Norma, Column::Price, Column::Prize}) {
        const QString name = norm_values::field(c);
        QVariant value = pending_.contains(name) ? pending_.value(name) : storedValue(pendingRow_, c);
        // A new row has nothing stored, so with only norma typed as 100 it gives norma 100, price
        // 0.0 and prize 0. This comes before the null step, which would otherwise turn the untyped
        // columns into nulls.
        if (isNewRow(pendingRow_) && !value.isValid())
            value = c == Column::Price ? QVariant(0.0) : QVariant(0);
        // A stored empty cell stays empty, bound as a typed null.
        if (!value.isValid() || value.isNull())
            value = c == Column::Price ? QVariant(QMetaType::fromType<double>()) : QVariant(QMetaType::fromType<int>());
        values.insert(name, value);
    }
    return values;
}

QMap<QString, QVariant> NormModel::editedValues() const {
    // Filtering pendingValues() instead of returning pending_ keeps its typed nulls for the
    // binding. erase() returns the next position, so the loop advances only once per entry.
    QMap<QString, QVariant> values = pendingValues();
    for (auto it = values.begin(); it != values.end();)
        it = pending_.contains(it.key()) ? std::next(it) : values.erase(it);
    return values;
}

void NormModel::dropPending() {
    // The number is set aside because the state is cleared before the signals: a view that reads
    // the row in answer must find the stored values and no pencil.
    const int row = pendingRow_;
    pendingRow_ = -1;
    pending_.clear();
    if (row >= 0 && row < rowCount()) {
        emit dataChanged(index(row, 0), index(row, columns - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
}

void NormModel::setCurrentRow(int row) {
    const int before = currentRow_;
    currentRow_ = row;
    // The old row number may lie past the end when a refresh has left fewer rows.
    if (before >= 0 && before < rowCount())
        emit headerDataChanged(Qt::Vertical, before, before);
    if (row >= 0 && row < rowCount())
        emit headerDataChanged(Qt::Vertical, row, row);
}

// ---------------------------------------------------------------------------
// NormDelegate

NormDelegate::NormDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        // Compared first, so that closing an earlier editor does not forget one opened since.
        if (editor == editor_)
            editor_ = nullptr;
    });
}

QWidget* NormDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("InplaceEditor"));
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setMaxLength(40);
    // Remembered for finishEditing() and eventFilter(), which have no other way to the open
    // editor; the override is const, hence the mutable member.
    editor_ = edit;
    return edit;
}

void NormDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void NormDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    // setData's answer would be lost to finishEditing(), which reaches this method only through a
    // signal, so it is kept in refused_.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        refused_ = !model->setData(index, edit->text(), Qt::EditRole);
}

bool NormDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress && object == editor_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            finishEditing();
            // Consumed even when the text was refused, so this press does not go on to the
            // window's default button.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool NormDelegate::finishEditing() {
    if (!editor_)
        return true;
    QLineEdit* edit = editor_;
    // Cleared before the signals, so a nested call made while they are handled finds no editor and
    // does not commit the text twice.
    editor_ = nullptr;
    refused_ = false;
    // The view answers this signal with setModelData() before emit returns, so refused_ is settled
    // by the return below. The editor closes in either case.
    emit commitData(edit);
    emit closeEditor(edit, QAbstractItemDelegate::NoHint);
    return !refused_;
}

// ---------------------------------------------------------------------------
// NormGrid

NormGrid::NormGrid(QWidget* parent) : QTableView(parent), delegate_(new NormDelegate(this)) {
    setItemDelegate(delegate_);
    styleGrid(*this, 14);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

void NormGrid::placeCurrent(int row, int column) {
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // setCurrentIndex() calls currentChanged() at once, and the flag makes it keep the hold and
    // stay silent. cellEntered is emitted by hand afterwards, also when the cell was already
    // current and no change took place.
    placing_ = true;
    setCurrentIndex(model()->index(row, column));
    placing_ = false;
    emit cellEntered(currentIndex());
}

void NormGrid::holdAt(const QModelIndex& cell) {
    placeCurrent(cell.row(), cell.column());
    // Set after the placement and as a persistent index, so the hold follows its norm when rows
    // move.
    heldAt_ = currentIndex();
}

bool NormGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only the move that led away asks for another cell while the grid is held; it is
    // answered as done, since the grid stays where it was put.
    if (heldAt_.isValid() && index != heldAt_)
        return true;
    return QTableView::edit(index, trigger, event);
}

void NormGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // A move not made by placeCurrent() ends the hold.
    if (!placing_)
        heldAt_ = QPersistentModelIndex();
    QTableView::currentChanged(current, previous);
    if (placing_)
        return;
    // Without a valid previous cell there is no row to store, so the move counts as an entry only.
    // cellLeft carries both cells, and cellEntered does not follow it.
    if (previous.isValid() && current != previous)
        emit cellLeft(previous, current);
    else if (current.isValid())
        emit cellEntered(current);
}

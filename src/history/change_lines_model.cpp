/*
 * Serves a list of ready lines to a grid. setLines replaces the whole list, and the other methods
 * answer from it and from lineColumns().
 */
#include "history/change_lines_model.h"

#include "history/change_lines.h"
#include "rules/visible_text.h"

namespace history {

void ChangeLinesModel::setLines(QList<QStringList> lines) {
    // The list must change between these two calls, or attached views would keep indexes into the
    // old lines.
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
}

int ChangeLinesModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a cell has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int ChangeLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lineColumns().size());
}

QVariant ChangeLinesModel::data(const QModelIndex& index, int role) const {
    // The column is checked against the line itself, so a line shorter than the headings gives
    // empty cells.
    if (!index.isValid() || index.row() >= lines_.size() || index.column() >= lines_[index.row()].size())
        return {};
    // A direction control stored in a name is shown, not obeyed.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return visible_text::neutralised(lines_[index.row()][index.column()]);
    return {};
}

QVariant ChangeLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= lineColumns().size())
        return {};
    return lineColumns()[section].title;
}

}  // namespace history

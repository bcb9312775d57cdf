#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// Lines of the change log (change_lines.h) as a read-only table model for a grid.
namespace history {

class ChangeLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setLines(QList<QStringList> lines);
    const QList<QStringList>& lines() const { return lines_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<QStringList> lines_;
};

}  // namespace history

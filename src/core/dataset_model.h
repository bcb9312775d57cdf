#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <functional>

class Dataset;

// How a grid shows one field of its dataset.
struct GridColumn {
    QString field;
    QString title;
    int width = 64;                         // pixels; the grid's default column width is 64
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool visible = true;
};

// The rows of a dataset as a table model, columns by field name. It reads the
// dataset's rows in place (no copy), so a reload or a filter is one model reset.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Lets a window change the look of single cells (font, colours); an invalid
    // QVariant keeps the grid's default.
    using CellStyle = std::function<QVariant(const DatasetModel&, int row, const QString& field, int role)>;

    DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return dataset_; }
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    void setCellStyle(CellStyle style) { style_ = std::move(style); }
    // The same for the column titles (role ForegroundRole, FontRole, ...).
    using HeaderStyle = std::function<QVariant(const DatasetModel&, int column, const QString& field, int role)>;
    void setHeaderStyle(HeaderStyle style) { headerStyle_ = std::move(style); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The display text of a value: dates in the short date format (with the time
    // only when it is not midnight), numbers as the server sent them.
    static QString displayText(const QVariant& value);
    // An exact number as the server sends it ("12.50") as the user reads it ("12,5").
    static QString numberText(const QString& serverNumber);

private:
    Dataset* dataset_;
    QList<GridColumn> columns_;
    CellStyle style_;
    HeaderStyle headerStyle_;
};

/*
 * Serves a dataset's visible rows to Qt views, turning values into text only when a view asks for
 * them. The dataset's two reset signals bracket the model's reset, so views drop their indexes
 * before the rows change. For each cell a style function is asked first; what it leaves open comes
 * from the dataset by field name.
 */
#include "core/dataset_model.h"

#include "core/dataset.h"
#include "rules/visible_text.h"
#include "rules/number_value.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset) {
    // Begin and end must stay paired and in this order. The first signal comes while the old rows
    // are still in place, as Qt requires of `beginResetModel`.
    connect(dataset_, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(dataset_, &Dataset::rowsReset, this, [this] { endResetModel(); });
}

void DatasetModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gives 0.
    return parent.isValid() ? 0 : dataset_->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QString DatasetModel::displayText(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time of exactly midnight counts as a plain date and shows no time.
        if (dt.time() == QTime(0, 0))
            return QLocale().toString(dt.date(), QLocale::ShortFormat);
        return QLocale().toString(dt, QLocale::ShortFormat);
    }
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, with the
        // locale's decimal sign.
        return QLocale().toString(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString DatasetModel::numberText(const QString& serverNumber) {
    // The zeros are cut while the text still has the server's point; only then does the locale's
    // sign replace it.
    return numbers::withoutTrailingZeros(serverNumber.trimmed()).replace(u'.', QLocale().decimalPoint());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    // The row needs no check here, since `valueAt` gives an invalid value outside the visible
    // rows.
    if (!index.isValid() || index.column() >= columns_.size())
        return {};
    const GridColumn& column = columns_[index.column()];
    if (style_) {
        // A valid answer wins for any role. Text to display is still neutralised, as a style may
        // build it from stored data.
        QVariant styled = style_(*this, index.row(), column.field, role);
        if (styled.isValid())
            return role == Qt::DisplayRole && styled.typeId() == QMetaType::QString
                       ? visible_text::neutralised(styled.toString())
                       : styled;
    }
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = dataset_->valueAt(index.row(), column.field);
        // Exact numbers arrive as text in a numeric column. Real doubles, and text in other
        // columns, go through `displayText`.
        if (dataset_->isNumeric(dataset_->fieldIndex(column.field)) && value.typeId() == QMetaType::QString)
            return numberText(value.toString());
        // A direction control stored in a name would turn the cell around.
        return visible_text::neutralised(displayText(value));
    }
    case Qt::EditRole:
        // The raw value, without locale formatting.
        return dataset_->valueAt(index.row(), column.field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment);
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The row indicator column carries no numbers, as a data grid's indicator does not.
    if (orientation == Qt::Vertical)
        return {};
    if (section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    // Titles are not open to styling: the style function is not asked for the display role, so the
    // text comes from `columns_`.
    if (headerStyle_ && role != Qt::DisplayRole) {
        QVariant styled = headerStyle_(*this, section, columns_[section].field, role);
        if (styled.isValid())
            return styled;
    }
    if (role == Qt::DisplayRole)
        return columns_[section].title;
    return {};
}

/*
 * Reads report values by row number and field name from a dataset or a plain list, and turns them
 * into whole numbers where asked.
 */
#include "reports/report_engine/row_source.h"

#include "core/dataset.h"

namespace report {

int DatasetRows::rowCount() const { return dataset_.isOpen() ? dataset_.recordCount() : 0; }

QVariant DatasetRows::value(int row, const QString& field) const {
    // A closed dataset counts 0 rows, so it is never asked for a value.
    if (row < 0 || row >= rowCount())
        return {};
    return dataset_.valueAt(row, field);
}

QVariant RowList::value(int row, const QString& field) const {
    const auto column = fields_.indexOf(field);
    // A row may be shorter than the field list; its absent cells read as invalid, like unknown
    // fields.
    if (row < 0 || row >= rows_.size() || column < 0 || column >= rows_[row].size())
        return {};
    return rows_[row][column];
}

long long Row::integer(const QString& field) const { return integerValue(value(field), field); }

long long integerValue(const QVariant& v, const QString& field) {
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const long long whole = v.toLongLong(&ok);
    if (ok)
        return whole;
    // Numeric text such as "8.000000" reads as its whole part.
    return Decimal::fromVariant(v, field).rounded(0).toString().toLongLong();
}

}  // namespace report

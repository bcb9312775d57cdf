#pragma once

#include "reports/report_engine/row_source.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace report {

// Rows kept compactly for a report of many rows: 16 bytes a cell. Integers,
// doubles and numeric text ("1234.5600") are kept as numbers and given back in the
// form they came in; every other value (names, marks, dates, nulls) is kept once
// per column and referred to. A report's columns repeat few names and marks over
// many rows, so the rows take a fraction of what a list of QVariants takes.
class CompactRows : public RowSource {
public:
    explicit CompactRows(QStringList fields);

    const QStringList& fields() const { return fields_; }
    // Appends a row of one value per field, through `valueOf(column)`.
    template <typename ValueOf>
    void appendRow(ValueOf valueOf) {
        for (int c = 0; c < fields_.size(); ++c)
            cells_.push_back(cellOf(c, valueOf(c)));
        ++rows_;
    }
    // Gives back the room reserved beyond the rows there are.
    void squeeze() { cells_.shrink_to_fit(); }

    int rowCount() const override { return rows_; }
    QVariant value(int row, const QString& field) const override;
    Decimal number(int row, const QString& field) const override;

private:
    struct Cell {
        qint64 payload = 0;   // the integer, the decimal's units, the double's bits or the kept value's index
        quint32 type = 0;     // the integer's QMetaType id
        quint8 kind = 0;
        quint8 scale = 0;     // of a decimal
    };
    Cell cellOf(int column, const QVariant& value);
    const Cell* cellAt(int row, const QString& field) const;
    QVariant valueOf(int column, const Cell& cell) const;

    QStringList fields_;
    QHash<QString, int> columns_;
    std::vector<Cell> cells_;
    int rows_ = 0;
    // Per column: the values kept once, and where each is by its type and text.
    std::vector<QList<QVariant>> kept_;
    std::vector<QHash<QString, int>> keptIndex_;
};

}  // namespace report

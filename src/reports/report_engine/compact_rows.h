#pragma once

#include "reports/report_engine/row_source.h"
#include "reports/report_engine/stable_blocks.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <memory>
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
    // Appends a row of one value per field, through `valueOf(column)`. One thread
    // appends; others may read the rows appended before (rowCount() tells them how
    // many there are).
    template <typename ValueOf>
    void appendRow(ValueOf valueOf) {
        for (int c = 0; c < fields_.size(); ++c)
            cells_.push_back(cellOf(c, valueOf(c)));
        rows_.store(rows_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    int rowCount() const override { return rows_.load(std::memory_order_acquire); }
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
    // The cells and the kept values in blocks that never move: a growing table never
    // copies itself into one twice as large (which would hold three times its size at
    // that moment), and the pages of a report may be laid out on other threads while
    // its rows are still being appended.
    StableBlocks<Cell, (1 << 15), (1 << 14)> cells_;
    std::atomic<int> rows_{0};
    // Per column: the values kept once, and where each is: a text by itself, another
    // value by its type and text.
    std::vector<StableBlocks<QVariant, 1024, 4096>> kept_;
    std::vector<QHash<QString, int>> keptIndex_;
    std::vector<QHash<QString, int>> keptTexts_;
    std::vector<int> lastKept_;   // the kept value of each column's last cell, -1 for none
};

}  // namespace report

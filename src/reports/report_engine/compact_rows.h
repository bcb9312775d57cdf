#pragma once

#include "reports/report_engine/row_source.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <algorithm>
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
    // The cells in blocks of a fixed size: a growing table never copies itself into
    // one twice as large, which would hold three times its size at that moment.
    class Cells {
    public:
        void push_back(const Cell& cell) {
            if (size_ % kBlock == 0)
                blocks_.push_back(std::make_unique<Cell[]>(kBlock));
            else if (cut_)
                resizeLast(kBlock);
            cut_ = false;
            blocks_.back()[size_ % kBlock] = cell;
            ++size_;
        }
        const Cell& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
        // The last block cut to the cells it holds.
        void shrink_to_fit() {
            if (size_ % kBlock == 0 || cut_)
                return;
            resizeLast(size_ % kBlock);
            cut_ = true;
        }

    private:
        static constexpr std::size_t kBlock = 1 << 15;
        void resizeLast(std::size_t capacity) {
            auto last = std::make_unique<Cell[]>(capacity);
            std::copy(blocks_.back().get(), blocks_.back().get() + size_ % kBlock, last.get());
            blocks_.back() = std::move(last);
        }
        std::vector<std::unique_ptr<Cell[]>> blocks_;
        std::size_t size_ = 0;
        bool cut_ = false;   // the last block holds only its cells
    };
    Cells cells_;
    int rows_ = 0;
    // Per column: the values kept once, and where each is by its type and text.
    std::vector<QList<QVariant>> kept_;
    std::vector<QHash<QString, int>> keptIndex_;
};

}  // namespace report

#pragma once

#include "rules/decimal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dataset;

namespace report {

// The rows a report runs over. Field names are compared as given (datasets use
// lower case names).
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    // An invalid QVariant for an unknown field or a row out of range.
    virtual QVariant value(int row, const QString& field) const = 0;
    // The value as an exact decimal, as Decimal::fromVariant reads it.
    virtual Decimal number(int row, const QString& field) const {
        return Decimal::fromVariant(value(row, field), field);
    }
};

// The visible rows of an open dataset (its client-side filter applies), read in
// place; the dataset must stay open while the report is prepared.
class DatasetRows : public RowSource {
public:
    explicit DatasetRows(const Dataset& dataset) : dataset_(dataset) {}
    int rowCount() const override;
    QVariant value(int row, const QString& field) const override;

private:
    const Dataset& dataset_;
};

// A plain list of rows, e.g. computed by the caller or written by a test.
class RowList : public RowSource {
public:
    RowList() = default;
    RowList(QStringList fields, QList<QVariantList> rows)
        : fields_(std::move(fields)), rows_(std::move(rows)) {}
    void append(QVariantList row) { rows_.append(std::move(row)); }
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    QVariant value(int row, const QString& field) const override;

private:
    QStringList fields_;
    QList<QVariantList> rows_;
};

// A value read as an integer as a report reads it: empty as 0, numeric text such as
// "8.000000" as its whole part; `field` names it in a refusal of a value that is no number.
long long integerValue(const QVariant& value, const QString& field);

// One row as the items of a band see it. In a group header it is the group's first
// row, in a group footer the group's last row; in bands printed with no row at all
// (a header, the report footer of an empty report, the page footer) every value is
// invalid.
class Row {
public:
    Row(const RowSource* source, int row) : source_(source), row_(row) {}
    bool isValid() const { return source_ && row_ >= 0 && row_ < source_->rowCount(); }
    int index() const { return row_; }
    QVariant value(const QString& field) const { return isValid() ? source_->value(row_, field) : QVariant(); }
    // The field as an exact decimal (empty or non-numeric counts as 0).
    Decimal number(const QString& field) const { return isValid() ? source_->number(row_, field) : Decimal(); }
    // The field read as an integer, empty as 0.
    long long integer(const QString& field) const;

private:
    const RowSource* source_;
    int row_;
};

}  // namespace report

/*
 * Reads a statement's whole result into memory and serves it through a list of visible row
 * indexes. `open()` fills `rows_`, the filter builds `visible_` from it, and `current_` is a
 * 0-based position in `visible_`, not in `rows_`. Opening, closing and refiltering change the rows
 * between `aboutToReset` and `rowsReset`, then announce the current row. Commands share the
 * parameter handling but keep no rows.
 */
#include "core/dataset.h"

#include "core/bulk_fetch.h"

#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

// `row_` indexes `rows_` directly, because a filter runs while `visible_` is still being built. An
// unknown field gives an invalid value.
QVariant RowRef::operator[](const QString& field) const {
    const int column = dataset_.fieldIndex(field);
    return column < 0 ? QVariant() : dataset_.rows_[row_][column];
}

namespace {
// A parameter keeps its place when it is given a new value.
void bindParam(SqlParams& params, const QString& name, const QVariant& value) {
    for (auto& p : params) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    params.append({name, value});
}
}  // namespace

Dataset::Dataset(Connection& connection, const QString& name, QObject* parent)
    : QObject(parent), connection_(connection), action_(name) {
    setObjectName(name);
}

void Dataset::setParam(const QString& name, const QVariant& value) { bindParam(params_, name, value); }

QVariant Dataset::param(const QString& name) const {
    for (const auto& p : params_)
        if (p.first == name)
            return p.second;
    return {};
}

void Dataset::open() {
    if (open_)
        return;
    // Everything is read into locals first: if the query or the fetch throws, the dataset stays
    // closed and no model is left in the middle of a reset.
    QSqlQuery query = connection_.exec(sql_, params_, action_);
    const QSqlRecord record = query.record();
    QStringList fields;
    std::vector<bool> numeric;
    std::vector<bool> read;   // by the statement's columns
    fields.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) {
        // Names are stored in lower case and `fieldIndex` compares case-sensitively, so callers
        // must ask for fields, and list those left out, in lower case.
        const QString name = record.fieldName(i).toLower();
        read.push_back(!fieldsLeftOut_.contains(name));
        if (!read.back())
            continue;
        fields.append(name);
        const int type = record.field(i).metaType().id();
        numeric.push_back(type == QMetaType::Double || type == QMetaType::Float);
    }
    std::vector<QList<QVariant>> rows;
    if (auto block = fetchAllRows(query, action_, read)) {
        rows = std::move(*block);
    } else {
        while (query.next()) {
            QList<QVariant> row;
            row.reserve(fields.size());
            // `i` counts the statement's columns, while the row holds only the kept ones. With a,
            // b, c and b left out, c is read from column 2 and stored at 1.
            for (int i = 0; i < record.count(); ++i)
                if (read[i])
                    row.append(query.value(i));
            rows.push_back(std::move(row));
        }
    }
    emit aboutToReset();
    fields_ = std::move(fields);
    numeric_ = std::move(numeric);
    rows_ = std::move(rows);
    open_ = true;
    // The filter reads the new rows through `RowRef`, so `fields_` and `rows_` must already be in
    // place.
    applyFilter();
    current_ = visible_.empty() ? -1 : 0;
    eof_ = false;
    emit rowsReset();
    emit currentChanged(recNo());
}

void Dataset::close() {
    if (!open_)
        return;
    emit aboutToReset();
    // The field names, parameters and filter stay, so a reopen needs no new setup.
    open_ = false;
    rows_.clear();
    visible_.clear();
    current_ = -1;
    eof_ = false;
    emit rowsReset();
    emit currentChanged(0);
}

void Dataset::applyFilter() {
    visible_.clear();
    visible_.reserve(rows_.size());
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i)
        if (!filtered_ || !filter_ || filter_(RowRef(*this, i)))
            visible_.push_back(i);
}

void Dataset::setRecNo(int n) {
    eof_ = false;
    const int count = recordCount();
    // Empty is handled apart because `clamp` needs a low bound no greater than the high one. With
    // 5 rows, 9 gives index 4 and 0 gives index 0.
    const int target = count == 0 ? -1 : std::clamp(n, 1, count) - 1;
    // No signal when the row is unchanged, so a listener that sets the same row back causes no
    // endless loop.
    if (target == current_)
        return;
    current_ = target;
    emit currentChanged(recNo());
}

void Dataset::next() {
    if (current_ + 1 < recordCount())
        setRecNo(current_ + 2);
    else
        eof_ = true;
}

namespace {
// Ids and numbers arrive as text, integers or doubles depending on the column's type
// and the driver, so values are compared as numbers where both are numbers.
bool sameValue(const QVariant& a, const QVariant& b) {
    // Null equals only null, not 0 or an empty text. Otherwise "007" matches 7, and "1.50" matches
    // 1.5.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool aNumber = false, bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    if (aNumber && bNumber)
        return x == y;
    return a.toString().trimmed() == b.toString().trimmed();
}
}  // namespace

bool Dataset::locate(const QString& field, const QVariant& value) {
    const int column = fieldIndex(field);
    if (column < 0)
        return false;
    // Only rows that pass the filter are searched, so a hidden row is not found.
    for (int i = 0; i < recordCount(); ++i) {
        if (sameValue(rows_[visible_[i]][column], value)) {
            setRecNo(i + 1);
            return true;
        }
    }
    return false;
}

QVariant Dataset::value(const QString& field) const {
    if (current_ < 0)
        return {};
    const int column = fieldIndex(field);
    // With `visible_` = {0, 2, 5} and `current_` = 1 the value comes from `rows_[2]`.
    return column < 0 ? QVariant() : rows_[visible_[current_]][column];
}

QVariant Dataset::valueAt(int visibleRow, int column) const {
    if (visibleRow < 0 || visibleRow >= recordCount() || column < 0 || column >= fields_.size())
        return {};
    return rows_[visible_[visibleRow]][column];
}

QVariant Dataset::valueAt(int visibleRow, const QString& field) const {
    // An unknown field becomes column -1, which the range check turns into an invalid value.
    return valueAt(visibleRow, fieldIndex(field));
}

// A changed filter shows its rows from the first one, as a filtered cursor does.
void Dataset::refilter() {
    emit aboutToReset();
    applyFilter();
    current_ = visible_.empty() ? -1 : 0;
    eof_ = false;
    emit rowsReset();
    emit currentChanged(recNo());
}

void Dataset::setFilter(Filter filter) {
    filter_ = std::move(filter);
    // Otherwise the filter is only stored, and takes effect when filtering is switched on or the
    // dataset next opens.
    if (open_ && filtered_)
        refilter();
}

void Dataset::setFiltered(bool on) {
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (open_)
        refilter();
}

void Command::setParam(const QString& name, const QVariant& value) { bindParam(params_, name, value); }

int Command::execute() { return execute(name_); }

int Command::execute(const QString& action) {
    QSqlQuery query = connection_.exec(sql_, params_, action);
    // Qt gives -1 here when the number of affected rows cannot be determined.
    return query.numRowsAffected();
}

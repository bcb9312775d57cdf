#pragma once

#include "core/connection.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class Dataset;

// One row of a dataset as a filter sees it.
class RowRef {
public:
    RowRef(const Dataset& dataset, int rawRow) : dataset_(dataset), row_(rawRow) {}
    QVariant operator[](const QString& field) const;

private:
    const Dataset& dataset_;
    int row_;
};

// A query with named parameters whose whole result is read when it opens (a static
// cursor), with a 1-based current row number, locate, and a client-side filter that
// survives closing and reopening. Grids show it through a DatasetModel.
class Dataset : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<bool(const RowRef&)>;

    Dataset(Connection& connection, const QString& name, QObject* parent = nullptr);

    Connection& connection() const { return connection_; }

    // A new text starts with no parameter values, as a re-parsed statement does.
    void setSql(const QString& statement) { sql_ = statement; params_.clear(); }
    const QString& sql() const { return sql_; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    const SqlParams& params() const { return params_; }

    // What a failure names as the action ("loading Smena1"); defaults to the name.
    void setAction(const QString& action) { action_ = action; }
    const QString& action() const { return action_; }

    // These fields of the statement's rows are not read: they are left out of the
    // dataset as if the statement did not name them, so the driver does not convert
    // them and the dataset does not keep them. For fields a window never uses; none
    // (the default) leaves every field in.
    void setFieldsLeftOut(const QStringList& fields) { fieldsLeftOut_ = fields; }

    void open();
    void close();
    void reopen() { close(); open(); }
    bool isOpen() const { return open_; }

    // Rows that pass the filter (all rows when it is switched off).
    int recordCount() const { return static_cast<int>(visible_.size()); }
    bool isEmpty() const { return visible_.empty(); }
    // 1-based number of the current row; 0 when there is none.
    int recNo() const { return current_ + 1; }
    // Moves to row n, clamped to the rows there are.
    void setRecNo(int n);
    void first() { setRecNo(1); }
    void last() { setRecNo(recordCount()); }
    // Moves on one row; past the last row `eof()` becomes true.
    void next();
    bool eof() const { return eof_ || visible_.empty(); }
    // Moves to the first row whose field equals the value; false (and stays) when none.
    bool locate(const QString& field, const QVariant& value);

    int fieldIndex(const QString& field) const { return fields_.indexOf(field); }
    const QStringList& fieldNames() const { return fields_; }
    // Whether the server sends the column as a number (exact numerics arrive as text).
    bool isNumeric(int column) const { return column >= 0 && column < static_cast<int>(numeric_.size()) && numeric_[column]; }
    // Value of the current row; an invalid QVariant when there is no row.
    QVariant value(const QString& field) const;
    QVariant valueAt(int visibleRow, int column) const;
    QVariant valueAt(int visibleRow, const QString& field) const;

    void setFilter(Filter filter);
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

signals:
    // Around every change of the rows (open, close, filter), for the grids' models.
    void aboutToReset();
    void rowsReset();
    void currentChanged(int recNo);

private:
    friend class RowRef;
    void applyFilter();
    void refilter();

    Connection& connection_;
    QString sql_;
    QString action_;
    SqlParams params_;
    QStringList fieldsLeftOut_;
    bool open_ = false;
    QStringList fields_;
    std::vector<bool> numeric_;
    std::vector<QList<QVariant>> rows_;
    std::vector<int> visible_;
    int current_ = -1;
    bool eof_ = false;
    Filter filter_;
    bool filtered_ = false;
};

// Closes a dataset when the scope ends, however the work that read it ends.
class CloseAtScopeEnd {
public:
    explicit CloseAtScopeEnd(Dataset& dataset) : dataset_(dataset) {}
    ~CloseAtScopeEnd() { dataset_.close(); }
    CloseAtScopeEnd(const CloseAtScopeEnd&) = delete;
    CloseAtScopeEnd& operator=(const CloseAtScopeEnd&) = delete;

private:
    Dataset& dataset_;
};

// A scratch or stored command: statement text with named parameters, executed on
// the connection.
class Command {
public:
    Command(Connection& connection, const QString& name) : connection_(connection), name_(name) {}
    void setSql(const QString& statement) { sql_ = statement; params_.clear(); }
    const QString& sql() const { return sql_; }
    void setParam(const QString& name, const QVariant& value);
    // Executes and returns the number of rows it changed.
    int execute();
    int execute(const QString& action);

private:
    Connection& connection_;
    QString name_;
    QString sql_;
    SqlParams params_;
};

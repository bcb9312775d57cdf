#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// Reads the whole result of an executed ODBC query in blocks of rows: the columns
// are bound to arrays (SQLBindCol, SQL_ATTR_ROW_ARRAY_SIZE) on the statement handle
// behind the QODBC result, so the driver hands over hundreds of rows per call
// instead of one value per SQLGetData call. Each value is the QVariant that
// QSqlQuery::value gives for the column (same type, same null), as QODBC makes it
// under QSql::HighPrecision; a date-time cell repeating the cell above reuses its
// QDateTime, so the local time zone is not looked up again for every row.
//
// Returns no rows (std::nullopt) when the query is not an ODBC one or has a column
// of a type read another way (binary); the caller then reads it value by value. A
// fetch that fails half-way throws DbError naming `action`.
//
// Where `columnsRead` is given (a flag for each of the statement's columns), a row holds
// the values of the columns flagged, in their order; the others are not bound, so
// the driver does not convert them.
std::optional<std::vector<QList<QVariant>>> fetchAllRows(QSqlQuery& query, const QString& action,
                                                         const std::vector<bool>& columnsRead = {});

// The same, handing each row to `take` as it is read (which may move its values
// away), so the rows need not be held all at once. False, with nothing read, where
// fetchAllRows gives no rows.
bool forEachRow(QSqlQuery& query, const QString& action, const std::function<void(QList<QVariant>&)>& take,
                const std::vector<bool>& columnsRead = {});

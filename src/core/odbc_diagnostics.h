#pragma once

#include <QString>

class QSqlDatabase;
class QSqlQuery;

namespace odbc {

// The SQLSTATE of the statement that just failed on `query` ("23505", "22003", ...),
// read from the ODBC statement's diagnostics, which Qt's driver does not pass on.
// Empty when there is none or the query does not run on ODBC.
QString sqlState(const QSqlQuery& query);

// The same for what just failed on the connection itself (a COMMIT, a ROLLBACK).
QString sqlState(const QSqlDatabase& database);

}  // namespace odbc

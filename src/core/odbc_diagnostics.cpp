#include "core/odbc_diagnostics.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#ifdef _WIN32
#include <windows.h>   // the ODBC headers build on its types
#endif
#include <sql.h>

namespace odbc {

namespace {

constexpr int kStateSize = 5;  // SQL_SQLSTATE_SIZE

using GetDiagRec = SQLRETURN(SQL_API*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR*, SQLINTEGER*, SQLCHAR*,
                                       SQLSMALLINT, SQLSMALLINT*);

// The driver manager is already loaded by Qt's ODBC plugin; resolving the one function
// from it keeps the program free of a link-time dependency on ODBC.
GetDiagRec getDiagRec() {
#ifdef Q_OS_WIN
    static const auto function = reinterpret_cast<GetDiagRec>(QLibrary::resolve(QStringLiteral("odbc32"), "SQLGetDiagRec"));
#else
    static const auto function =
        reinterpret_cast<GetDiagRec>(QLibrary::resolve(QStringLiteral("odbc"), 2, "SQLGetDiagRec"));
#endif
    return function;
}

// The first diagnostic record's SQLSTATE of an ODBC handle held in `handle`.
QString stateOf(SQLSMALLINT type, const QVariant& handle) {
    if (handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return {};
    const SQLHANDLE h = *static_cast<const SQLHANDLE*>(handle.constData());
    const GetDiagRec get = getDiagRec();
    if (!h || !get)
        return {};
    SQLCHAR state[kStateSize + 1] = {};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT messageLength = 0;
    const SQLRETURN r = get(type, h, 1, state, &nativeError, nullptr, 0, &messageLength);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
        return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(state), kStateSize);
}

}  // namespace

QString sqlState(const QSqlDatabase& database) {
    const QSqlDriver* driver = database.driver();
    // QODBC hands out its connection handle.
    return driver ? stateOf(SQL_HANDLE_DBC, driver->handle()) : QString();
}

QString sqlState(const QSqlQuery& query) {
    const QSqlResult* result = query.result();
    if (!result)
        return {};
    // QODBC hands out its statement handle (an SQLHANDLE, that is a void*).
    return stateOf(SQL_HANDLE_STMT, result->handle());
}

}  // namespace odbc

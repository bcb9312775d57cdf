#include "core/odbc_diagnostics.h"

#include <QLibrary>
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

}  // namespace

QString sqlState(const QSqlQuery& query) {
    const QSqlResult* result = query.result();
    if (!result)
        return {};
    // QODBC hands out its statement handle (an SQLHANDLE, that is a void*).
    const QVariant handle = result->handle();
    if (handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return {};
    const SQLHANDLE statement = *static_cast<const SQLHANDLE*>(handle.constData());
    const GetDiagRec get = getDiagRec();
    if (!statement || !get)
        return {};
    SQLCHAR state[kStateSize + 1] = {};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT messageLength = 0;
    const SQLRETURN r = get(SQL_HANDLE_STMT, statement, 1, state, &nativeError, nullptr, 0, &messageLength);
    if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
        return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(state), kStateSize);
}

}  // namespace odbc

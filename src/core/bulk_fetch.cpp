#include "core/bulk_fetch.h"

#include "core/db_error.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#ifdef _WIN32
#include <windows.h>   // the ODBC headers build on its types
#endif
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#ifndef _WIN32
#include <langinfo.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Rows per fetch: enough to make the per-call cost vanish, small enough that a wide
// row's buffers stay in the cache's reach.
constexpr SQLULEN kRowsPerFetch = 256;
// A text column is bound this wide at most; a longer value is read whole afterwards.
constexpr SQLLEN kWidestBoundText = 1024;

enum class Kind { Int, UInt, LongLong, ULongLong, Date, Time, DateTime, Utf8Text, WideText };

struct Column {
    Kind kind;
    QMetaType type;           // the type of a null value
    SQLSMALLINT cType = 0;
    SQLLEN width = 0;         // bytes of one cell
    std::unique_ptr<char[]> cells;
    std::unique_ptr<SQLLEN[]> lengths;
    QVariant lastDateTime;    // the date-time made for the cell above
    TIMESTAMP_STRUCT lastStamp{};
    // The text made for the cell above, and its bytes as the driver gave them: a
    // column sorted by a name repeats it from row to row, and the text is shared.
    QVariant lastText;
    std::string lastTextBytes;
};

Column fixedWidth(Kind kind, QMetaType::Type type, SQLSMALLINT cType, SQLLEN width) {
    return Column{kind, QMetaType(type), cType, width, {}, {}, {}, {}, {}, {}};
}

// Text as QODBC reads it: room for the declared length (and `extra`) in `unit`s of
// `unitsPerChar` each, and a terminator. QODBC gives a null text as an invalid
// QVariant, of no type.
Column text(const QSqlField& field, Kind kind, SQLSMALLINT cType, SQLLEN unit, SQLLEN unitsPerChar, SQLLEN extra) {
    SQLLEN chars = field.length() > 0 ? field.length() + extra : 64;
    chars = std::min(std::max<SQLLEN>(chars, 32), kWidestBoundText);
    return Column{kind, QMetaType(), cType, (chars * unitsPerChar + 1) * unit, {}, {}, {}, {}, {}, {}};
}

// Whether the driver hands texts over as UTF-8 when asked for narrow ones. The
// PostgreSQL driver passes the server's UTF-8 through unchanged where the C
// library's character type is UTF-8 (it sets that from the environment when it
// connects), and converts to that character type otherwise, which could not hold
// every name. Unchanged is cheaper than the UTF-16 it makes for wide texts: it
// neither counts nor converts the text twice, nor keeps a buffer for it. Windows
// drivers convert narrow texts to the ANSI code page, so texts stay wide there.
bool narrowTextsAreUtf8() {
#ifdef _WIN32
    return false;
#else
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
#endif
}

// How a column is bound, after the type QODBC gave its field.
std::optional<Column> columnFor(const QSqlField& field, bool utf8Texts) {
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
        return fixedWidth(Kind::Int, QMetaType::Int, SQL_C_SLONG, sizeof(SQLINTEGER));
    case QMetaType::UInt:
    case QMetaType::UShort:
        return fixedWidth(Kind::UInt, QMetaType::UInt, SQL_C_ULONG, sizeof(SQLUINTEGER));
    case QMetaType::LongLong:
        return fixedWidth(Kind::LongLong, QMetaType::LongLong, SQL_C_SBIGINT, sizeof(SQLBIGINT));
    case QMetaType::ULongLong:
        return fixedWidth(Kind::ULongLong, QMetaType::ULongLong, SQL_C_UBIGINT, sizeof(SQLUBIGINT));
    case QMetaType::QDate:
        return fixedWidth(Kind::Date, QMetaType::QDate, SQL_C_DATE, sizeof(DATE_STRUCT));
    case QMetaType::QTime:
        return fixedWidth(Kind::Time, QMetaType::QTime, SQL_C_TIME, sizeof(TIME_STRUCT));
    case QMetaType::QDateTime:
        return fixedWidth(Kind::DateTime, QMetaType::QDateTime, SQL_C_TIMESTAMP, sizeof(TIMESTAMP_STRUCT));
    case QMetaType::QString:
        // A character takes up to three bytes of UTF-8 within 16 bits, one or two
        // UTF-16 units; a longer value is read whole.
        if (utf8Texts)
            return text(field, Kind::Utf8Text, SQL_C_CHAR, 1, 3, 0);
        return text(field, Kind::WideText, SQL_C_WCHAR, sizeof(SQLWCHAR), 1, 0);
    case QMetaType::QByteArray:
        return std::nullopt;
    default:
        // Exact and floating numbers come as their text (QSql::HighPrecision), and so
        // does every other type; a double's text may be longer than its column size.
        return text(field, Kind::Utf8Text, SQL_C_CHAR, 1, 1, 2 + 24);
    }
}

// A value longer than its bound cell, read whole from the row it is on, in pieces
// that are joined before they are decoded (a piece may end inside a character).
std::optional<QString> readWhole(SQLHSTMT statement, SQLUSMALLINT columnNumber, SQLULEN rowInBlock, Kind kind) {
    if (!SQL_SUCCEEDED(
            SQLSetPos(statement, static_cast<SQLSETPOSIROW>(rowInBlock + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE)))
        return std::nullopt;
    const bool wide = kind == Kind::WideText;
    const size_t unit = wide ? sizeof(SQLWCHAR) : 1;
    QByteArray bytes;
    std::vector<char> piece(64 * 1024);
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN r = SQLGetData(statement, columnNumber, wide ? SQL_C_WCHAR : SQL_C_CHAR, piece.data(),
                                       static_cast<SQLLEN>(piece.size()), &length);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            return std::nullopt;
        if (length == SQL_NULL_DATA)
            return QString();
        // A piece that did not hold the rest ends at its terminator.
        size_t got;
        if (r == SQL_SUCCESS && length != SQL_NO_TOTAL)
            got = static_cast<size_t>(length);
        else if (wide)
            got = std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(piece.data())) * unit;
        else
            got = std::strlen(piece.data());
        bytes.append(piece.data(), static_cast<qsizetype>(got));
        if (r == SQL_SUCCESS)
            break;
    }
    if (wide)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    return QString::fromUtf8(bytes);
}

QString diagnostics(SQLHSTMT statement) {
    SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLWCHAR text[SQL_MAX_MESSAGE_LENGTH + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, &native, text,
                                      SQL_MAX_MESSAGE_LENGTH, &length)))
        return QStringLiteral("the rows could not be read");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// A text cell's value, of `units` characters (UTF-16 or UTF-8 as bound).
QVariant textValue(Kind kind, const char* cell, qsizetype units) {
    if (kind == Kind::WideText) {
        const auto* text = reinterpret_cast<const char16_t*>(cell);
        // Some drivers count a terminator into the length.
        if (units > 0 && text[units - 1] == 0)
            --units;
        return QVariant(QString::fromUtf16(text, units));
    }
    if (units > 0 && cell[units - 1] == 0)
        --units;
    return QVariant(QString::fromUtf8(cell, units));
}

// The cell's value; no value (std::nullopt) when a long text could not be read whole.
std::optional<QVariant> cellValue(Column& column, SQLULEN row, SQLHSTMT statement, SQLUSMALLINT columnNumber) {
    const SQLLEN length = column.lengths[row];
    if (length == SQL_NULL_DATA)
        return QVariant(column.type);
    const char* cell = column.cells.get() + row * column.width;
    switch (column.kind) {
    case Kind::Int:
        return QVariant(static_cast<int>(*reinterpret_cast<const SQLINTEGER*>(cell)));
    case Kind::UInt:
        return QVariant(static_cast<uint>(*reinterpret_cast<const SQLUINTEGER*>(cell)));
    case Kind::LongLong:
        return QVariant(static_cast<qint64>(*reinterpret_cast<const SQLBIGINT*>(cell)));
    case Kind::ULongLong:
        return QVariant(static_cast<quint64>(*reinterpret_cast<const SQLUBIGINT*>(cell)));
    case Kind::Date: {
        const auto* d = reinterpret_cast<const DATE_STRUCT*>(cell);
        return QVariant(QDate(d->year, d->month, d->day));
    }
    case Kind::Time: {
        const auto* t = reinterpret_cast<const TIME_STRUCT*>(cell);
        return QVariant(QTime(t->hour, t->minute, t->second));
    }
    case Kind::DateTime: {
        const auto* s = reinterpret_cast<const TIMESTAMP_STRUCT*>(cell);
        if (!column.lastDateTime.isValid() || std::memcmp(s, &column.lastStamp, sizeof *s) != 0) {
            column.lastStamp = *s;
            column.lastDateTime = QVariant(QDateTime(QDate(s->year, s->month, s->day),
                                                     QTime(s->hour, s->minute, s->second, s->fraction / 1000000)));
        }
        return column.lastDateTime;
    }
    case Kind::WideText:
    case Kind::Utf8Text: {
        const SQLLEN unit = column.kind == Kind::WideText ? sizeof(SQLWCHAR) : 1;
        if (length == SQL_NO_TOTAL || length > column.width - unit) {
            const auto whole = readWhole(statement, columnNumber, row, column.kind);
            return whole ? std::optional<QVariant>(*whole) : std::nullopt;
        }
        qsizetype units = length / unit;
        const std::string_view bytes(cell, static_cast<std::size_t>(units * unit));
        if (column.lastText.isValid() && bytes == column.lastTextBytes)
            return column.lastText;
        column.lastTextBytes.assign(bytes);
        column.lastText = textValue(column.kind, cell, units);
        return column.lastText;
    }
    }
    return QVariant();
}

}  // namespace

std::optional<std::vector<QList<QVariant>>> fetchAllRows(QSqlQuery& query, const QString& action,
                                                         const std::vector<bool>& columnsRead) {
    std::vector<QList<QVariant>> rows;
    if (!forEachRow(
            query, action, [&rows](QList<QVariant>& values) { rows.push_back(std::move(values)); }, columnsRead))
        return std::nullopt;
    return rows;
}

bool forEachRow(QSqlQuery& query, const QString& action, const std::function<void(QList<QVariant>&)>& take,
                const std::vector<bool>& columnsRead) {
    const QSqlResult* result = query.result();
    if (!result || query.numericalPrecisionPolicy() != QSql::HighPrecision)
        return false;
    // QODBC hands out its statement handle as a QVariant of SQLHANDLE (void*).
    const QVariant handle = result->handle();
    if (!query.driver() || std::strcmp(query.driver()->metaObject()->className(), "QODBCDriver") != 0 ||
        handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return false;
    const auto statement = *static_cast<const SQLHSTMT*>(handle.constData());
    if (!statement)
        return false;

    const QSqlRecord record = query.record();
    const bool utf8Texts = narrowTextsAreUtf8();
    // The columns read, and their numbers in the statement.
    std::vector<Column> columns;
    std::vector<SQLUSMALLINT> numbers;
    for (int i = 0; i < record.count(); ++i) {
        if (static_cast<std::size_t>(i) < columnsRead.size() && !columnsRead[i])
            continue;
        auto column = columnFor(record.field(i), utf8Texts);
        if (!column)
            return false;
        column->cells = std::make_unique<char[]>(kRowsPerFetch * column->width);
        column->lengths = std::make_unique<SQLLEN[]>(kRowsPerFetch);
        columns.push_back(std::move(*column));
        numbers.push_back(static_cast<SQLUSMALLINT>(i + 1));
    }
    const int count = static_cast<int>(columns.size());

    SQLULEN fetched = 0;
    bool bound = SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE,
                                              reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) &&
                 SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE,
                                              reinterpret_cast<SQLPOINTER>(kRowsPerFetch), 0)) &&
                 SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    for (int i = 0; bound && i < count; ++i)
        bound = SQL_SUCCEEDED(SQLBindCol(statement, numbers[i], columns[i].cType, columns[i].cells.get(),
                                         columns[i].width, columns[i].lengths.get()));
    bool read = false;
    QString failure;
    if (bound) {
        // One list for every row, its room kept, unless `take` moved its values away.
        QList<QVariant> values;
        for (;;) {
            const SQLRETURN r = SQLFetchScroll(statement, SQL_FETCH_NEXT, 0);
            if (r == SQL_NO_DATA) {
                read = true;
                break;
            }
            if (!SQL_SUCCEEDED(r)) {
                failure = diagnostics(statement);
                break;
            }
            for (SQLULEN row = 0; row < fetched && failure.isEmpty(); ++row) {
                values.clear();
                values.reserve(count);
                for (int i = 0; i < count && failure.isEmpty(); ++i) {
                    if (auto value = cellValue(columns[i], row, statement, numbers[i]))
                        values.append(std::move(*value));
                    else
                        failure = diagnostics(statement);
                }
                if (failure.isEmpty())
                    take(values);
            }
            if (!failure.isEmpty())
                break;
        }
    }
    // The handle goes back to QODBC as it had it, one row at a time and nothing bound.
    SQLFreeStmt(statement, SQL_UNBIND);
    SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    // Rows already read are gone from the cursor: a failure there is the statement's.
    if (!failure.isEmpty())
        throw DbError(action, failure);
    return read;
}

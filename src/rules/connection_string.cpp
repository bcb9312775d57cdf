#include "rules/connection_string.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace app {

namespace {

const QString kDefaultSslMode = QStringLiteral("allow");

// The characters that would let a value break out of its option of the driver string.
bool breaksOption(QChar c) {
    return c == u';' || c == u'{' || c == u'}' || c == u'=' || c.category() == QChar::Other_Control
        || c.category() == QChar::Other_Format || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool breaksOut(const QString& value) {
    for (const QChar c : value)
        if (breaksOption(c))
            return true;
    return false;
}

void refuseBreakingOut(const QString& value, const QString& whose) {
    if (breaksOut(value))
        throw ConnectionRefused(
            QStringLiteral("%1 не может содержать символы «;», «{», «}», «=» и управляющие символы.").arg(whose));
}

QString sslModeFor(const QString& server, const QString& asked) {
    if (!asked.isEmpty() && !sslModes().contains(asked))
        throw ConnectionRefused(QStringLiteral("Неизвестный режим SSL (настройка server/sslmode); допустимы: %1.")
                                    .arg(sslModes().join(QStringLiteral(", "))));
    if (asked.isEmpty() || isUnixSocket(server))
        return kDefaultSslMode;
    return asked;
}

}  // namespace

ConnectionTarget connectionTarget(const QStringList& positional, const QString& serverAddressSetting) {
    if (positional.size() >= 2 && !positional.at(1).isEmpty())
        return {positional.at(0), positional.at(1), false};
    return {QString::fromLatin1(kDefaultDatabase), serverAddressSetting, true};
}

QStringList sslModes() {
    return {QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
            QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
}

bool isUnixSocket(const QString& server) {
    return server.isEmpty() || server.startsWith(u'/') || server.startsWith(u'@');
}

QString serverPort(const QString& portSetting) {
    if (portSetting.isEmpty())
        return QStringLiteral("5432");
    // Digits only: toInt() alone would take "+5432" or " 5432".
    bool ok = false;
    const int port = portSetting.toInt(&ok);
    const bool digits = std::all_of(portSetting.begin(), portSetting.end(),
                                    [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits || !ok || port < 1 || port > 65535)
        throw ConnectionRefused(QStringLiteral("Порт сервера (настройка server/port) должен быть числом от 1 до 65535."));
    return QString::number(port);
}

QString defaultDriverName() {
#ifdef _WIN32
    return QStringLiteral("PostgreSQL Unicode(x64)");
#else
    return QStringLiteral("PostgreSQL UNICODE");
#endif
}

QString driverConnectionString(const ConnectionTarget& target, const QString& user, const QString& sslMode,
                               const QString& port, const QString& driver) {
    refuseBreakingOut(target.database, QStringLiteral("Имя базы данных"));
    refuseBreakingOut(target.server, target.serverFromSettings
                                         ? QStringLiteral("Адрес сервера (настройка server/address)")
                                         : QStringLiteral("Адрес сервера"));
    refuseBreakingOut(user, QStringLiteral("Пользователь БД (настройка server/user)"));
    refuseBreakingOut(driver, QStringLiteral("Драйвер ODBC (настройка server/driver)"));
    const std::vector<std::pair<const char*, QString>> options = {
        {"DRIVER", u'{' + (driver.isEmpty() ? defaultDriverName() : driver) + u'}'},
        {"DATABASE", target.database},
        {"SERVER", target.server},
        {"PORT", serverPort(port)},
        {"UID", user},
        {"PWD", QString()},
        {"SSLmode", sslModeFor(target.server, sslMode)},
        {"ReadOnly", QStringLiteral("0")},
        // "-0": on an error inside a transaction the driver leaves the transaction to
        // the program (which rolls it back; the server refuses every further statement
        // until then), instead of wrapping every statement of a transaction in a
        // savepoint and its release (two more messages per statement).
        {"Protocol", QStringLiteral("7.4-0")},
        {"FakeOidIndex", QStringLiteral("0")},
        {"ShowOidColumn", QStringLiteral("0")},
        {"RowVersioning", QStringLiteral("0")},
        {"ShowSystemTables", QStringLiteral("0")},
        {"Fetch", QStringLiteral("100")},
        {"UnknownSizes", QStringLiteral("0")},
        {"MaxVarcharSize", QStringLiteral("255")},
        {"MaxLongVarcharSize", QStringLiteral("8190")},
        {"Debug", QStringLiteral("0")},
        {"CommLog", QStringLiteral("0")},
        {"UseDeclareFetch", QStringLiteral("0")},
        {"TextAsLongVarchar", QStringLiteral("1")},
        {"UnknownsAsLongVarchar", QStringLiteral("0")},
        {"BoolsAsChar", QStringLiteral("1")},
        {"Parse", QStringLiteral("0")},
        {"ExtraSysTablePrefixes", QString()},
        {"LFConversion", QStringLiteral("1")},
        {"UpdatableCursors", QStringLiteral("1")},
        {"TrueIsMinus1", QStringLiteral("0")},
        {"BI", QStringLiteral("0")},
        {"ByteaAsLongVarBinary", QStringLiteral("1")},
        // The driver writes the bound values into the statement itself and sends it
        // once, instead of a prepare, an execute and a deallocation for every
        // statement the program runs once.
        {"UseServerSidePrepare", QStringLiteral("0")},
        {"LowerCaseIdentifier", QStringLiteral("0")},
        {"D6", QStringLiteral("-101")},
        {"OptionalErrors", QStringLiteral("0")},
        {"XaOpt", QStringLiteral("1")},
        // Run by the driver at every connect, also when the connection is reopened:
        // the sorts of a report of a month or a year stay in memory.
        {"ConnSettings", QStringLiteral("{set work_mem = '64MB'}")},
    };
    QStringList parts;
    parts.reserve(static_cast<int>(options.size()));
    for (const auto& [key, value] : options)
        parts.append(QLatin1String(key) + u'=' + value);
    return parts.join(u';');
}

}  // namespace app

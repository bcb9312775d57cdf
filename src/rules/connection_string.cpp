#include "rules/connection_string.h"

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

QString driverConnectionString(const ConnectionTarget& target, const QString& user, const QString& sslMode) {
    refuseBreakingOut(target.database, QStringLiteral("Имя базы данных"));
    refuseBreakingOut(target.server, target.serverFromSettings
                                         ? QStringLiteral("Адрес сервера (настройка server/address)")
                                         : QStringLiteral("Адрес сервера"));
    refuseBreakingOut(user, QStringLiteral("Пользователь БД (настройка server/user)"));
    const std::vector<std::pair<const char*, QString>> options = {
        {"DRIVER", QStringLiteral("{PostgreSQL UNICODE}")},
        {"DATABASE", target.database},
        {"SERVER", target.server},
        {"PORT", QStringLiteral("5432")},
        {"UID", user},
        {"PWD", QString()},
        {"SSLmode", sslModeFor(target.server, sslMode)},
        {"ReadOnly", QStringLiteral("0")},
        {"Protocol", QStringLiteral("7.4")},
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
        {"UseServerSidePrepare", QStringLiteral("1")},
        {"LowerCaseIdentifier", QStringLiteral("0")},
        {"D6", QStringLiteral("-101")},
        {"OptionalErrors", QStringLiteral("0")},
        {"XaOpt", QStringLiteral("1")},
    };
    QStringList parts;
    parts.reserve(static_cast<int>(options.size()));
    for (const auto& [key, value] : options)
        parts.append(QLatin1String(key) + u'=' + value);
    return parts.join(u';');
}

}  // namespace app

#include "rules/connection_string.h"

#include <utility>
#include <vector>

namespace app {

ConnectionTarget connectionTarget(const QStringList& positional, const QString& serverAddressSetting) {
    if (positional.size() >= 2 && !positional.at(1).isEmpty())
        return {positional.at(0), positional.at(1)};
    return {QString::fromLatin1(kDefaultDatabase), serverAddressSetting};
}

QString driverConnectionString(const ConnectionTarget& target, const QString& user) {
    const std::vector<std::pair<const char*, QString>> options = {
        {"DRIVER", QStringLiteral("{PostgreSQL UNICODE}")},
        {"DATABASE", target.database},
        {"SERVER", target.server},
        {"PORT", QStringLiteral("5432")},
        {"UID", user},
        {"PWD", QString()},
        {"SSLmode", QStringLiteral("allow")},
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

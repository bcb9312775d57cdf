#include "core/settings.h"

#include <memory>

namespace app::settings {

namespace {
std::unique_ptr<QSettings>& instance() {
    static std::unique_ptr<QSettings> s;
    return s;
}
}  // namespace

void useFile(const QString& path) {
    instance() = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QSettings& store() {
    if (!instance())
        instance() = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                 QStringLiteral("Piecework"), QStringLiteral("piecework"));
    return *instance();
}

QString serverAddress() { return store().value(QStringLiteral("server/address")).toString(); }
QString databaseUser() { return store().value(QStringLiteral("server/user")).toString(); }
QString exportFolder() { return store().value(QStringLiteral("export/folder")).toString(); }
bool openExports() { return store().value(QStringLiteral("export/open"), false).toBool(); }

}  // namespace app::settings

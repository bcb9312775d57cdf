#include "core/settings.h"

#include "core/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace app::settings {

namespace {

std::unique_ptr<QSettings>& instance() {
    static std::unique_ptr<QSettings> s;
    return s;
}

// The user's own configuration folder: ~/.config (XDG_CONFIG_HOME) on Linux, the
// roaming profile (%APPDATA%) on Windows, where a user's settings follow them.
QString defaultFile() {
#ifdef _WIN32
    const QString folder = qEnvironmentVariable("APPDATA");
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    return folder + QStringLiteral("/Piecework/piecework.conf");
}

}  // namespace

void useFile(const QString& path) {
    instance() = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QSettings& store() {
    if (!instance())
        useFile(defaultFile());
    return *instance();
}

bool save() {
    QSettings& s = store();
    if (!platform::createOwnerOnly(s.fileName()))
        return false;
    s.sync();
    // Whatever wrote the file last, it leaves here as the owner's alone.
    return s.status() == QSettings::NoError && platform::restrictToOwner(s.fileName());
}

QString untrustedFileReason() { return platform::othersMayChange(store().fileName()); }

QString serverAddress() { return store().value(QStringLiteral("server/address")).toString(); }
QString databaseUser() { return store().value(QStringLiteral("server/user")).toString(); }
QString sslMode() { return store().value(QStringLiteral("server/sslmode")).toString(); }
QString serverPort() { return store().value(QStringLiteral("server/port")).toString(); }
QString odbcDriver() { return store().value(QStringLiteral("server/driver")).toString(); }
QString exportFolder() { return store().value(QStringLiteral("export/folder")).toString(); }
bool openExports() { return store().value(QStringLiteral("export/open"), false).toBool(); }

}  // namespace app::settings

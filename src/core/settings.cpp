#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace app::settings {

namespace {

std::unique_ptr<QSettings>& instance() {
    static std::unique_ptr<QSettings> s;
    return s;
}

QString defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Piecework/piecework.conf");
}

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Creates the file empty with the owner's mode before QSettings first writes it:
// QSettings replaces the file by a new one that takes the old one's permissions, so
// the file is never readable by others, not even for a moment.
bool makeOwnerOnly(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
    if (fd < 0)
        return false;
    const bool done = ::fchmod(fd, kOwnerOnly) == 0;
    ::close(fd);
    return done;
}

bool writableByOthers(const struct stat& st) {
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_uid != geteuid() && st.st_uid != 0);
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
    if (!makeOwnerOnly(s.fileName()))
        return false;
    s.sync();
    // Whatever wrote the file last, it leaves here as the owner's alone.
    return s.status() == QSettings::NoError
        && ::chmod(QFile::encodeName(s.fileName()).constData(), kOwnerOnly) == 0;
}

QString untrustedFileReason() {
    const QString path = store().fileName();
    struct stat file {};
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return {};
    const QString fix = QStringLiteral("Коды доступа из него не читаются. Исправьте: chmod 600 %1")
                            .arg(QDir::toNativeSeparators(path));
    if (S_ISLNK(file.st_mode) || !S_ISREG(file.st_mode) || writableByOthers(file))
        return QStringLiteral("Файл настроек %1 могут изменить другие пользователи. %2")
            .arg(QDir::toNativeSeparators(path), fix);
    // A folder others may write to lets them put another file in its place
    // (unless the folder is sticky, as /tmp is).
    struct stat folder {};
    const QString folderPath = QFileInfo(path).absolutePath();
    if (::stat(QFile::encodeName(folderPath).constData(), &folder) == 0 && writableByOthers(folder)
        && (folder.st_mode & S_ISVTX) == 0)
        return QStringLiteral("Файл настроек %1 лежит в папке, куда пишут другие пользователи; коды доступа"
                              " из него не читаются. Исправьте: chmod go-w %2")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folderPath));
    return {};
}

QString serverAddress() { return store().value(QStringLiteral("server/address")).toString(); }
QString databaseUser() { return store().value(QStringLiteral("server/user")).toString(); }
QString sslMode() { return store().value(QStringLiteral("server/sslmode")).toString(); }
QString serverPort() { return store().value(QStringLiteral("server/port")).toString(); }
QString exportFolder() { return store().value(QStringLiteral("export/folder")).toString(); }
bool openExports() { return store().value(QStringLiteral("export/open"), false).toBool(); }

}  // namespace app::settings

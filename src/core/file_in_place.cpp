#include "core/file_in_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

std::optional<struct stat> linkStatus(const QString& path) {
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// Why the file there may not be replaced; empty for a regular file or nothing at all.
QString refusalOfExisting(const std::optional<struct stat>& existing) {
    if (!existing || S_ISREG(existing->st_mode))
        return {};
    if (S_ISDIR(existing->st_mode))
        return QStringLiteral("это папка, а не файл");
    return QStringLiteral("это не обычный файл (канал, устройство или ссылка); писать можно только"
                          " в обычный файл или в новый");
}

// ".~NAME.XXXXXX", as QTemporaryFile names them from the template below.
bool isTemporaryName(const QString& name) {
    if (!name.startsWith(QLatin1String(".~")))
        return false;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 2 || name.size() - dot - 1 != 6)
        return false;
    for (const QChar c : name.mid(dot + 1))
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the user's temporary files in the folder whose writer is gone: a writer holds
// its lock until it ends, however it ends.
void removeAbandonedTemporaries(const QDir& folder) {
    const QStringList names =
        folder.entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!isTemporaryName(name))
            continue;
        const QByteArray path = native(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat there {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &there) == 0
            && sameFile(opened, there))
            ::unlink(path.constData());
        ::close(fd);
    }
}

// Creates the temporary file and takes its lock. A file removed by another writer's
// clean-up between its creation and the lock is made again, under a new name.
std::unique_ptr<QTemporaryFile> openLocked(const QString& nameTemplate, QString& failure) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto temporary = std::make_unique<QTemporaryFile>(nameTemplate);
        if (!temporary->open()) {
            failure = temporary->errorString();
            return nullptr;
        }
        struct stat opened {};
        struct stat there {};
        if (::flock(temporary->handle(), LOCK_EX | LOCK_NB) == 0 && ::fstat(temporary->handle(), &opened) == 0
            && ::lstat(native(temporary->fileName()).constData(), &there) == 0 && sameFile(opened, there))
            return temporary;
    }
    failure = QStringLiteral("временный файл занят другой записью");
    return nullptr;
}

void givePermissionsOfNewFile(int fd) {
    const mode_t mask = umask(0);
    umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

// The read, write and run bits only: a set-user-id bit is nothing a report should take over.
void givePermissionsOf(int fd, const struct stat& replaced) {
    ::fchmod(fd, replaced.st_mode & 0777);
    if (replaced.st_gid != getegid() && ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
        // Not a group of the user's: the file keeps the user's group, and loses what the
        // old group could do rather than give it to another group.
        ::fchmod(fd, replaced.st_mode & 0707);
    }
}

}  // namespace

QString writeInPlace(const QString& target, const std::function<QString(const QString& temporaryPath)>& write) {
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return QStringLiteral("нет папки %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    const QString finalPath = info.absoluteFilePath();
    const std::optional<struct stat> replaced = linkStatus(finalPath);
    if (const QString why = refusalOfExisting(replaced); !why.isEmpty())
        return why;

    removeAbandonedTemporaries(folder);
    QString failure;
    const std::unique_ptr<QTemporaryFile> locked =
        openLocked(folder.filePath(QStringLiteral(".~%1.XXXXXX").arg(info.fileName())), failure);
    if (!locked)
        return failure;
    QTemporaryFile& temporary = *locked;
    // The temporary file stays open (and locked) while the writer opens it by its name.
    if (failure = write(temporary.fileName()); !failure.isEmpty())
        return failure;

    // What is there now is replaced, not what was there at the start.
    const std::optional<struct stat> now = linkStatus(finalPath);
    if (const QString why = refusalOfExisting(now); !why.isEmpty())
        return why;
    if (now)
        givePermissionsOf(temporary.handle(), *now);
    else
        givePermissionsOfNewFile(temporary.handle());
    if (std::rename(native(temporary.fileName()).constData(), native(finalPath).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    temporary.setAutoRemove(false);
    return {};
}

}  // namespace app

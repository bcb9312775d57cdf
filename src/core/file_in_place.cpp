#include "core/file_in_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace app {

#ifdef _WIN32

// On Windows the temporary file is held open without delete sharing while it is
// written, so nobody can remove or rename it meanwhile, and takes the target's
// place through its own handle (a rename by handle): no name can be swapped in
// between. The folder is the user's profile or a folder its access list guards.
QString writeInPlace(const QString& target, const std::function<QString(const QString& temporaryPath)>& write) {
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return QStringLiteral("нет папки %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return info.isDir() ? QStringLiteral("это папка, а не файл")
                            : QStringLiteral("это не обычный файл (канал, устройство или ссылка); писать можно только"
                                             " в обычный файл или в новый");
    const std::wstring finalPath = QDir::toNativeSeparators(info.absoluteFilePath()).toStdWString();
    HANDLE handle = INVALID_HANDLE_VALUE;
    QString temporaryPath;
    for (int attempt = 0; attempt < 20 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temporaryPath = folder.filePath(QStringLiteral(".~%1.%2").arg(info.fileName()).arg(
            QString::number(GetTickCount64() ^ (static_cast<quint64>(GetCurrentProcessId()) << 20) ^ attempt, 36)
                .right(6)));
        handle = CreateFileW(QDir::toNativeSeparators(temporaryPath).toStdWString().c_str(),
                             GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return QStringLiteral("не удалось создать временный файл в папке %1")
                .arg(QDir::toNativeSeparators(folder.absolutePath()));
    }
    if (handle == INVALID_HANDLE_VALUE)
        return QStringLiteral("временный файл занят другой записью");
    const auto discard = [&] {
        FILE_DISPOSITION_INFO remove{TRUE};
        SetFileInformationByHandle(handle, FileDispositionInfo, &remove, sizeof remove);
        CloseHandle(handle);
    };
    if (const QString failure = write(temporaryPath); !failure.isEmpty()) {
        discard();
        return failure;
    }
    if (!FlushFileBuffers(handle)) {
        discard();
        return QStringLiteral("файл не записан на диск");
    }
    const std::size_t nameBytes = finalPath.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, finalPath.c_str(), nameBytes);
    if (!SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
        discard();
        return QStringLiteral("файл %1 занят другой программой").arg(QDir::toNativeSeparators(target));
    }
    CloseHandle(handle);
    return {};
}

#else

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

#endif

}  // namespace app

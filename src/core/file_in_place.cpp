#include "core/file_in_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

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
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace app {

// Both sides name their temporary files alike and say a full disk alike.
namespace {

// The six letters and digits that end a temporary file's name (".~NAME.XXXXXX").
QString randomSuffix() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))]);
    return suffix;
}

// ".~NAME.XXXXXX", as the temporary files are named; no other file is taken for one.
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

QString diskFull(const QString& target) {
    return QStringLiteral("на диске нет свободного места, файл %1 не записан").arg(QDir::toNativeSeparators(target));
}

}  // namespace

#ifdef _WIN32

// On Windows the temporary file is created anew (never an existing file) and held
// open without delete sharing while it is written, so nobody can remove or rename
// it meanwhile: the open file is the lock. It then takes the target's place
// through a handle of its own (a rename by handle), after the file behind that
// handle is checked to be the one created: a name swapped in between is refused.
// Windows has no sticky folders; the folder is trusted to its access list (the
// user's profile is the user's alone).
namespace {

std::wstring wide(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

bool noRoomLeft(const QDir& folder) {
    ULARGE_INTEGER available{};
    return GetDiskFreeSpaceExW(wide(folder.absolutePath()).c_str(), &available, nullptr, nullptr)
        && available.QuadPart == 0;
}

struct FileIdentity {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Removes the temporary files of earlier writes to the folder that were cut short:
// a file still being written is held open and cannot be removed.
void removeAbandonedTemporaries(const QDir& folder) {
    const QStringList names = folder.entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (isTemporaryName(name))
            DeleteFileW(wide(folder.filePath(name)).c_str());
}

QString writeThrough(const QString& target, const std::function<QString(const QString& path)>& write) {
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return QStringLiteral("нет папки %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    const QString finalPath = info.absoluteFilePath();
    if (info.isDir())
        return QStringLiteral("это папка, а не файл");
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return QStringLiteral("это не обычный файл (канал, устройство или ссылка); писать можно только"
                              " в обычный файл или в новый");
    removeAbandonedTemporaries(folder);

    QString temporaryPath;
    HANDLE guard = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 20 && guard == INVALID_HANDLE_VALUE; ++attempt) {
        temporaryPath = folder.filePath(QStringLiteral(".~%1.%2").arg(info.fileName(), randomSuffix()));
        guard = CreateFileW(wide(temporaryPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (guard == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return QStringLiteral("не удалось создать временный файл в папке %1")
                .arg(QDir::toNativeSeparators(folder.absolutePath()));
    }
    if (guard == INVALID_HANDLE_VALUE)
        return QStringLiteral("временный файл занят другой записью");
    const std::optional<FileIdentity> created = identityOf(guard);
    const auto removeOurs = [&] {
        CloseHandle(guard);
        DeleteFileW(wide(temporaryPath).c_str());
    };
    if (const QString why = write(temporaryPath); !why.isEmpty()) {
        removeOurs();
        return noRoomLeft(folder) ? diskFull(finalPath) : why;
    }
    // The writer has closed the file; a handle that may rename it replaces the guard.
    CloseHandle(guard);
    HANDLE file = CreateFileW(wide(temporaryPath).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE || !created || identityOf(file) != created) {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        return QStringLiteral("временный файл %1 подменен другой программой; файл не записан")
            .arg(QDir::toNativeSeparators(temporaryPath));
    }
    const auto discard = [&] {
        FILE_DISPOSITION_INFO remove{TRUE};
        SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
        CloseHandle(file);
    };
    if (!FlushFileBuffers(file) || noRoomLeft(folder)) {
        const bool full = GetLastError() == ERROR_DISK_FULL || noRoomLeft(folder);
        discard();
        return full ? diskFull(finalPath) : QStringLiteral("файл %1 не записан на диск").arg(QDir::toNativeSeparators(finalPath));
    }
    // The temporary file is hidden while it is written, and a rename keeps a file's
    // attributes: the file it becomes is an ordinary one, or keeps those of the file it
    // replaces.
    FILE_BASIC_INFO look{};
    const DWORD replaced = GetFileAttributesW(wide(finalPath).c_str());
    look.FileAttributes = replaced == INVALID_FILE_ATTRIBUTES || replaced == 0 ? FILE_ATTRIBUTE_NORMAL : replaced;
    if (!SetFileInformationByHandle(file, FileBasicInfo, &look, sizeof look)) {
        discard();
        return QStringLiteral("файл %1 не записан на диск").arg(QDir::toNativeSeparators(finalPath));
    }
    const std::wstring name = wide(finalPath);
    const std::size_t nameBytes = name.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, name.c_str(), nameBytes);
    if (!SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
        discard();
        return QStringLiteral("файл %1 занят другой программой").arg(QDir::toNativeSeparators(finalPath));
    }
    CloseHandle(file);
    return {};
}

}  // namespace

QString writeFileInPlace(const QString& target, const std::function<QString(QFile& file)>& write) {
    return writeThrough(target, [&write](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        QString why = write(file);
        if (why.isEmpty() && (!file.flush() || file.error() != QFileDevice::NoError))
            why = file.errorString();
        return why;
    });
}

QString writeInPlace(const QString& target, const std::function<QString(const QString& temporaryPath)>& write) {
    return writeThrough(target, write);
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

// Why the folder is no place for a file of this user's: another user can rename, remove
// or replace what is in it (its owner always can; others when they may write there and
// the sticky bit does not stop them). Empty for a folder that is safe.
QString refusalOfFolder(const QString& folder, const struct stat& st) {
    const QString shown = QDir::toNativeSeparators(folder);
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("папка %1 принадлежит другому пользователю, он может подменить в ней файл;"
                              " сохраните файл в свою папку")
            .arg(shown);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
        return QStringLiteral("в папку %1 могут писать другие пользователи, и она не защищена от подмены"
                              " чужих файлов (нет бита sticky); сохраните файл в свою папку")
            .arg(shown);
    return {};
}

// A file of another user in a shared folder: the sticky bit keeps it theirs.
QString refusalOfOthersFile(const QString& target, const struct stat& folder, const struct stat& existing) {
    const uid_t me = ::geteuid();
    if (existing.st_uid == me || me == 0 || folder.st_uid == me || !(folder.st_mode & S_ISVTX))
        return {};
    return QStringLiteral("файл %1 принадлежит другому пользователю; выберите другое имя файла")
        .arg(QDir::toNativeSeparators(target));
}

// True when the file system of `fd` has no room left for the user: a write there has
// failed, or would have, however the writer reported it.
bool noRoomLeft(int fd) {
    struct statvfs st {};
    if (::fstatvfs(fd, &st) != 0)
        return false;
    return (::geteuid() == 0 ? st.f_bfree : st.f_bavail) == 0;
}

// The temporary file: created here, exclusively, read and written by the user alone.
class Temporary {
public:
    ~Temporary() {
        if (fd_ < 0)
            return;
        // Removed only while the name still leads to this file: a name someone else
        // has taken over is theirs.
        if (!committed_ && isStillOurs())
            ::unlink(native(path_).constData());
        ::close(fd_);
    }

    // Creates ".~NAME.XXXXXX" beside the target and takes its lock; empty, or why not.
    QString create(const QDir& folder, const QString& name) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            path_ = folder.filePath(QStringLiteral(".~%1.%2").arg(name, randomSuffix()));
            fd_ = ::open(native(path_).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ < 0) {
                if (errno == EEXIST)
                    continue;
                return QString::fromLocal8Bit(std::strerror(errno));
            }
            // Another writer's clean-up may remove a file between its creation and its
            // lock; such a file is let go and another made.
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && isStillOurs())
                return {};
            ::close(fd_);
            fd_ = -1;
        }
        return QStringLiteral("временный файл занят другой записью");
    }

    int fd() const { return fd_; }
    const QString& path() const { return path_; }

    bool isStillOurs() const {
        struct stat opened {};
        struct stat there {};
        return ::fstat(fd_, &opened) == 0 && ::lstat(native(path_).constData(), &there) == 0
            && sameFile(opened, there);
    }
    void committed() { committed_ = true; }

private:
    QString path_;
    int fd_ = -1;
    bool committed_ = false;
};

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

// The folder's entry of the renamed file reaches the disk too.
void syncFolder(const QDir& folder) {
    const int fd = ::open(native(folder.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

using Writer = std::function<QString(const Temporary&)>;

QString writeThrough(const QString& target, const Writer& write) {
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    struct stat folderStatus {};
    if (::stat(native(folder.absolutePath()).constData(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode))
        return QStringLiteral("нет папки %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    if (const QString why = refusalOfFolder(folder.absolutePath(), folderStatus); !why.isEmpty())
        return why;
    const QString finalPath = info.absoluteFilePath();
    const std::optional<struct stat> replaced = linkStatus(finalPath);
    if (const QString why = refusalOfExisting(replaced); !why.isEmpty())
        return why;
    if (replaced)
        if (const QString why = refusalOfOthersFile(finalPath, folderStatus, *replaced); !why.isEmpty())
            return why;

    removeAbandonedTemporaries(folder);
    Temporary temporary;
    if (const QString why = temporary.create(folder, info.fileName()); !why.isEmpty())
        return why;
    if (const QString why = write(temporary); !why.isEmpty())
        return noRoomLeft(temporary.fd()) ? diskFull(finalPath) : why;
    if (::fsync(temporary.fd()) != 0) {
        const int error = errno;
        return error == ENOSPC || error == EDQUOT ? diskFull(finalPath) : QString::fromLocal8Bit(std::strerror(error));
    }
    // A writer that does not check its own writes (a PDF writer) still leaves a file
    // cut short on a full disk.
    if (noRoomLeft(temporary.fd()))
        return diskFull(finalPath);

    // What is there now is replaced, not what was there at the start.
    const std::optional<struct stat> now = linkStatus(finalPath);
    if (const QString why = refusalOfExisting(now); !why.isEmpty())
        return why;
    if (now && now->st_uid == ::geteuid())
        givePermissionsOf(temporary.fd(), *now);
    else
        givePermissionsOfNewFile(temporary.fd());
    if (!temporary.isStillOurs())
        return QStringLiteral("временный файл %1 подменен другой программой; файл не записан")
            .arg(QDir::toNativeSeparators(temporary.path()));
    if (std::rename(native(temporary.path()).constData(), native(finalPath).constData()) != 0) {
        const int error = errno;
        return error == ENOSPC ? diskFull(finalPath) : QString::fromLocal8Bit(std::strerror(error));
    }
    temporary.committed();
    syncFolder(folder);
    return {};
}

}  // namespace

QString writeFileInPlace(const QString& target, const std::function<QString(QFile& file)>& write) {
    return writeThrough(target, [&write](const Temporary& temporary) {
        QFile file;
        if (!file.open(temporary.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return file.errorString();
        QString why = write(file);
        if (why.isEmpty() && (!file.flush() || file.error() != QFileDevice::NoError))
            why = file.errorString();
        return why;
    });
}

QString writeInPlace(const QString& target, const std::function<QString(const QString& temporaryPath)>& write) {
    return writeThrough(target, [&write](const Temporary& temporary) {
        // The descriptor's own name: opening it reaches this file even if the folder's
        // entry were taken over by someone else meanwhile.
        return write(QStringLiteral("/proc/self/fd/%1").arg(temporary.fd()));
    });
}

#endif

}  // namespace app

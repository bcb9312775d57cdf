/*
 * Creates a settings file that its owner alone may change, narrows an existing one to that, and
 * checks whether other users could change one before it is read. The check answers with a text for
 * the user, empty when it has no objection. POSIX systems decide by owner and mode bits, Windows
 * by owner and access list; both variants work from the path alone and keep no state between
 * calls.
 */
#include "core/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <memory>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

QString unsafeFileText(const QString& path, const QString& fix) {
    // Both arguments are filled in by one call, so a "%2" within the path is not taken for the
    // second placeholder.
    return QStringLiteral("Файл настроек %1 могут изменить другие пользователи. %2")
        .arg(QDir::toNativeSeparators(path), fix);
}

}  // namespace

#ifndef _WIN32

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Reading by others is allowed: 0640 passes, 0660 does not. A foreign owner counts even with 0600,
// since an owner can always change the mode; root is excepted.
bool writableByOthers(const struct stat& st) {
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || (st.st_uid != geteuid() && st.st_uid != 0);
}

}  // namespace

bool createOwnerOnly(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Without O_TRUNC an existing file keeps its contents. O_NOFOLLOW makes the open fail when the
    // last part of the path is a symbolic link.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
    if (fd < 0)
        return false;
    // The mode given to open applies only to a file it creates, so one that already existed with
    // 0644 gets its 0600 here. Going through the descriptor changes the very file that was opened,
    // even if the name has since moved to another.
    const bool done = ::fchmod(fd, kOwnerOnly) == 0;
    ::close(fd);
    return done;
}

bool restrictToOwner(const QString& path) { return ::chmod(QFile::encodeName(path).constData(), kOwnerOnly) == 0; }

QString othersMayChange(const QString& path) {
    struct stat file {};
    // lstat looks at a link itself rather than its target, which lets the next test refuse links.
    // A file that does not exist yields the empty text.
    if (::lstat(QFile::encodeName(path).constData(), &file) != 0)
        return {};
    if (S_ISLNK(file.st_mode) || !S_ISREG(file.st_mode) || writableByOthers(file))
        return unsafeFileText(path, QStringLiteral("Коды доступа из него не читаются. Исправьте: chmod 600 %1")
                                        .arg(QDir::toNativeSeparators(path)));
    // A folder others may write to lets them put another file in its place
    // (unless the folder is sticky, as /tmp is).
    struct stat folder {};
    const QString folderPath = QFileInfo(path).absolutePath();
    // A folder with mode 1777 passes thanks to its sticky bit, while 0777 is refused.
    if (::stat(QFile::encodeName(folderPath).constData(), &folder) == 0 && writableByOthers(folder)
        && (folder.st_mode & S_ISVTX) == 0)
        return QStringLiteral("Файл настроек %1 лежит в папке, куда пишут другие пользователи; коды доступа"
                              " из него не читаются. Исправьте: chmod go-w %2")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folderPath));
    return {};
}

#else

// On Windows a file's owner and its access list say who may change it. A file
// counts as the owner's alone when it is owned by the user (or the machine's
// administrators or the system, who can change any file anyway) and its list
// allows writing, deleting or changing the list to nobody else.
namespace {

// Frees what LocalAlloc or the security functions allocated; unique_ptr does not call it for null.
struct LocalFreer {
    void operator()(void* p) const { LocalFree(p); }
};

// The user this process runs as, as a SID in the process's own memory.
std::unique_ptr<void, LocalFreer> currentUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    // This first call has no buffer and is expected to fail; it only reports the size needed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<void, LocalFreer> buffer(LocalAlloc(LPTR, size));
    std::unique_ptr<void, LocalFreer> sid;
    if (buffer && GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) {
        PSID user = static_cast<TOKEN_USER*>(buffer.get())->User.Sid;
        const DWORD length = GetLengthSid(user);
        // The SID found lies inside `buffer`, which is freed on return, so the caller gets a copy
        // of its own. The result is null when the token or the memory could not be had.
        sid.reset(LocalAlloc(LPTR, length));
        if (sid)
            CopySid(length, sid.get(), user);
    }
    CloseHandle(token);
    return sid;
}

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != FALSE; }

// `user` may be null when the process's user could not be determined; then only the well-known
// accounts pass.
bool trusted(PSID sid, PSID user) {
    return (user && EqualSid(sid, user)) || isWellKnown(sid, WinLocalSystemSid)
        || isWellKnown(sid, WinBuiltinAdministratorsSid) || isWellKnown(sid, WinCreatorOwnerSid);
}

// Rights to change the list or the owner count as well, because their holder could grant himself
// the rest. Read rights are left out, so an entry that lets everyone read does no harm to the
// check.
constexpr DWORD kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA | DELETE
    | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

}  // namespace

bool createOwnerOnly(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // OPEN_ALWAYS creates a missing file and opens an existing one without emptying it. With share
    // mode 0 the call fails while another program has the file open for reading or writing.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return restrictToOwner(path);
}

bool restrictToOwner(const QString& path) {
    const auto user = currentUser();
    if (!user)
        return false;
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    // With TRUSTEE_IS_SID this field holds a pointer to the SID, not a name, hence the cast;
    // `user` has to live until the list is built.
    access.Trustee.ptstrName = static_cast<LPWSTR>(user.get());
    PACL list = nullptr;
    // No old list is passed in, so the new one consists of this single entry and earlier grants to
    // others are dropped. The file's owner stays as it was.
    if (SetEntriesInAclW(1, &access, nullptr, &list) != ERROR_SUCCESS)
        return false;
    std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    // Protected: the folder's entries are not inherited into the file's list.
    const DWORD status = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                               nullptr, nullptr, list, nullptr);
    LocalFree(list);
    return status == ERROR_SUCCESS;
}

// For an existing file, whatever cannot be read, be it the descriptor or a single entry, counts as
// changeable by others.
QString othersMayChange(const QString& path) {
    if (!QFileInfo::exists(path))
        return {};
    const QString fix = QStringLiteral("Коды доступа из него не читаются. Исправьте: оставьте право изменять файл"
                                       " только его владельцу (Свойства, Безопасность)");
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return unsafeFileText(path, fix);
    const auto user = currentUser();
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &list, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return unsafeFileText(path, fix);
    // `owner` and `list` point into this descriptor, so it must stay allocated until the loop is
    // done.
    std::unique_ptr<void, LocalFreer> freeDescriptor(descriptor);
    // A null list differs from one with no entries: the latter grants nobody access and passes the
    // loop below.
    if (!owner || !trusted(owner, user.get()) || !list)   // no list at all: anybody may write
        return unsafeFileText(path, fix);
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry))
            return unsafeFileText(path, fix);
        const auto* header = static_cast<ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        // The SID is stored within the entry itself, starting at SidStart.
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        // One right out of kChangeRights is enough: an entry giving another account just DELETE
        // has the file refused.
        if ((allowed->Mask & kChangeRights) != 0 && !trusted(sid, user.get()))
            return unsafeFileText(path, fix);
    }
    return {};
}

#endif

}  // namespace platform

/*
 * Gives a process without a desktop session a private runtime folder through its own environment,
 * which must happen before Qt's platform plugin looks for one. Any failure returns early and
 * leaves the variable as it was.
 */
#include "app/runtime_folder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#ifndef _WIN32
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace app {

#ifdef _WIN32

// Windows has no runtime folder to look for.
void provideRuntimeFolder() {}

#else

namespace {

QByteArray userName() {
    if (const passwd* user = ::getpwuid(::geteuid()); user && user->pw_name && *user->pw_name)
        return user->pw_name;
    return QByteArray::number(::geteuid());
}

}  // namespace

void provideRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray folder = QFile::encodeName(QDir::tempPath()) + "/runtime-" + userName();
    if (::mkdir(folder.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return;
    struct stat found {};
    // lstat does not follow a symbolic link, so a link of that name fails the directory test. Mode
    // 0750 fails too, through its group bits.
    if (::lstat(folder.constData(), &found) != 0 || !S_ISDIR(found.st_mode) || found.st_uid != ::geteuid()
        || (found.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", folder);
}

#endif

}  // namespace app

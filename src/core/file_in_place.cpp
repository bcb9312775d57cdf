#include "core/file_in_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <sys/stat.h>

namespace app {

namespace {
void givePermissionsOfNewFile(const QString& path) {
    const mode_t mask = umask(0);
    umask(mask);
    chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
}
}  // namespace

QString writeInPlace(const QString& target, const std::function<QString(const QString& temporaryPath)>& write) {
    const QFileInfo info(target);
    if (!info.absoluteDir().exists())
        return QStringLiteral("нет папки %1").arg(QDir::toNativeSeparators(info.absolutePath()));
    QTemporaryFile temporary(info.absoluteDir().filePath(QStringLiteral(".~%1.XXXXXX").arg(info.fileName())));
    if (!temporary.open())
        return temporary.errorString();
    temporary.close();  // the writer opens the file itself; the name stays reserved until removed
    if (const QString failure = write(temporary.fileName()); !failure.isEmpty())
        return failure;
    givePermissionsOfNewFile(temporary.fileName());
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporary.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(info.absoluteFilePath()).toStdString()), error);
    if (error)
        return QString::fromLocal8Bit(error.message().c_str());
    temporary.setAutoRemove(false);
    return {};
}

}  // namespace app

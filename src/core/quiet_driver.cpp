/*
 * Reads the machine's ODBC driver registration, filters it as text and points this process's
 * environment at the filtered copy. quietDriverLogs runs the steps once and in order:
 * machineRegistration names the source, withoutDriverLogs rewrites its text, and the two variables
 * are set last, after the copy is committed. A step that fails before that leaves the environment
 * as it was and its reason in the result.
 */
#include "core/quiet_driver.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <mutex>
#include <sys/stat.h>

namespace app::odbc {

namespace {

// unixODBC's own defaults on Debian: the folder it was built with and the file name.
constexpr const char* kDefaultFolder = "/etc";
constexpr const char* kDefaultFile = "odbcinst.ini";

// "[PostgreSQL ANSI]" gives "PostgreSQL ANSI". Other lines give an empty name, and so does "[]",
// which is then copied like an ordinary line.
QString sectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return {};
}

// "CommLog = 1" gives "CommLog". A line without "=" would come back whole, so the caller checks
// for the sign first.
QString keyOf(const QString& line) { return line.section(u'=', 0, 0).trimmed(); }

bool isLogKey(const QString& key) {
    return key.compare(QLatin1String("Debug"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("CommLog"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("Logdir"), Qt::CaseInsensitive) == 0;
}

QString folderOf(const char* variable, const char* fallback) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

}  // namespace

QString machineRegistration() {
    return folderOf("ODBCSYSINI", kDefaultFolder) + u'/' + folderOf("ODBCINSTINI", kDefaultFile);
}

QString withoutDriverLogs(const QString& text) {
    QStringList out;
    bool postgres = false;
    // Uses the flag of the section that is ending, so it has to run before the flag is set for the
    // next one.
    auto closeSection = [&] {
        if (postgres)
            out << QStringLiteral("Debug=0") << QStringLiteral("CommLog=0");
    };
    for (const QString& line : text.split(u'\n')) {
        const QString section = sectionName(line);
        if (!section.isEmpty()) {
            closeSection();
            postgres = section.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive);
        } else if (postgres && line.contains(u'=') && isLogKey(keyOf(line))) {
            continue;
        }
        out << line;
    }
    // The last section's lines end with the file's last line break.
    while (!out.isEmpty() && out.last().trimmed().isEmpty())
        out.removeLast();
    // No header follows the last section to close it, so its two lines are added here.
    closeSection();
    return out.join(u'\n') + u'\n';
}

QString quietDriverLogs() {
#ifdef _WIN32
    // Windows keeps the drivers' registration in the registry, where psqlODBC's
    // installer leaves its logs off; there is no file to give the driver manager.
    return {};
#endif
    static std::once_flag once;
    static QString outcome;
    // Callers in other threads wait for the first run. Its outcome is kept, so a failure is
    // returned again by later calls and not retried.
    std::call_once(once, [] {
        QFile machine(machineRegistration());
        if (!machine.open(QIODevice::ReadOnly | QIODevice::Text)) {
            outcome = QStringLiteral("нет файла %1").arg(machine.fileName());
            return;
        }
        const QString quiet = withoutDriverLogs(QString::fromUtf8(machine.readAll()));
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
            outcome = QStringLiteral("нет папки кэша");
            return;
        }
        const QString folder = cache + QStringLiteral("/piecework/odbc");
        // mkpath also succeeds for a folder that is already there and leaves its mode alone, hence
        // the separate chmod.
        if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0) {
            outcome = QStringLiteral("папка %1 не создана").arg(folder);
            return;
        }
        QSaveFile copy(folder + u'/' + QLatin1String(kDefaultFile));
        // The permissions are narrowed before any content is written. QSaveFile replaces the old
        // copy only at commit, so a failed write leaves that one whole.
        if (!copy.open(QIODevice::WriteOnly) || !copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
            || copy.write(quiet.toUtf8()) < 0 || !copy.commit()) {
            outcome = QStringLiteral("файл %1 не записан").arg(copy.fileName());
            return;
        }
        // From here on machineRegistration() names the copy, so the source has to be read before
        // this.
        qputenv("ODBCSYSINI", QFile::encodeName(folder));
        qputenv("ODBCINSTINI", kDefaultFile);
    });
    return outcome;
}

}  // namespace app::odbc

/*
 * Reads both time limits from the settings store through seconds(), which accepts a value or puts
 * the default in its place, so the caller gets usable limits either way.
 */
#include "core/session_limits.h"

#include "core/settings.h"

namespace app {

namespace {

int seconds(const QString& key, int fallback, QStringList& refusals) {
    const QVariant value = settings::store().value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    // " 45 " reads as 45; "5m", "1.5" and an empty value fail to convert and are refused, as 0 and
    // 86401 are by the range.
    const int read = value.toString().trimmed().toInt(&ok);
    if (ok && read >= 1 && read <= 86400)
        return read;
    refusals << QStringLiteral("Настройка %1 должна быть целым числом секунд от 1 до 86400; взято %2.")
                    .arg(key)
                    .arg(fallback);
    return fallback;
}

}  // namespace

Refusable<SessionLimits> sessionLimits() {
    Refusable<SessionLimits> read{kDefaultSessionLimits};
    read.value.statementSeconds =
        seconds(QStringLiteral("server/statement_timeout"), kDefaultSessionLimits.statementSeconds, read.refusals);
    read.value.lockSeconds =
        seconds(QStringLiteral("server/lock_timeout"), kDefaultSessionLimits.lockSeconds, read.refusals);
    return read;
}

}  // namespace app

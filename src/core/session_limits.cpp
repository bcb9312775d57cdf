#include "core/session_limits.h"

#include "core/settings.h"

namespace app {

namespace {

int seconds(const QString& key, int fallback, QString* refusal) {
    const QVariant value = settings::store().value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const int read = value.toString().trimmed().toInt(&ok);
    if (ok && read >= 1 && read <= 86400)
        return read;
    if (refusal)
        *refusal += QStringLiteral("Настройка %1 должна быть целым числом секунд от 1 до 86400; взято %2.\n")
                        .arg(key)
                        .arg(fallback);
    return fallback;
}

}  // namespace

SessionLimits sessionLimits(QString* refusal) {
    return {seconds(QStringLiteral("server/statement_timeout"), kDefaultSessionLimits.statementSeconds, refusal),
            seconds(QStringLiteral("server/lock_timeout"), kDefaultSessionLimits.lockSeconds, refusal)};
}

}  // namespace app

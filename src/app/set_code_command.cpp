/*
 * Takes one role's new access code from standard input through a chain of checks, storing it only
 * after the last one passes. The role name and the settings file come first, then the
 * administrator's code where one is set, then the new code itself. Codes pass from a locked line
 * through codeOf into a QString that the caller must wipe, so a non-empty code is wiped before the
 * command returns.
 */
#include "app/set_code_command.h"

#include "app/access_codes.h"
#include "app/secrets.h"
#include "core/settings.h"

#include <cstdio>
#include <unistd.h>

namespace app {

namespace {

// In UTF-8, as the report command writes its messages: on Windows the local 8-bit
// code page would turn the Russian into another encoding than the report command's.
void complain(const QString& text) {
    // The temporary UTF-8 array lives until the call ends, so the pointer stays valid.
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

// The code read as the login will compare it.
QString codeOf(const secrets::Line& line) {
    QString typed = line.text();
    const QString code = codes::trimmed(typed);
    secrets::wipe(typed);
    return code;
}

}  // namespace

int setCodeCommand(const QString& settingName) {
    if (!codes::roleOfSetting(settingName)) {
        complain(QStringLiteral("Неизвестная роль \"%1\"; допустимы: %2.")
                     .arg(settingName, codes::settingNames().join(QStringLiteral(", "))));
        return 2;
    }
    if (const QString why = settings::untrustedFileReason(); !why.isEmpty()) {
        complain(why);
        return 1;
    }

    // Once the file holds an administrator's code, only the administrator sets codes.
    if (codes::administratorCodeIsSet()) {
        // Scoped to this block: the administrator's line is wiped before the new code is asked
        // for.
        secrets::Line admin;
        if (!admin.read(QStringLiteral("Код администратора: "))) {
            complain(QStringLiteral("Код администратора не введен; ничего не сохранено."));
            return 2;
        }
        QString adminCode = codeOf(admin);
        // The answer is kept so that the wipe comes before both outcomes.
        const bool granted = codes::isAdministratorCode(adminCode);
        secrets::wipe(adminCode);
        if (!granted) {
            complain(QStringLiteral("Неверный код администратора; ничего не сохранено."));
            return 3;
        }
    }

    secrets::Line line;
    const bool read = line.read(QStringLiteral("Код доступа (%1): ").arg(settingName));
    // Piped input gives the new code once; only a terminal asks for it again.
    if (isatty(STDIN_FILENO)) {
        secrets::Line again;
        if (!read || !again.read(QStringLiteral("Повторите код: "))) {
            complain(QStringLiteral("Код не введен; ничего не сохранено."));
            return 2;
        }
        if (line.text() != again.text()) {
            complain(QStringLiteral("Коды не совпадают; ничего не сохранено."));
            return 2;
        }
    }

    // A failed piped read becomes an empty code and ends in the refusal below, with status 2.
    QString code = read ? codeOf(line) : QString();
    if (code.isEmpty()) {
        complain(QStringLiteral("Код доступа пуст; ничего не сохранено."));
        return 2;
    }
    if (const QString why = codes::formRefusal(settingName, code); !why.isEmpty()) {
        secrets::wipe(code);
        complain(why + QStringLiteral(" Ничего не сохранено."));
        return 2;
    }
    if (const QString other = codes::settingHolding(code, settingName); !other.isEmpty()) {
        secrets::wipe(code);
        complain(QStringLiteral("Этот код уже задан для роли %1, а у каждой роли свой код; ничего не сохранено.")
                     .arg(other));
        return 2;
    }
    // As above, the result outlives the code, which is wiped whether or not storing succeeded.
    const bool stored = codes::store(settingName, code);
    secrets::wipe(code);
    if (!stored) {
        complain(QStringLiteral("Не удалось сохранить код в файл настроек %1.").arg(settings::store().fileName()));
        return 1;
    }
    return 0;
}

}  // namespace app

#include "app/set_code_command.h"

#include "app/access_codes.h"
#include "core/echo_off.h"
#include "core/settings.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace app {

namespace {

void complain(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}


bool readLine(std::string& line) { return static_cast<bool>(std::getline(std::cin, line)); }

// One line from a terminal, asked for on standard error and typed without echo.
bool askLine(const QString& prompt, std::string& line) {
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    bool read;
    {
        EchoOff quiet;
        read = readLine(line);
    }
    std::fputc('\n', stderr);
    return read;
}

}  // namespace

int setCodeCommand(const QString& settingName) {
    if (!codes::roleOfSetting(settingName)) {
        complain(QStringLiteral("Неизвестная роль \"%1\"; допустимы: %2.")
                     .arg(settingName, codes::settingNames().join(QStringLiteral(", "))));
        return 2;
    }

    std::string line;
    if (isatty(STDIN_FILENO)) {
        std::string again;
        if (!askLine(QStringLiteral("Код доступа (%1): ").arg(settingName), line)
            || !askLine(QStringLiteral("Повторите код: "), again)) {
            complain(QStringLiteral("Код не введен; ничего не сохранено."));
            return 2;
        }
        if (line != again) {
            complain(QStringLiteral("Коды не совпадают; ничего не сохранено."));
            return 2;
        }
    } else if (!readLine(line)) {
        line.clear();
    }

    const QString code = codes::trimmed(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    if (code.isEmpty()) {
        complain(QStringLiteral("Код доступа пуст; ничего не сохранено."));
        return 2;
    }
    if (!codes::store(settingName, code)) {
        complain(QStringLiteral("Не удалось сохранить код в файл настроек %1.").arg(settings::store().fileName()));
        return 1;
    }
    return 0;
}

}  // namespace app

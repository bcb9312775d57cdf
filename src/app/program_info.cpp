/*
 * Handles the two command-line options that only print, and gives the application its name. The
 * scan reads the raw argv and prints through C stdio, so it can run before there is an application
 * object. Its result tells the caller whether to end with a status or go on starting. The help
 * text is a single constant, used by the scan and handed out by usageText.
 */
#include "app/program_info.h"

#include "rules/build_stamp.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string_view>

#ifndef PIECEWORK_VERSION
// Stands in when the build defines no version. A definition must be a quoted string, since printf
// takes it through %s.
#define PIECEWORK_VERSION "0"
#endif

namespace app {

namespace {

// The exit codes at the end repeat the values of HeadlessExit by hand, so a change there has to be
// made here too.
constexpr const char* kUsage =
    "Использование:\n"
    "  piecework [--settings=ФАЙЛ] [БАЗА СЕРВЕР]\n"
    "      открыть окно входа; без СЕРВЕРА - база orv_erp на сервере из настроек\n"
    "  piecework --set-code=РОЛЬ [--settings=ФАЙЛ]\n"
    "      сохранить код доступа роли (economist, foreman, warehouse, admin1, admin2),\n"
    "      прочитав его из стандартного ввода (после кода администратора, если он\n"
    "      уже задан); в настройках хранится только его хеш\n"
    "  piecework --report=ОТЧЕТ --out=ФАЙЛ [--from=ГГГГ-ММ-ДД --to=ГГГГ-ММ-ДД]\n"
    "            [--kind=all|finished|blanks] [--settings=ФАЙЛ] [БАЗА СЕРВЕР]\n"
    "      записать отчет без окон: ОТЧЕТ - workers, products, detailed-workers,\n"
    "      detailed-products (PDF), excel-products (.xlsx) или changes (история\n"
    "      изменений: PDF, или .csv для ФАЙЛА с этим расширением); без дат - прошлый месяц.\n"
    "      Код доступа - из переменной PIECEWORK_ACCESS_CODE или первой строки\n"
    "      стандартного ввода. Работает и с резервным сервером только для чтения.\n"
    "  piecework --help | --version\n"
    "\n"
    "Настройки (INI): ~/.config/Piecework/piecework.conf или --settings=ФАЙЛ;\n"
    "  server/address, server/user, server/sslmode, export/folder, export/open, codes/РОЛЬ.\n"
    "  Пароль базы данных берется из ~/.pgpass (PGPASSFILE), не из настроек.\n"
    "\n"
    "Коды завершения отчета без окон:\n"
    "  0 отчет записан; 1 ошибка базы данных или файла; 2 неверные параметры\n"
    "  или подключения; 3 код доступа не подходит для отчета, пользователю базы\n"
    "  нельзя читать историю изменений, или файл настроек могут изменить другие;\n"
    "  4 нет подключения к базе данных;\n"
    "  5 в базе зарегистрирована более новая версия программы.\n";

// The null test comes first because a string_view cannot be built from a null pointer. The whole
// argument must match: "--help=x" is not "--help".
bool isOption(const char* argument, std::string_view option) { return argument && std::string_view(argument) == option; }

}  // namespace

const char* usageText() { return kUsage; }

// The first match from the left decides: "--report=workers --help" prints the help and returns,
// and "--version --help" prints the version.
std::optional<int> answerInformationOption(int argc, char* argv[], const char* compileDate, const char* compileTime) {
    for (int i = 1; i < argc; ++i) {
        if (isOption(argv[i], "--help") || isOption(argv[i], "-h")) {
            std::fputs(kUsage, stdout);
            // Output to a pipe or file is buffered, so a full disk may show only at the flush; the
            // status is then 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (isOption(argv[i], "--version")) {
            const BuildStamp stamp{buildDate(compileDate ? compileDate : ""), buildTime(compileTime ? compileTime : "")};
            std::printf("piecework %s (build %d.%d)\n", PIECEWORK_VERSION, stamp.date, stamp.time);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    // An empty result is not status 0: the caller must test whether there is a value, not what it
    // is.
    return std::nullopt;
}

void nameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("piecework"));
    // No display name: Qt would add it to every caption ("Ошибка — …"), and the
    // captions are the windows' own texts.
}

}  // namespace app

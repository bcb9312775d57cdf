#include "core/user_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace app {

namespace {

void loadQtTranslations() {
    // Once per application object (a process may make a second one, as tests do).
    static QCoreApplication* loadedFor = nullptr;
    if (!QCoreApplication::instance() || loadedFor == QCoreApplication::instance())
        return;
    loadedFor = QCoreApplication::instance();
    auto* translator = new QTranslator(QCoreApplication::instance());
    // qtbase holds the texts of standard buttons, message boxes and file dialogs.
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace

void adoptUserLocale() {
    std::setlocale(LC_NUMERIC, "C");
    loadQtTranslations();
}

}  // namespace app

namespace {
// QCoreApplication's constructor sets the C library's locale from the environment;
// this runs right after it, in every process that links the connection.
void adoptUserLocaleAtStart() { app::adoptUserLocale(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(adoptUserLocaleAtStart)

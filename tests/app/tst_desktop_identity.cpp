// Linux only (not built for Windows): the desktop entry and the window icon Qt gives a
// Linux desktop's windows. On Windows every window takes the program's icon resource
// through its window class, with no Qt window icon set (app/desktop_identity.cpp).
#include "app/desktop_identity.h"
#include "app/login_window.h"
#include "app/startup.h"
#include "core/settings.h"
#include "rules/command_line.h"
#include "test_database.h"
#include "windows/forms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QtTest>

using namespace testing;

namespace {

// Whether any pixel of the image is drawn.
bool drawn(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

}  // namespace

// The program as the desktop sees it once started: the name of its menu entry, by
// which Wayland matches its windows to the entry, and its icon on every window.
class DesktopIdentityTest : public QObject {
    Q_OBJECT
private slots:
    void windowsCarryTheEntryAndTheIcon() {
        TestDatabase db;
        QTemporaryDir dir;
        app::setCompileTexts("Dec 20 2026", "10:00:00");
        app::settings::useFile(dir.filePath(QStringLiteral("piecework.conf")));
        storeServerSettings(app::settings::store());
        app::settings::store().sync();

        QString entry;
        QStringList windowsWithoutIcon;
        QStringList iconsOfOthers;
        int windows = 0;
        QImage shown;
        QTimer look;
        look.setInterval(50);
        connect(&look, &QTimer::timeout, [&] {
            if (!Form23 || !Form23->isVisible())
                return;
            look.stop();
            entry = QGuiApplication::desktopFileName();
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (!window->isWindow() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
                    continue;
                ++windows;
                if (window->windowIcon().isNull())
                    windowsWithoutIcon.append(window->objectName());
                else if (window->windowIcon().cacheKey() != QApplication::windowIcon().cacheKey())
                    iconsOfOthers.append(window->objectName());
            }
            shown = Form23->windowIcon().pixmap(32, 32).toImage();
            QCoreApplication::exit(0);
        });
        look.start();
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        giveUp.start(60000);

        const int code = app::run(*qobject_cast<QApplication*>(QCoreApplication::instance()),
                                  app::parseCommandLine({db.name(), serverHost()}));
        QVERIFY2(code == 0, qPrintable(QString::number(code)));

        // The entry's name is that of the installed .desktop file.
        QCOMPARE(entry, QString::fromLatin1(app::kDesktopEntry));
        QVERIFY(QFile::exists(qEnvironmentVariable("PIECEWORK_SOURCE_DIR") + QStringLiteral("/packaging/") + entry
                              + QStringLiteral(".desktop")));
        QVERIFY(windows > 5);
        QCOMPARE(windowsWithoutIcon, QStringList());
        QCOMPARE(shown.size(), QSize(32, 32));
        QVERIFY2(drawn(shown), "the icon is blank");
        // Every window shows the program's icon, the one the application was given.
        QCOMPARE(iconsOfOthers, QStringList());
    }
};

QTEST_MAIN(DesktopIdentityTest)
#include "tst_desktop_identity.moc"

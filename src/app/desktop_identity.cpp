#include "app/desktop_identity.h"

#include <QApplication>

#ifndef _WIN32
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#endif

namespace app {

#ifdef _WIN32

// Windows gives every window of the program the program's own icon resource
// (IDI_ICON1, drawn from the same SVG when the program is built), which Qt's window
// class takes where no window icon is set.
QIcon programIcon() { return {}; }

void applyDesktopIdentity() { QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntry)); }

#else

QIcon programIcon() {
    // Drawn here rather than left to Qt's SVG icon plugin, which a desktop may lack.
    QSvgRenderer drawing(QStringLiteral(":/icons/ru.piecework.Piecework.svg"));
    QIcon icon;
    if (!drawing.isValid())
        return icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void applyDesktopIdentity() {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntry));
    QApplication::setWindowIcon(programIcon());
}

#endif

}  // namespace app

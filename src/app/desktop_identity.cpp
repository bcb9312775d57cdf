#include "app/desktop_identity.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace app {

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

}  // namespace app

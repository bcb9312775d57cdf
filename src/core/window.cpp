#include "core/window.h"

#include "core/platform_fonts.h"

Window::Window(QWidget* parent) : QDialog(parent) {
    setFont(app::windowFont());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

namespace app {
QFont windowFont(int pointSize) {
    QFont font(platform::fontFamily(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")), pointSize);
    return font;
}

QFont sansSerifFont(int pointSize) {
    QFont font(platform::fontFamily(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")), pointSize);
    return font;
}
}  // namespace app

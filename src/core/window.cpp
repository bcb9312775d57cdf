#include "core/window.h"

Window::Window(QWidget* parent) : QDialog(parent) {
    setFont(app::windowFont());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

namespace app {
QFont windowFont(int pointSize) {
    QFont font(QStringLiteral("DejaVu Sans"), pointSize);
    return font;
}
}  // namespace app

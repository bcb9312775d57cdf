#include "reference/norms_window.h"

TForm22::TForm22(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral("Норматив"));
}

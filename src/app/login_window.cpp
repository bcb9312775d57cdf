#include "app/login_window.h"

TForm23::TForm23(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form23"));
    setWindowTitle(QStringLiteral("Авторизация"));
}

#include "reports/reports_window.h"

TForm18::TForm18(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("Отчеты"));
}

#include "timesheet/timesheet_window.h"

TForm19::TForm19(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form19"));
    setWindowTitle(QStringLiteral("Табель по времени"));
}

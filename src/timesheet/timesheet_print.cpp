#include "timesheet/timesheet_print.h"

TForm15::TForm15(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral(""));
}

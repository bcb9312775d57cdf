#include "reports/workers_report.h"

TForm16::TForm16(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral(""));
}

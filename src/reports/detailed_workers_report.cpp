#include "reports/detailed_workers_report.h"

TForm20::TForm20(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form20"));
    setWindowTitle(QStringLiteral(""));
}

#include "reports/products_report.h"

TForm17::TForm17(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral(""));
}

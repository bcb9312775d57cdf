#include "reports/detailed_products_report.h"

TForm21::TForm21(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral(""));
}

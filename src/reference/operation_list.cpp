#include "reference/operation_list.h"

TForm4::TForm4(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Операции"));
}

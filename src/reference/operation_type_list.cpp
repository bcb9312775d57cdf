#include "reference/operation_type_list.h"

TForm8::TForm8(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Виды операций"));
}

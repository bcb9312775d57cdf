#include "reference/product_editor.h"

TForm7::TForm7(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Изделие"));
}

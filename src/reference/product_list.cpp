#include "reference/product_list.h"

TForm3::TForm3(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Изделия"));
}

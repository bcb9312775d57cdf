#include "journal/record_editor.h"

TForm11::TForm11(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral(""));
}

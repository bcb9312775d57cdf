#include "reference/operation_type_editor.h"

TForm9::TForm9(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral(""));
}

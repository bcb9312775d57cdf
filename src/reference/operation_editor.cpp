#include "reference/operation_editor.h"

TForm10::TForm10(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral(""));
}

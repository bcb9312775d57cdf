#include "reference/worker_editor.h"

TForm2::TForm2(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Работники"));
}

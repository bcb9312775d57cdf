#include "journal/shift_journal.h"

TForm1::TForm1(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Табель"));
}

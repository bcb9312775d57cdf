#include "reference/worker_list.h"

TForm5::TForm5(QWidget* parent) : Window(parent) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Список рабочих"));
}

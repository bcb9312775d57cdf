#pragma once

#include "app/window.h"

// Printed hours time sheet of one month.
class TForm15 : public Window {
    Q_OBJECT
public:
    explicit TForm15(QWidget* parent = nullptr);
};

#pragma once

#include "app/window.h"

// The hours time sheet of one month.
class TForm19 : public Window {
    Q_OBJECT
public:
    explicit TForm19(QWidget* parent = nullptr);
};

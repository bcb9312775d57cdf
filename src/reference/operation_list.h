#pragma once

#include "app/window.h"

// List of operations with their prices.
class TForm4 : public Window {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};

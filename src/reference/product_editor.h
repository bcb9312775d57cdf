#pragma once

#include "app/window.h"

// Editor of one product.
class TForm7 : public Window {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);
};

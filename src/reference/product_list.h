#pragma once

#include "app/window.h"

// List of products.
class TForm3 : public Window {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

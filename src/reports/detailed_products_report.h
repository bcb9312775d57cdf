#pragma once

#include "app/window.h"

// Printed detailed report by products.
class TForm21 : public Window {
    Q_OBJECT
public:
    explicit TForm21(QWidget* parent = nullptr);
};

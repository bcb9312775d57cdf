#pragma once

#include "app/window.h"

// Printed report by products.
class TForm17 : public Window {
    Q_OBJECT
public:
    explicit TForm17(QWidget* parent = nullptr);
};

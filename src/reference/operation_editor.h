#pragma once

#include "app/window.h"

// Editor of one operation and its price.
class TForm10 : public Window {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);
};

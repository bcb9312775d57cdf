#pragma once

#include "app/window.h"

// Editor of one operation type.
class TForm9 : public Window {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);
};

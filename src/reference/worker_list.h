#pragma once

#include "app/window.h"

// List of workers.
class TForm5 : public Window {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
};

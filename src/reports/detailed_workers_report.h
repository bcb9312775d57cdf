#pragma once

#include "app/window.h"

// Printed detailed report by workers.
class TForm20 : public Window {
    Q_OBJECT
public:
    explicit TForm20(QWidget* parent = nullptr);
};

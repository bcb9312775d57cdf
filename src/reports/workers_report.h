#pragma once

#include "app/window.h"

// Printed report by workers.
class TForm16 : public Window {
    Q_OBJECT
public:
    explicit TForm16(QWidget* parent = nullptr);
};

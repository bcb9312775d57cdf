#pragma once

#include "app/window.h"

// The login window: one access code decides the role.
class TForm23 : public Window {
    Q_OBJECT
public:
    explicit TForm23(QWidget* parent = nullptr);
};

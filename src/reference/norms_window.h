#pragma once

#include "app/window.h"

// The norms of one operation.
class TForm22 : public Window {
    Q_OBJECT
public:
    explicit TForm22(QWidget* parent = nullptr);
};

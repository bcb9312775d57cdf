#pragma once

#include "app/window.h"

// The reports window: period, product kind, reports.
class TForm18 : public Window {
    Q_OBJECT
public:
    explicit TForm18(QWidget* parent = nullptr);
};

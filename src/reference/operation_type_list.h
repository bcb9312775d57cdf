#pragma once

#include "app/window.h"

// List of operation types.
class TForm8 : public Window {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);
};

#pragma once

#include "app/window.h"

// Editor of one production record.
class TForm11 : public Window {
    Q_OBJECT
public:
    explicit TForm11(QWidget* parent = nullptr);
};

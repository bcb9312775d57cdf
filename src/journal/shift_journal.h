#pragma once

#include "app/window.h"

// The shift journal: records of one date and shift.
class TForm1 : public Window {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
};

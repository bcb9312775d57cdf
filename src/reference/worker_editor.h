#pragma once

#include "app/window.h"

// Editor of one worker.
class TForm2 : public Window {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};

#pragma once

#include "core/window.h"

class QLineEdit;
class QPushButton;
class QTimer;

// The login window: one access code decides the role. It is the program's main
// window; closing it ends the program.
class TForm23 : public Window {
    Q_OBJECT
public:
    explicit TForm23(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QPushButton* Button1;   // "Вход"
    QPushButton* Button2;   // "Отмена"
    QTimer* Timer1;         // ends the program 5 seconds after the version gate starts it

    void FormActivate();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

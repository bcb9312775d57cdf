#pragma once

#include "core/dataset.h"
#include "core/window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Editor of one operation type's name. `Tag` 1 adds a type; any other value renames
// the current type of the operation types list. The list sets the caption, the mode
// and the name before it shows the editor.
class TForm9 : public Window {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;   // "Вид операции"
    QLabel* Label1;         // "Операция"
    QLineEdit* Edit1;       // the type's name
    QPushButton* Button1;   // "Записать"
    QPushButton* Button2;   // "Отмена"

    // Handlers.
    void FormActivate();
    void Button1Click();   // save

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    Command post_;
};

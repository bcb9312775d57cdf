#pragma once

#include "core/window.h"

#include <QChar>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Editor of one product: its mark and its rate (the number shown as boxes). It changes
// the current product of the products list; the list sets the caption, `Tag` 2 and
// both fields before it shows the editor.
class TForm7 : public Window {
    Q_OBJECT
public:
    explicit TForm7(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;   // "Данные об изделии"
    QLabel* Label1;         // "Марка"
    QLineEdit* Edit1;       // the mark
    QLabel* Label2;         // "Расценка"
    QLineEdit* Edit2;       // the rate; digits and one decimal point
    QPushButton* Button1;   // "Записать"
    QPushButton* Button2;   // "Отмена"

    // Handlers.
    void FormActivate();
    // The rate field's key rule: the character that reaches the field, or a null QChar
    // when the key is discarded.
    QChar Edit2KeyPress(QChar key) const;
    void Button1Click();   // save

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
};

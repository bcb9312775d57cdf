#pragma once

#include <QLineEdit>

// An edit for whole non-negative numbers: only the digits 0 to 9 can be typed, and
// text pasted or dropped into it is refused whole unless it is digits only (a pasted
// "1,5" must not quietly become 15). Backspace and the editing keys work as usual.
class DigitEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DigitEdit(QWidget* parent = nullptr);

    // The rule a typed character must pass: one of the digits 0 to 9, or Backspace.
    static bool acceptsKey(QChar key);
};

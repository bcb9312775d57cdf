#include "core/digit_edit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

DigitEdit::DigitEdit(QWidget* parent) : QLineEdit(parent) {
    // The validator guards every way text gets in (typing, paste, drop, setText by
    // a user action); [0-9] rather than \d, which would let other scripts' digits in.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

bool DigitEdit::acceptsKey(QChar key) {
    return (key >= u'0' && key <= u'9') || key == QChar(u'\b');
}

#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

// The three values of a norm as the norms grid shows them and as a user types them:
// the quantity norm and the bonus percentage are whole numbers, the price a decimal.
namespace norm_values {

enum class Column { Norma, Price, Prize };

// The field a column shows and its title.
QString field(Column column);
QString title(Column column);

// A typed cell value: `value` is the number to store (int for the norm and the bonus,
// double for the price) when `error` is empty; otherwise `error` is the message that
// says what is wrong. Surrounding blanks are ignored; the price takes the locale's
// decimal separator or a point. Blank, negative, fractional (for whole numbers),
// too large or otherwise not numeric texts are refused. The message names the field
// by `fieldTitle`, or by the column's title when it is empty.
struct Typed {
    QVariant value;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
Typed parse(Column column, const QString& text, const QLocale& locale = QLocale(),
            const QString& fieldTitle = QString());

// A price as the grid shows it: at least two and at most three decimals ("4,50",
// "4,125"), the locale's decimal separator, no group separators.
QString priceText(double price, const QLocale& locale = QLocale());

// The text a cell shows, and the text its editor starts with (the price in full).
QString displayText(Column column, const QVariant& value, const QLocale& locale = QLocale());
QString editText(Column column, const QVariant& value, const QLocale& locale = QLocale());

}  // namespace norm_values

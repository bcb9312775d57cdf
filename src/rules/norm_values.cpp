/*
 * Converts norm values between what a user types, what is stored and what a cell shows. parse()
 * yields either a number or, through refuse(), a message; displayText() and editText() go the
 * other way and leave a null blank. The price takes its own path in each of them, as a decimal in
 * the user's locale, while the other two columns share the whole-number path.
 */
#include "rules/norm_values.h"

#include "rules/number_value.h"

#include <cmath>
#include <limits>

namespace norm_values {

namespace {

// A piece price above this is a typing slip, not a price.
constexpr double maxPrice = 999999999.0;
// Long pasted texts are cut in the message so that it stays readable.
constexpr int quotedLength = 30;

QString quoted(const QString& text) {
    const QString shown = text.size() > quotedLength ? text.left(quotedLength) + QStringLiteral("…") : text;
    return QStringLiteral("«%1»").arg(shown);
}

// The stored value stays invalid here, and the message alone marks the result as refused. Blank
// input gets its own opening words instead of an empty quotation.
Typed refuse(Column column, const QString& text, const QString& fieldTitle) {
    const QString typed = text.trimmed();
    const QString name = fieldTitle.isEmpty() ? title(column) : fieldTitle;
    const QString start = typed.isEmpty() ? QStringLiteral("Значение не введено")
                                          : QStringLiteral("Значение %1 не подходит").arg(quoted(typed));
    if (column == Column::Price)
        return {{}, QStringLiteral("%1: в графе «%2» должно быть число от 0 до 999999999, например 4,5.")
                        .arg(start, name)};
    return {{}, QStringLiteral("%1: в графе «%2» должно быть целое число от 0 до %3.")
                    .arg(start, name)
                    .arg(std::numeric_limits<int>::max())};
}

}  // namespace

// A new Column value needs a case both here and in title(); without one they return an empty text.
QString field(Column column) {
    switch (column) {
    case Column::Norma:
        return QStringLiteral("norma");
    case Column::Price:
        return QStringLiteral("price");
    case Column::Prize:
        return QStringLiteral("prize");
    }
    return {};
}

QString title(Column column) {
    switch (column) {
    case Column::Norma:
        return QStringLiteral("Норматив");
    case Column::Price:
        return QStringLiteral("Цена");
    case Column::Prize:
        return QStringLiteral("Премия, %");
    }
    return {};
}

Typed parse(Column column, const QString& text, const QLocale& locale, const QString& fieldTitle) {
    const QString typed = text.trimmed();
    bool ok = false;
    if (column == Column::Price) {
        // The locale's reading goes first, and the C form is tried only when it fails: with a
        // decimal comma "4,5" passes at once and "4.5" on the second try. Both bounds are allowed
        // values. NaN is false in both comparisons below, so the range check alone would let it
        // through.
        double price = locale.toDouble(typed, &ok);
        if (!ok)
            price = QLocale::c().toDouble(typed, &ok);
        // Infinity and NaN texts read as numbers too; they are no prices.
        if (!ok || !std::isfinite(price) || price < 0 || price > maxPrice)
            return refuse(column, text, fieldTitle);
        return {price, {}};
    }
    QLocale plain = locale;
    // Otherwise "1,234" in an English locale would be stored as 1234.
    plain.setNumberOptions(QLocale::RejectGroupSeparator);
    // toInt() fails on a fraction and also above 2147483647, the limit the message names.
    const int number = plain.toInt(typed, &ok);
    if (!ok || number < 0)
        return refuse(column, text, fieldTitle);
    return {number, {}};
}

QString priceText(double price, const QLocale& locale) {
    QString text = QString::number(price, 'f', 3);  // rounds the binary value, not its 15-digit text
    if (text.endsWith(u'0'))
        text.chop(1);
    // A tiny negative such as -0.0001 arrives here as "-0.00".
    if (text == QStringLiteral("-0.00"))
        text = QStringLiteral("0.00");
    return text.replace(u'.', locale.decimalPoint());
}

QString displayText(Column column, const QVariant& value, const QLocale& locale) {
    if (!value.isValid() || value.isNull())
        return {};
    if (column == Column::Price) {
        const auto price = numbers::toDouble(value);
        return price ? priceText(*price, locale) : value.toString();
    }
    return QString::number(value.toLongLong());
}

QString editText(Column column, const QVariant& value, const QLocale& locale) {
    if (!value.isValid() || value.isNull())
        return {};
    if (column == Column::Price) {
        // The editor gets up to 15 digits, so a price of 4.12345 shown as "4.123" is not shortened
        // by opening and saving the cell.
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        const auto price = numbers::toDouble(value);
        return price ? plain.toString(*price, 'g', 15) : value.toString();
    }
    return QString::number(value.toLongLong());
}

}  // namespace norm_values

/*
 * Turns decimal numbers from server text into screen text and back by editing the digits as
 * strings, never through a double, so binary rounding cannot alter a digit. displayText and
 * serverText both match the whole text, strip leading zeros and supply a "0" for a missing whole
 * part. filterKey judges single keystrokes only, so serverText still has to check the finished
 * text.
 */
#include "rules/product_rate.h"

#include <QRegularExpression>

namespace product_rate {

namespace {
// massa is numeric(28, 6).
constexpr int kIntegerDigits = 22;
}  // namespace

QString displayText(const QString& serverNumber, const QLocale& locale) {
    static const QRegularExpression decimal(QStringLiteral("^(-?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = decimal.match(serverNumber.trimmed());
    // The pattern lets both parts be empty, so "", "-" and "." match it and are turned away here.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return serverNumber;
    QString whole = m.captured(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString fraction = m.captured(3);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Zero loses its sign: "-0.000" leaves "0" and no fraction, and shows as "0".
    const bool zero = whole == QLatin1String("0") && fraction.isEmpty();
    QString text = (zero ? QString() : m.captured(1)) + whole;
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    return text;
}

QChar filterKey(QChar typed) {
    // isDigit also accepts digits of other scripts, which serverText would not match.
    if (typed.isDigit() && typed.unicode() < 128)
        return typed;
    if (typed == QChar(u'\b'))
        return typed;
    if (typed == QLatin1Char('.') || typed == QLatin1Char(','))
        return QLatin1Char('.');
    return {};
}

std::optional<QString> serverText(const QString& typed) {
    static const QRegularExpression decimal(QStringLiteral("^([0-9]*)(?:[.,]([0-9]*))?$"));
    const QRegularExpressionMatch m = decimal.match(typed.trimmed());
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return std::nullopt;
    QString whole = m.captured(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Counted after the leading zeros are gone, so "007" uses one digit.
    if (whole.size() > kIntegerDigits)
        return std::nullopt;
    const QString fraction = m.captured(2);
    return fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
}

}  // namespace product_rate

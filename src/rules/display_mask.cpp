/*
 * Turns report values into text, either through a mask or in a plain form. formatValue() is the
 * entry for field values: it sends what numberOf() can read through formatMasked() and the rest to
 * plainText(). formatMasked() breaks the mask into a Mask and the rounded number into Parts,
 * adjusts the digits, and compose() joins them with the locale's signs and separators. Rounding
 * comes before the split, so the later steps only add or remove zeros.
 */
#include "rules/display_mask.h"

#include "rules/number_value.h"

#include <QDateTime>

namespace report {

namespace {

// A mask taken apart: the literal text on both sides and the digit rules between them.
struct Mask {
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    bool grouped = false;
    int minDecimals = 0;
    int maxDecimals = 0;
};

bool isPlaceholder(QChar c) { return c == u'#' || c == u'0' || c == u',' || c == u'.'; }

// The number part runs from the first placeholder to the last. "#,##0.00#" gives one required
// integer digit, grouping, and 2 to 3 decimals. A mask without placeholders becomes all prefix,
// with no decimals.
Mask parseMask(const QString& text) {
    Mask mask;
    int begin = 0;
    while (begin < text.size() && !isPlaceholder(text[begin]))
        ++begin;
    int end = static_cast<int>(text.size());
    while (end > begin && !isPlaceholder(text[end - 1]))
        --end;
    mask.prefix = text.left(begin);
    mask.suffix = text.mid(end);
    bool afterPoint = false;
    for (int i = begin; i < end; ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            afterPoint = true;
        } else if (!afterPoint) {
            if (c == u'0')
                ++mask.minIntegerDigits;
            else if (c == u',')
                mask.grouped = true;
        } else if (c == u'0' || c == u'#') {
            ++mask.maxDecimals;
            // The last '0' sets the minimum, so an optional '#' before it is required as well:
            // "0.#0" needs two decimals.
            if (c == u'0')
                mask.minDecimals = mask.maxDecimals;
        }
    }
    return mask;
}

QString groupDigits(const QString& digits, const QLocale& locale) {
    QString grouped;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // Counts from the right: "1234567" has 7 digits, so separators go before indexes 1 and 4.
        if (i > 0 && (n - i) % 3 == 0)
            grouped += locale.groupSeparator();
        grouped += digits[i];
    }
    return grouped;
}

// "-12.3400" as sign, integer digits and decimal digits.
struct Parts {
    bool negative = false;
    QString integer;
    QString fraction;
};

Parts split(const Decimal& value) {
    Parts parts;
    QString text = value.toString();
    if (text.startsWith(u'-')) {
        parts.negative = true;
        text.remove(0, 1);
    }
    const auto point = text.indexOf(u'.');
    parts.integer = point < 0 ? text : text.left(point);
    parts.fraction = point < 0 ? QString() : text.mid(point + 1);
    return parts;
}

// An empty integer part is allowed and leaves the text starting at the decimal separator.
QString compose(const Parts& parts, const QLocale& locale, bool grouped) {
    QString text = grouped ? groupDigits(parts.integer, locale) : parts.integer;
    if (!parts.fraction.isEmpty())
        text += locale.decimalPoint() + parts.fraction;
    if (parts.negative)
        text.prepend(locale.negativeSign());
    return text;
}

// Empty or non-numeric text gives nothing and so keeps its plain form, whereas
// Decimal::fromVariant() would count empty text as 0. A double that is NaN or infinite throws
// numbers::NotANumber from here.
std::optional<Decimal> numberOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return Decimal::parse(value.toString());
    if (numbers::isNumberType(value.typeId()))
        return Decimal::fromVariant(value);
    return std::nullopt;
}

}  // namespace

QString formatMasked(const Decimal& value, const QString& maskText, const QLocale& locale) {
    if (maskText.isEmpty())
        return plainNumber(value, locale);
    const Mask mask = parseMask(maskText);
    // rounded() also pads to the mask's maximum, so the loop below can cut back to the minimum:
    // 1234.5 through "#0.00#" becomes "1234.500", then "1234.50".
    Parts parts = split(value.rounded(mask.maxDecimals));
    while (parts.fraction.size() > mask.minDecimals && parts.fraction.endsWith(u'0'))
        parts.fraction.chop(1);
    // Without a required integer digit the zero is dropped: 0.5 through "#.00" starts at the
    // separator, and 0 through "#" prints no digits at all.
    if (parts.integer == QLatin1String("0"))
        parts.integer = mask.minIntegerDigits > 0 ? QStringLiteral("0") : QString();
    if (parts.integer.size() < mask.minIntegerDigits)
        parts.integer.prepend(QString(mask.minIntegerDigits - parts.integer.size(), u'0'));
    // A value that rounds to zero prints without a sign.
    if (value.rounded(mask.maxDecimals).isZero())
        parts.negative = false;
    // The minus sign comes after the prefix, next to the digits.
    return mask.prefix + compose(parts, locale, mask.grouped) + mask.suffix;
}

QString plainNumber(const Decimal& value, const QLocale& locale) {
    // Reading the trimmed text back lowers the scale, so 12.50 reaches split() as 12.5.
    const auto parsed = Decimal::parse(value.toPlainString());
    return compose(split(parsed.value_or(Decimal())), locale, false);
}

QString plainText(const QVariant& value, const QLocale& locale) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return plainNumber(Decimal::fromVariant(value), locale);
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen digits hide binary noise: 0.1 + 0.2 shows as 0.3.
        return locale.toString(value.toDouble(), 'g', 15).remove(locale.groupSeparator());
    case QMetaType::QDate:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // A moment at midnight is shown as a date alone.
        if (moment.time() == QTime(0, 0))
            return locale.toString(moment.date(), QLocale::ShortFormat);
        return locale.toString(moment, QLocale::ShortFormat);
    }
    default:
        return value.toString();
    }
}

QString formatValue(const QVariant& value, const QString& mask, const QLocale& locale) {
    // Needed before numberOf(): a null of an integer type would otherwise be formatted as 0.
    if (!value.isValid() || value.isNull())
        return {};
    if (mask.isEmpty())
        return plainText(value, locale);
    if (const auto number = numberOf(value))
        return formatMasked(*number, mask, locale);
    return plainText(value, locale);
}

}  // namespace report

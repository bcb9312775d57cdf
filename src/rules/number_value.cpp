#include "rules/number_value.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace numbers {

namespace {

// Gives null a visible word and cuts long values to 40 characters for the message.
QString shown(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(пусто)");
    QString text = value.toString();
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("…");
    return text;
}

// A numeric's text as the database writes it ("14.5920", "-3"), read without a locale:
// a sign, digits and at most one point with digits on both sides. Any other text
// (spaces, an exponent, letters) is left to the locale's reading.
std::optional<double> plainDecimal(const QVariant& value) {
    // The type check must come first, since the cast below reads the variant's storage as a
    // QString.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString& text = *static_cast<const QString*>(value.constData());
    // The length limit keeps every write within `ascii`.
    if (text.isEmpty() || text.size() > 60)
        return std::nullopt;
    char ascii[64];
    qsizetype length = 0;
    bool point = false;
    // Cleared at the point, so the check after the loop requires a digit on its right too:
    // "14.5920" passes, while "-" and "5." do not.
    bool digitBefore = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digitBefore = true;
        } else if (c == u'-' && i == 0) {
        } else if (c == u'.' && !point && digitBefore && i + 1 < text.size()) {
            point = true;
            digitBefore = false;
        } else {
            return std::nullopt;
        }
        ascii[length++] = static_cast<char>(c);
    }
    if (!digitBefore)
        return std::nullopt;
    double number = 0;
    // from_chars ignores the locale, and the end pointer confirms that the whole text was used.
    const auto read = std::from_chars(ascii, ascii + length, number, std::chars_format::fixed);
    if (read.ec != std::errc() || read.ptr != ascii + length)
        return std::nullopt;
    return number;
}

}  // namespace

// Both arguments go in with one arg() call, so a "%2" inside the value is not replaced. The text
// is kept as UTF-8, which text() reads back.
NotANumber::NotANumber(const QString& what, const QVariant& value)
    : std::runtime_error((what.isEmpty() ? QStringLiteral("Значение «%1» не является числом.").arg(shown(value))
                                         : QStringLiteral("Значение «%1» в поле «%2» не является числом.")
                                               .arg(shown(value), what))
                             .toStdString()) {}

bool isIntegerType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isFloatingType(int typeId) { return typeId == QMetaType::Double || typeId == QMetaType::Float; }

std::optional<double> toDouble(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    double number = 0;
    bool ok = false;
    if (isNumberType(value.typeId())) {
        number = value.toDouble(&ok);
    } else if (const auto plain = plainDecimal(value)) {
        number = *plain;
        ok = true;
    } else {
        // Takes what plainDecimal() left, such as " 1.5 " or "1e3". Rejecting group separators
        // keeps "1,234" from being read as 1234.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        number = c.toDouble(value.toString().trimmed(), &ok);
    }
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Null and empty text throw as well, whereas Decimal::fromVariant() counts them as 0.
double requireDouble(const QVariant& value, const QString& what) {
    if (const auto number = toDouble(value))
        return *number;
    throw NotANumber(what, value);
}

QString withoutTrailingZeros(QString plain) {
    // Zeros of a whole number must stay: "100" is not "1".
    if (!plain.contains(u'.'))
        return plain;
    while (plain.endsWith(u'0'))
        plain.chop(1);
    if (plain.endsWith(u'.'))
        plain.chop(1);
    // "-0.0" has become "-0" by now.
    if (plain == QLatin1String("-0"))
        plain = QStringLiteral("0");
    return plain;
}

}  // namespace numbers

/*
 * Does exact decimal arithmetic on a 128-bit integer of units and a count of decimals, so 12.50 is
 * held as 1250 with scale 2. Text comes in through parse(), field values through fromVariant();
 * sums and comparisons first bring both sides to the larger scale with withScale(). Of the methods
 * here only rounded() lowers a scale, and toString() writes the digits back with the point placed
 * by position. They return new values and leave their operands as they were.
 */
#include "rules/decimal.h"

#include "rules/number_value.h"

#include <QLocale>

#include <cmath>

namespace report {

namespace {

// parse() and rounded() both stop at this scale.
constexpr int kMaxScale = 18;

__int128 powerOfTen(int n) {
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

QString digitsOf(__int128 magnitude) {
    // The loop below yields no digits for 0, and toString() needs at least one.
    if (magnitude == 0)
        return QStringLiteral("0");
    QString digits;
    while (magnitude > 0) {
        digits.prepend(QChar(u'0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    return digits;
}

}  // namespace

// Digits gather in one integer while `scale` counts those after the point: "-12.50" becomes 1250
// with scale 2, negated at the end. Keeping the sign apart lets the rounding add to the magnitude,
// so it goes away from zero. A second point, an exponent or an inner space gives nothing.
std::optional<Decimal> Decimal::parse(QStringView text) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    __int128 units = 0;
    int scale = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    bool roundUp = false;
    bool dropping = false;
    for (QChar c : text) {
        if (c == u'.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        // isDigit() also accepts digits of other scripts, which subtracting u'0' would turn into
        // wrong numbers.
        if (!c.isDigit() || c.unicode() > u'9')
            return std::nullopt;
        seenDigit = true;
        const int digit = c.unicode() - u'0';
        if (seenPoint && scale == kMaxScale) {
            // Decimals beyond what a report sum can show: the first one rounds.
            if (!dropping)
                roundUp = digit >= 5;
            dropping = true;
            continue;
        }
        units = units * 10 + digit;
        if (seenPoint)
            ++scale;
    }
    // A lone sign, a lone point or a blank text ends here; "5." and ".5" pass.
    if (!seenDigit)
        return std::nullopt;
    if (roundUp)
        units += 1;
    return Decimal(negative ? -units : units, scale);
}

Decimal Decimal::fromVariant(const QVariant& value, const QString& what) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
        return Decimal(value.toLongLong(), 0);
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return Decimal(static_cast<__int128>(value.toULongLong()), 0);
    case QMetaType::Bool:
        return Decimal(value.toBool() ? 1 : 0, 0);
    case QMetaType::Double:
    case QMetaType::Float: {
        // The 'f' format used below writes no exponent, which parse() would refuse.
        const double number = value.toDouble();
        if (!std::isfinite(number))
            throw numbers::NotANumber(what, value);
        // The shortest text that reads back as the same double: 0.1 adds as 0.1.
        if (const auto exact = parse(QString::number(number, 'f', QLocale::FloatingPointShortest)))
            return *exact;
        throw numbers::NotANumber(what, value);
    }
    default: {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return {};
        if (const auto exact = parse(text))
            return *exact;
        throw numbers::NotANumber(what, value);
    }
    }
}

// Only raises the scale: 1.5 at scale 3 becomes 1500 units. A smaller scale returns the value
// unchanged, so no digit is lost.
Decimal Decimal::withScale(int scale) const {
    if (scale <= scale_)
        return *this;
    return Decimal(units_ * powerOfTen(scale - scale_), scale);
}

Decimal Decimal::operator+(const Decimal& other) const {
    const int scale = std::max(scale_, other.scale_);
    return Decimal(withScale(scale).units_ + other.withScale(scale).units_, scale);
}

bool Decimal::operator==(const Decimal& other) const {
    const int scale = std::max(scale_, other.scale_);
    return withScale(scale).units_ == other.withScale(scale).units_;
}

Decimal Decimal::rounded(int places) const {
    places = std::clamp(places, 0, kMaxScale);
    if (places >= scale_)
        return withScale(places);
    // 12.345 to 2 places: the divisor is 10, 12345 gives 1234 and a remainder of 5, and 5 * 2
    // reaches 10, so the result is 12.35. Working on the magnitude makes -0.5 round to -1.
    const __int128 divisor = powerOfTen(scale_ - places);
    const __int128 magnitude = units_ < 0 ? -units_ : units_;
    __int128 kept = magnitude / divisor;
    if ((magnitude % divisor) * 2 >= divisor)
        kept += 1;
    return Decimal(units_ < 0 ? -kept : kept, places);
}

QString Decimal::toString() const {
    const __int128 magnitude = units_ < 0 ? -units_ : units_;
    QString digits = digitsOf(magnitude);
    if (scale_ > 0) {
        // Pads so that a digit stands before the point: 5 units at scale 3 become "0005", then
        // "0.005".
        if (digits.size() <= scale_)
            digits.prepend(QString(scale_ - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale_, u'.');
    }
    return units_ < 0 ? u'-' + digits : digits;
}

QString Decimal::toPlainString() const {
    QString text = toString();
    // Without a point the zeros belong to the number: "100" must stay "100".
    if (scale_ > 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

}  // namespace report

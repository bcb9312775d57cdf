#pragma once

#include <QString>
#include <QVariant>
#include <limits>
#include <optional>

namespace report {

// An exact decimal number for report sums: the server's numeric text ("1234.5600")
// added digit for digit, never through a double. 38 significant digits, up to 18 of
// them after the point, which holds any numeric(28, x) sum of a report.
class Decimal {
public:
    Decimal() = default;
    static Decimal fromInt(long long value) { return Decimal(value, 0); }
    // units / 10^scale (scale 0 to 18).
    static Decimal fromUnits(long long units, int scale) { return Decimal(units, scale); }

    // Plain decimal text with "." (as the server sends numerics): "-12.50", "3", ".5".
    // Nothing for text that is not such a number.
    static std::optional<Decimal> parse(QStringView text);

    // A field value as a report adds it: numeric text exactly, integers exactly,
    // doubles by their shortest exact-looking form (0.1 adds as 0.1); null or empty
    // counts as 0. Anything else (letters, NaN, an infinity) throws
    // numbers::NotANumber naming `what`: a total never silently leaves a value out.
    static Decimal fromVariant(const QVariant& value, const QString& what = {});

    Decimal operator+(const Decimal& other) const;
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal operator-() const { return Decimal(-units_, scale_); }
    bool operator==(const Decimal& other) const;
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }

    // Rounded to `places` decimals, halves away from zero (as accountants round).
    Decimal rounded(int places) const;
    int scale() const { return scale_; }
    // The value as units / 10^scale() when the units fit 64 bits.
    std::optional<long long> units64() const {
        if (units_ > std::numeric_limits<long long>::max() || units_ < std::numeric_limits<long long>::min())
            return std::nullopt;
        return static_cast<long long>(units_);
    }

    // "." as the decimal point, no exponent, as many decimals as the scale holds.
    QString toString() const;
    // Without trailing zeros after the point ("12.5", "3").
    QString toPlainString() const;

private:
    Decimal(__int128 units, int scale) : units_(units), scale_(scale) {}
    Decimal withScale(int scale) const;

    __int128 units_ = 0;   // value = units_ / 10^scale_
    int scale_ = 0;
};

}  // namespace report

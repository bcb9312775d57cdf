#include "rules/prices.h"

#include <cfenv>
#include <cmath>

namespace prices {

double finalPrice(double basePrice, bool dayOff, int shift) {
    double price = basePrice;
    if (dayOff)
        price *= 2;
    if (shift == 3)
        price *= 1.2;
    else if (shift == 4)
        price *= 1.5;
    return price;
}

double round4(double value) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even
    // unless someone changed it; say so explicitly rather than rely on it.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double scaled = std::nearbyint(value * 10000.0);
    std::fesetround(previous);
    return scaled / 10000.0;
}

QString priceText(double value, const QLocale& locale) {
    QString text = QString::number(round4(value), 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    text.replace(u'.', locale.decimalPoint());
    return text;
}

}  // namespace prices

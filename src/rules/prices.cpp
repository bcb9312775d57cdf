#include "rules/prices.h"

#include "rules/number_value.h"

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
    return numbers::withoutTrailingZeros(QString::number(round4(value), 'f', 4)).replace(u'.', locale.decimalPoint());
}

}  // namespace prices
